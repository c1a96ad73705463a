// Request paths come from any local client, so they are checked piece by piece.
#include "SafePath.h"

#include <system_error>

namespace devserver {

namespace fs = std::filesystem;

std::optional<fs::path> resolveBelow(const fs::path& root, std::string_view relative) {
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    if (relative.empty() || relative.find('\0') != std::string_view::npos ||
        relative.find('\\') != std::string_view::npos)
        return std::nullopt;
    fs::path rel{std::string(relative)};
    if (rel.is_absolute() || rel.has_root_name()) return std::nullopt;
    for (const auto& piece : rel) {
        if (piece == ".." || piece == ".") return std::nullopt;
    }
    fs::path full = root / rel;
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return std::nullopt;
    // A symlink inside the tree could still point outside it.
    fs::path canonicalRoot = fs::weakly_canonical(root, ec);
    fs::path canonicalFull = fs::weakly_canonical(full, ec);
    if (ec) return std::nullopt;
    auto mismatch = std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), canonicalFull.begin(),
                                  canonicalFull.end());
    if (mismatch.first != canonicalRoot.end()) return std::nullopt;
    return full;
}

}  // namespace devserver
