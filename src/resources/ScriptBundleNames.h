// Fixed names of the script bundles, shared by the script bundle reader and the package tool.
#pragma once

namespace resources {

// Prefix of every script bundle name.
inline constexpr const char* kLuaAbName = "lua_src";
// File name of the root script bundle: the MD5 name of "lua_src.bytes".
inline constexpr const char* kBasePkgAbName = "4e6d43e1c820feecca144ed22b849d1c";
// Directory of the protocol schema files inside the script tree.
inline constexpr const char* kProtoDir = "app/net/proto/";

}  // namespace resources
