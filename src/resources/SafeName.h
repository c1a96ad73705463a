// Checks of the relative names that scripts hand to the file helpers: such a name often comes
// from a server's file list, so it must never reach outside the directory it is relative to.
#pragma once

#include <string>
#include <string_view>

namespace resources {

// Empty when `name` is a safe relative path below its base directory (sub-directories allowed),
// else the reason it is refused: absolute, drive-qualified, containing "..", NUL, or empty.
std::string relativePathProblem(std::string_view name);
// Empty when `name` is a safe plain file name (no directory part at all), else the reason.
std::string fileNameProblem(std::string_view name);
// Same as relativePathProblem, but the empty name (meaning the base directory itself) is fine.
std::string subDirProblem(std::string_view name);

// Throws ResourceError("<what>: refused name \"<name>\" (<reason>)") when `problem` is set.
void throwIfUnsafe(std::string_view what, std::string_view name, const std::string& problem);

}  // namespace resources
