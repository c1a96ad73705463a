// Where the programs find the files they ship with: installed under a prefix
// (<prefix>/bin/<program>, <prefix>/share/tavrin/...) or run from the build tree.
#pragma once

#include <string>

namespace engine {

/// <prefix>/share/tavrin for a program running as <prefix>/bin/<program>; empty when the
/// running program has no such directory beside it (a build-tree binary).
std::string installedDataDir();

/// The binding layer's start-up scripts: <prefix>/share/tavrin/lua when installed (it holds
/// tavrin.lua), else `buildTreeDir` (the source tree's lua/ the build was configured with).
std::string runtimeScriptsDir(const std::string& buildTreeDir);

}  // namespace engine
