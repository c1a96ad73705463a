// Relative-name checks for the file helpers.
#include "resources/SafeName.h"

#include "resources/ResourceError.h"

namespace resources {

namespace {

// Both slash kinds count as separators on every platform, so a name written with backslashes is
// split and refused the same way everywhere.
bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Printable form of a hostile name for an error text (NUL and control bytes escaped).
std::string printable(std::string_view name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        // The loop variable is unsigned, so bytes from 0x80 up fail both tests and pass through
        // unchanged. A newline (0x0a) becomes \x0a: the high half gives '0', the low half 10 gives
        // 'a'.
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string pathProblem(std::string_view name, bool allowEmpty) {
    if (name.empty()) return allowEmpty ? std::string() : "empty name";
    if (name.find('\0') != std::string_view::npos) return "contains a NUL byte";
    // Reading front() is valid only because the empty name has already returned above.
    if (isSeparator(name.front())) return "absolute path";
    // "C:..." names a drive on the platforms where that means anything; never a plain name.
    if (name.size() >= 2 && name[1] == ':') return "drive-qualified path";
    std::size_t start = 0;
    // Compares whole segments, so "a/../b" is refused at its second segment while "a..b" passes.
    // With "a/" the last round starts at 2, equal to the size, and sees an empty segment.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        if (name.substr(start, end - start) == "..") return "contains \"..\"";
        start = end + 1;
    }
    return {};
}

}  // namespace

std::string relativePathProblem(std::string_view name) {
    return pathProblem(name, false);
}

std::string subDirProblem(std::string_view name) {
    return pathProblem(name, true);
}

std::string fileNameProblem(std::string_view name) {
    std::string problem = pathProblem(name, false);
    if (!problem.empty()) return problem;
    for (char c : name)
        if (isSeparator(c)) return "contains a directory separator";
    // The name ".." needs no test here, since pathProblem has already refused it.
    if (name == ".") return "names the directory itself";
    return {};
}

void throwIfUnsafe(std::string_view what, std::string_view name, const std::string& problem) {
    if (problem.empty()) return;
    throw ResourceError(std::string(what) + ": refused name \"" + printable(name) + "\" (" +
                        problem + ")");
}

}  // namespace resources
