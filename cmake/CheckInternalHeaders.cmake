# cmake -DROOT=<source dir> -DHEADERS=<a,b,...> -P CheckInternalHeaders.cmake
# Fails when a file outside a library's folder includes one of its internal headers. A header
# "platform/script/Box.h" may be included from src/platform/script/, and from that library's
# tests and benchmarks: tests/unit/script/ and bench/script/ (the folder's last part).
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" HEADERS "${HEADERS}")
set(offences "")
file(GLOB_RECURSE files RELATIVE ${ROOT}
     ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/apps/*.h ${ROOT}/apps/*.cpp
     ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)
foreach(file IN LISTS files)
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    if(NOT included IN_LIST HEADERS)
      continue()
    endif()
    get_filename_component(folder ${included} DIRECTORY)
    get_filename_component(leaf ${folder} NAME)
    string(FIND "${file}" "src/${folder}/" inOwn)
    string(FIND "${file}" "tests/unit/${leaf}/" inTests)
    string(FIND "${file}" "bench/${leaf}/" inBench)
    if(NOT inOwn EQUAL 0 AND NOT inTests EQUAL 0 AND NOT inBench EQUAL 0)
      string(APPEND offences "  ${file} includes ${included}\n")
    endif()
  endforeach()
endforeach()
if(offences)
  message(FATAL_ERROR "internal headers included from outside their library:\n${offences}"
                      "Use the library's public headers, or give it the public API it lacks.")
endif()
list(LENGTH HEADERS count)
message(STATUS "${count} internal headers, none included from outside their library")
