// The script bundle reader: where the bytes of every script and protocol schema come from
// (development search paths, the network script source, open script bundles, the update
// directory, the installed package), and the reader hook the script host's file service calls.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "boot/AbLuaMgrSettings.h"
#include "resources/BaseUtil.h"
#include "resources/GameLinks.h"

namespace engine {
class AssetBundle;
class Engine;
}  // namespace engine
namespace script {
class State;
}

namespace boot {

class BootLinks;
using resources::Bytes;

class AbLuaMgr : public AbLuaMgrSettings, public resources::ScriptBundleSource {
public:
    // The singleton, created on first use.
    static AbLuaMgr& Instance();

    // Binds the reader to the engine and the script host's state and installs ReadFile as
    // the state's reader hook; the network script source requests through `links`.
    static void Install(engine::Engine& engine, script::State& state, BootLinks& links);
    // Drops the binding (the state or engine is going away); open bundles are closed.
    static void Uninstall();

    std::optional<Bytes> ReadLuaFile(const std::string& fileName, bool _forcePkg) override;
    std::optional<Bytes> ReadFromNet(const std::string& fileName);
    std::optional<Bytes> ReadFromRootAb(const std::string& abName, const std::string& fileName,
                                        bool _forcePkg);
    std::optional<Bytes> ReadPbFile(const std::string& fileName) override;
    void AddLuaBundle(const std::string& abName, engine::AssetBundle* bundle);
    void Unload() override;
    void Print();
    // The reader hook's work (see ReadFile below).
    std::optional<Bytes> ReadFile(const std::string& fileName, bool _forcePkg) override;

    const resources::BaseUtil::BundleDict& openBundles() const { return luaDict; }

    // The installed script host's state, or null.
    script::State* hostState() const { return state_; }

private:
    AbLuaMgr() = default;
    bool readsLooseFiles() const;
    std::optional<Bytes> looseFile(const std::string& relative) const;
    std::optional<Bytes> fromOpenBundle(const std::string& abName, const std::string& fileName);
    std::optional<std::string> request(const std::string& url) const;
    void logError(const std::string& text) const;
    void logInfo(const std::string& text) const;

    engine::Engine* engine_ = nullptr;
    script::State* state_ = nullptr;
    BootLinks* links_ = nullptr;
    resources::BaseUtil::BundleDict luaDict;
};

// The reader hook (".lua" appended when missing): loose development files in the editor
// identities with useLuaCode on and in the Windows player, else the script bundle reader.
std::optional<Bytes> ReadFile(const std::string& fileName, bool _forcePkg);

}  // namespace boot
