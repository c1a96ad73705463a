// The script bundle reader and the reader hook.
#include "boot/AbLuaMgr.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "boot/BootLinks.h"
#include "platform/engine/AppInfo.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextAsset.h"
#include "platform/script/State.h"
#include "resources/ResMgr.h"
#include "resources/ResMgrSettings.h"
#include "resources/ResourceError.h"
#include "resources/ScriptBundleNames.h"

namespace fs = std::filesystem;
using resources::BaseUtil;
using resources::ResMgrSettings;

namespace boot {

namespace {

std::optional<Bytes> readWholeFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

AbLuaMgr& AbLuaMgr::Instance() {
    static AbLuaMgr* instance = new AbLuaMgr();  // lives for the process, like the class
    (void)curTime();                             // fixed when the class is first used
    return *instance;
}

void AbLuaMgr::Install(engine::Engine& engine, script::State& state, BootLinks& links) {
    AbLuaMgr& self = Instance();
    self.engine_ = &engine;
    self.state_ = &state;
    state.files().setReader([](const std::string& fileName, bool forcePkg) {
        return boot::ReadFile(fileName, forcePkg);
    });
    self.links_ = &links;
}

void AbLuaMgr::Uninstall() {
    AbLuaMgr& self = Instance();
    if (self.engine_) self.Unload();
    self.luaDict.clear();
    self.engine_ = nullptr;
    self.state_ = nullptr;
    self.links_ = nullptr;
}

void AbLuaMgr::logError(const std::string& text) const {
    if (engine_) engine_->log().error(text);
}

void AbLuaMgr::logInfo(const std::string& text) const {
    if (engine_) engine_->log().info(text);
}

bool AbLuaMgr::readsLooseFiles() const {
    if (!engine_) return false;
    const engine::AppInfo& app = engine_->app();
    return (app.isEditor() && ResMgrSettings::useLuaCode) ||
           app.platform() == engine::Platform::WindowsPlayer;
}

// The file along the search paths, joined the way the file service joins them.
std::optional<Bytes> AbLuaMgr::looseFile(const std::string& relative) const {
    if (!state_) return std::nullopt;
    for (const std::string& dir : state_->files().searchPaths())
        if (auto bytes = readWholeFile(dir + "/" + relative)) return bytes;
    return std::nullopt;
}

std::optional<Bytes> ReadFile(const std::string& fileName, bool _forcePkg) {
    return AbLuaMgr::Instance().ReadFile(fileName, _forcePkg);
}

std::optional<Bytes> AbLuaMgr::ReadFile(const std::string& name, bool _forcePkg) {
    const std::string fileName = BaseUtil::MyEndsWith(name, ".lua");
    if (readsLooseFiles())
        if (std::optional<Bytes> loose = looseFile(fileName)) return loose;
    return ReadLuaFile(fileName, _forcePkg);
}

std::optional<Bytes> AbLuaMgr::fromOpenBundle(const std::string& abName,
                                              const std::string& fileName) {
    return BaseUtil::ReadLuaFromAbDict(luaDict, abName, fileName);
}

std::optional<Bytes> AbLuaMgr::ReadLuaFile(const std::string& fileName, bool _forcePkg) {
    if (std::optional<Bytes> net = ReadFromNet(fileName)) return net;
    const std::string abName = BaseUtil::LuaAbName(luaAbName, fileName);
    if (!_forcePkg)
        if (std::optional<Bytes> open = fromOpenBundle(abName, fileName)) return open;
    if (std::optional<Bytes> read = ReadFromRootAb(abName, fileName, _forcePkg)) return read;
    return fromOpenBundle(abName, fileName);
}

std::optional<std::string> AbLuaMgr::request(const std::string& url) const {
    engine::Log* log = engine_ ? &engine_->log() : nullptr;
    if (links_) return links_->TextRequest(url, log);
    return BootLinks().TextRequest(url, log);
}

std::optional<Bytes> AbLuaMgr::ReadFromNet(const std::string& fileName) {
    if (!luaUrl || luaUrl->empty()) return std::nullopt;
    // Exactly one "/" between the base and the file, whichever side brought one.
    std::string base = *luaUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::size_t skip = 0;
    while (skip < fileName.size() && fileName[skip] == '/') ++skip;
    const std::string url = base + "/" + fileName.substr(skip) + "?" + std::to_string(curTime());
    std::optional<std::string> body = request(url);
    if (body && !body->empty()) return Bytes(body->begin(), body->end());
    // One failed read switches the network source off for the rest of the process.
    if (engine_)
        engine_->log().warning("network script source off for the rest of the run: " + url +
                               (body ? " answered nothing" : " failed"));
    luaUrl.reset();
    return std::nullopt;
}

std::optional<Bytes> AbLuaMgr::ReadFromRootAb(const std::string& abName,
                                              const std::string& fileName, bool _forcePkg) {
    if (!engine_) return std::nullopt;
    const bool isRoot = abName == base_pkg_abname;
    engine::AssetSystem& assets = engine_->assets();
    engine::AssetBundle* bundle = nullptr;
    const bool editor = engine_->app().isEditor();
    if (!_forcePkg && (!editor || ResMgrSettings::useUpdateRes)) {
        // Only a completed update's copy (the update set) is read: a script bundle left by an
        // interrupted update would mix versions.
        const std::string updated = BaseUtil::ResUpdateDataPath() + abName;
        if (resources::ResMgr::IsExistsUpdate(abName) && fileExists(updated))
            bundle = assets.loadFromFile(updated);
    }
    if (!bundle) bundle = assets.loadFromFile(BaseUtil::ResLocalDataPath() + abName);
    if (!bundle) {
        logError("加载资源包失败，加载的文件名 = " + fileName);
        return std::nullopt;
    }
    const bool keep = !_forcePkg && !isRoot;
    if (keep) AddLuaBundle(abName, bundle);
    std::optional<Bytes> bytes = BaseUtil::ReadLuaFromAb(bundle, fileName);
    // The root bundle is reopened for every read, so a newer copy takes effect at once; a
    // forced read of another directory is not remembered, so it is closed too.
    if (!keep) bundle->unload(false);
    return bytes;
}

std::optional<Bytes> AbLuaMgr::ReadPbFile(const std::string& fileName) {
    const std::string path = std::string(resources::kProtoDir) + fileName + ".pb";
    if (readsLooseFiles())
        if (std::optional<Bytes> loose = looseFile(path)) return loose;
    const std::string abName = BaseUtil::LuaAbName(luaAbName, path);
    std::optional<Bytes> bytes =
        luaDict.count(abName) ? fromOpenBundle(abName, path) : ReadFromRootAb(abName, path, false);
    if (!bytes) logError("从ab包加载Pb文件失败, " + path);
    return bytes;
}

void AbLuaMgr::AddLuaBundle(const std::string& abName, engine::AssetBundle* bundle) {
    auto [it, fresh] = luaDict.try_emplace(abName, bundle);
    if (fresh || it->second.get() == bundle) return;
    // A second opening of a remembered bundle (its script was missing from the first): keep
    // the newer one and close the other instead of leaking it.
    if (engine::AssetBundle* old = it->second.get()) old->unload(false);
    it->second = bundle;
}

void AbLuaMgr::Print() {
    logInfo("当前Lua列表(len=" + std::to_string(luaDict.size()) + ")：");
    for (const auto& [name, bundle] : luaDict) logInfo("\t" + name);
}

void AbLuaMgr::Unload() {
    Print();
    for (auto& [name, bundle] : luaDict)
        if (engine::AssetBundle* b = bundle.get()) b->unload(false);
    luaDict.clear();
    // Nothing to reclaim beyond that here: unloaded bundles free their data at once, and the
    // assets taken from them are owned (and freed) by whoever holds them.
}

}  // namespace boot
