// Defaults follow the XDG base-directory conventions, falling back to $HOME.
#include "boot/ClientConfig.h"

#include <cstdlib>

namespace boot {

namespace {
std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset; the null test must come first, since
    // getenv returns null for a missing name.
    return value && *value ? std::string(value) : fallback;
}
}  // namespace

ClientConfig defaultClientConfig() {
    // Without HOME the defaults become relative to the working directory, such as
    // ./.local/share/tavrin/demo.
    std::string home = envOr("HOME", ".");
    std::string dataHome = envOr("XDG_DATA_HOME", home + "/.local/share");
    std::string cacheHome = envOr("XDG_CACHE_HOME", home + "/.cache");
    ClientConfig config;
    config.dataDir = dataHome + "/tavrin/demo";
    config.persistentDir = dataHome + "/tavrin/persistent";
    config.cacheDir = cacheHome + "/tavrin";
    return config;
}

}  // namespace boot
