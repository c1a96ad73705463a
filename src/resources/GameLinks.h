// What the resource layer needs from the boot layer above it (the game manager's names and the
// script bundle reader), reached through hooks that the boot layer fills in, so the dependency
// runs one way only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "resources/BaseUtil.h"

namespace resources {

// The script bundle reader's operations that the resource manager calls.
class ScriptBundleSource {
public:
    virtual ~ScriptBundleSource() = default;
    // Closes every open script bundle.
    virtual void Unload() = 0;
    // A script's bytes through the same path the script host uses for `require`; `forcePkg`
    // reads the installed package's copy.
    virtual std::optional<Bytes> ReadLuaFile(const std::string& fileName, bool forcePkg) = 0;
    // The reader hook itself (loose development files first, in the editor identities).
    virtual std::optional<Bytes> ReadFile(const std::string& fileName, bool forcePkg) = 0;
    // A protocol schema "app/net/proto/<fileName>.pb".
    virtual std::optional<Bytes> ReadPbFile(const std::string& fileName) = 0;
};

struct GameLinks {
    // The game manager's AppName and BasicVersion; the defaults are the game's own values.
    static inline std::function<std::string()> appName;
    static inline std::function<std::string()> basicVersion;
    // The script bundle reader, created on first use; null when the boot layer is absent.
    static inline std::function<ScriptBundleSource*()> scriptSource;
    // Runs a chunk in the script host's Lua state and returns the string field `version` of
    // the table it returns (none when that field is not a string). Raises ResourceError when
    // the chunk fails or returns no table.
    static inline std::function<std::optional<std::string>(const Bytes&, const std::string&)>
        versionOfChunk;

    static std::string AppName() { return appName ? appName() : "Qorv_Game"; }
    static std::string BasicVersion() { return basicVersion ? basicVersion() : "01.01.01"; }
    static ScriptBundleSource* ScriptSource() { return scriptSource ? scriptSource() : nullptr; }
};

}  // namespace resources
