// What the resource layer needs from the boot layer above it (the game manager's names and the
// script bundle reader), reached through an interface the boot layer implements, so the
// dependency runs one way only.
#pragma once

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

// What the resource manager asks of the layer above it. The boot layer hands its own to the
// resource manager when it adds it; without one (tools, tests) ResMgr uses StandaloneLinks.
class GameLinks {
public:
    virtual ~GameLinks() = default;
    // The game manager's AppName and BasicVersion.
    virtual std::string AppName() const = 0;
    virtual std::string BasicVersion() const = 0;
    // The script bundle reader, or null while no script host runs.
    virtual ScriptBundleSource* ScriptSource() = 0;
    // Runs a chunk in the script host's Lua state and returns the string field `version` of
    // the table it returns (none when that field is not a string). Raises ResourceError when
    // there is no state, or the chunk fails or returns no table.
    virtual std::optional<std::string> VersionOfChunk(const Bytes& chunk,
                                                      const std::string& chunkName) = 0;
};

// The game's own names and no script host.
class StandaloneLinks : public GameLinks {
public:
    static constexpr const char* kAppName = "Qorv_Game";
    static constexpr const char* kBasicVersion = "01.01.01";

    std::string AppName() const override { return kAppName; }
    std::string BasicVersion() const override { return kBasicVersion; }
    ScriptBundleSource* ScriptSource() override { return nullptr; }
    std::optional<std::string> VersionOfChunk(const Bytes&, const std::string&) override;
};

}  // namespace resources
