// The running program's own path comes from /proc, so the layout holds wherever the prefix is.
#include "platform/engine/InstallLayout.h"

#include <filesystem>

namespace engine {

namespace fs = std::filesystem;

std::string installedDataDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    fs::path share = exe.parent_path().parent_path() / "share" / "tavrin";
    return fs::is_directory(share, ec) ? share.string() : std::string();
}

std::string runtimeScriptsDir(const std::string& buildTreeDir) {
    std::error_code ec;
    if (std::string share = installedDataDir(); !share.empty()) {
        fs::path lua = fs::path(share) / "lua";
        if (fs::is_regular_file(lua / "tavrin.lua", ec)) return lua.string();
    }
    return buildTreeDir;
}

}  // namespace engine
