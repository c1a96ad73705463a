// Maps a request path onto a file below a served directory without ever leaving it.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace devserver {

/// Returns root/relative when `relative` is a plain relative path (no "..", no absolute part,
/// no NUL, no backslash) that names a regular file; otherwise nothing.
std::optional<std::filesystem::path> resolveBelow(const std::filesystem::path& root,
                                                  std::string_view relative);

}  // namespace devserver
