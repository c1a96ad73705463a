// Crash-safe replacement of a file: readers see the old content or the new one, never a part.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace resources {

// Prefix of the scratch files that writeAtomically leaves behind only when the process dies
// mid-write. Directory listings of bundle folders skip such names.
inline constexpr std::string_view kAtomicTempPrefix = ".tavrin-tmp-";

bool isAtomicTempName(std::string_view fileName);

// Writes `data` to a fresh scratch file in the directory of `path`, flushes it to the disk,
// renames it over `path` and flushes the directory entry. On failure the scratch file is
// removed, `path` is untouched, and ResourceError says what failed. Without `durable` the
// flushes are skipped: still all-or-nothing for readers, but not across a power cut (tools).
void writeAtomically(const std::string& path, std::span<const unsigned char> data,
                     bool durable = true);
inline void writeAtomically(const std::string& path, std::string_view text, bool durable = true) {
    writeAtomically(path, {reinterpret_cast<const unsigned char*>(text.data()), text.size()},
                    durable);
}

// Removes scratch files that a killed writer left in `dir` (not recursive). Missing dir: no-op.
void removeAtomicLeftovers(const std::string& dir);

}  // namespace resources
