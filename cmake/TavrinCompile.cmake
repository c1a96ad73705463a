# Warnings, sanitizers and the helper functions every folder uses.

option(TAVRIN_WERROR "Treat compiler warnings in the project's own code as errors" OFF)
add_library(tavrin_warnings INTERFACE)
target_compile_options(tavrin_warnings INTERFACE -Wall -Wextra -Wshadow -Wno-unused-parameter)
if(TAVRIN_WERROR)
  target_compile_options(tavrin_warnings INTERFACE -Werror)
endif()

# LLVM's linker when it is installed: the test programs are large and the system linker takes
# about three times as long, in every build configuration CI makes.
option(TAVRIN_LLD "Link with lld when the compiler accepts -fuse-ld=lld" ON)
if(TAVRIN_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" TAVRIN_HAVE_LLD)
  if(TAVRIN_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(TAVRIN_SANITIZE)
  string(REPLACE "," ";" _sanitizers "${TAVRIN_SANITIZE}")
  foreach(_s IN LISTS _sanitizers)
    add_compile_options(-fsanitize=${_s})
    add_link_options(-fsanitize=${_s})
  endforeach()
  add_compile_options(-fno-omit-frame-pointer)
  if("undefined" IN_LIST _sanitizers)
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

if(TAVRIN_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TAVRIN_FUZZ needs clang (use the asan preset)")
endif()

# tavrin_library(NAME SOURCES... [DEPS ...] [INTERNAL headers...]): one library target per source
# folder. INTERNAL lists the folder's headers no other folder may include (its own tests and
# benchmarks excepted); every other header of the folder is its public interface. The
# tavrin_internal_headers test fails when another folder includes one.
function(tavrin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS;INTERNAL" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE tavrin_warnings ${ARG_PRIVATE_DEPS})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(header IN LISTS ARG_INTERNAL)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "${name}: internal header ${header} does not exist")
    endif()
    set_property(GLOBAL APPEND PROPERTY TAVRIN_INTERNAL_HEADERS "${folder}/${header}")
  endforeach()
endfunction()

# Test programs compile their files in batches, each batch one unit that includes its files: the
# files share the test framework's and the engine's headers, and parsing those once per file was
# about half of every test file's compile time. So helpers private to a test file need names
# unique in its program. TAVRIN_TEST_BATCH=1 compiles every file on its own.
set(TAVRIN_TEST_BATCH 8 CACHE STRING "Test files compiled together as one unit")

# _tavrin_batch_sources(NAME OUT SOURCES...): the generated batch files that stand for SOURCES'
# C++ files in target NAME, followed by its other sources.
function(_tavrin_batch_sources name out)
  set(result "")
  set(batches "")
  set(index 0)
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE)
    if(NOT path MATCHES "\\.cpp$" OR TAVRIN_TEST_BATCH LESS_EQUAL 1)
      list(APPEND result "${source}")
      continue()
    endif()
    list(APPEND members_${index} "${path}")
    list(LENGTH members_${index} size)
    if(size GREATER_EQUAL TAVRIN_TEST_BATCH)
      list(APPEND batches ${index})
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(DEFINED members_${index})
    list(APPEND batches ${index})
  endif()
  foreach(i IN LISTS batches)
    set(content "// Generated: test files compiled as one unit.\n")
    # Relative paths keep the unit's text, and so its compiler-cache key, the same in every clone.
    foreach(member IN LISTS members_${i})
      file(RELATIVE_PATH relative "${CMAKE_CURRENT_BINARY_DIR}" "${member}")
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    set(file "${CMAKE_CURRENT_BINARY_DIR}/${name}_batch${i}.cpp")
    file(GENERATE OUTPUT "${file}" CONTENT "${content}")
    list(APPEND result "${file}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# tavrin_test(NAME SOURCES... DEPS... [LABELS ...]): a GoogleTest executable registered with CTest.
function(tavrin_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  _tavrin_batch_sources(${name} sources ${ARG_SOURCES})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest GTest::gtest_main
                                        tavrin_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE TAVRIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             TAVRIN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # gcc takes every file of a batch for a header and warns on each class holding a type from
  # that file's unnamed namespace.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# tavrin_bench(NAME SOURCES... DEPS...): a Google Benchmark executable (never run by CTest) with the
# shared ratio reporter (bench/common/BenchReport.h).
function(tavrin_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tavrin_bench_report benchmark::benchmark
                                        tavrin_warnings)
endfunction()

# tavrin_fuzzer(NAME SOURCES... DEPS...): a libFuzzer target, built only with TAVRIN_FUZZ.
function(tavrin_fuzzer name)
  if(NOT TAVRIN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY TAVRIN_FUZZERS ${name})
endfunction()
