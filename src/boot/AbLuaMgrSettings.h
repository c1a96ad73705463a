// Static settings of the script bundle reader (AbLuaMgr): the network script source, the
// script bundle prefix, the root script bundle's file name and the cache-busting time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace boot {

struct AbLuaMgrSettings {
    /// Base URL of the network script source; none until the start-up switches set it, and
    /// cleared again after the first failed network read.
    static inline std::optional<std::string> luaUrl;
    static inline const std::string luaAbName = "lua_src";
    /// The MD5 name of "lua_src.bytes": the bundle of the scripts at the top of the tree.
    static inline const std::string base_pkg_abname = "4e6d43e1c820feecca144ed22b849d1c";
    /// Util2::NowSec() when first read; appended to network script URLs.
    static std::int32_t curTime();
};

}  // namespace boot
