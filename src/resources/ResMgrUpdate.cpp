// Hot-update side of the resource manager: re-initialisation, the update set, the file list,
// the package version, the hashes of updated files and the schema reader.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "platform/engine/AssetSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextAsset.h"
#include "resources/AtomicFile.h"
#include "resources/ResMgr.h"
#include "resources/ResourceError.h"
#include "resources/ScriptBundleNames.h"

namespace fs = std::filesystem;

namespace resources {

namespace {

// Plain files directly in `dir`, in directory order, without the scratch files of a write
// that a crash cut short.
std::vector<std::string> updateFilesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (e.is_regular_file(ec) && !isAtomicTempName(name)) names.push_back(std::move(name));
    }
    return names;
}

// "name|md5|size" lines of a file list: name -> md5.
std::map<std::string, std::string> parseFileList(const std::string& text) {
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t a = line.find('|');
        const std::size_t b = a == std::string::npos ? a : line.find('|', a + 1);
        if (b != std::string::npos && a > 0) out[line.substr(0, a)] = line.substr(a + 1, b - a - 1);
        start = end + 1;
    }
    return out;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

// ---- static functions for scripts ----

void ResMgr::ReInitMgr() {
    if (ResMgr* m = gInstance) m->DoReInitMgr();
}

bool ResMgr::IsExistsUpdate(const std::string& abName) {
    ResMgr* m = gInstance;
    return m && m->_ExistsUpdate(abName);
}

void ResMgr::Add2Update(const std::string& abName) {
    if (ResMgr* m = gInstance) m->DoAdd2Update(abName);
}

std::string ResMgr::GetCurFileListStr(bool _forcePkg) {
    ResMgr* m = gInstance;
    return m ? m->_GetCurFileListInfor(_forcePkg) : std::string();
}

std::optional<std::string> ResMgr::ReadPkgVersion() {
    ResMgr* m = gInstance;
    return m ? m->_DoReadPkgVersion() : std::optional<std::string>(std::string());
}

void ResMgr::GetResMd5Info(Md5Callback func) {
    if (ResMgr* m = gInstance) m->startRoutine(m->_OnGetResMd5Info(std::move(func)));
}

std::optional<Bytes> ResMgr::GetPbFileByte(const std::string& fileName) {
    if (!gInstance) return std::nullopt;
    ScriptBundleSource* reader = gInstance->links_->ScriptSource();
    if (!reader) return std::nullopt;
    return reader->ReadPbFile(fileName);
}

// ---- re-initialisation ----

void ResMgr::DoReInitMgr() {
    if (ScriptBundleSource* reader = links_->ScriptSource()) reader->Unload();
    if (engine::BundleManifest* old = manifest.get()) {
        engine().assets().destroy(*old);
        dpResDict.clear();
        manifest.reset();
    }
    dpResDict.clear();
    UnloadAllAbs();

    const std::set<std::string> committed = committedUpdateFiles();

    // The update directory's manifest first; a missing or broken one falls back to the packed.
    std::vector<std::string> candidates;
    if (!(inEditor() && !useUpdateRes)) {
        const std::string updated = BaseUtil::ResUpdateDataPath() + mainAbFileName;
        if (committed.count(mainAbFileName) && fileExists(updated)) candidates.push_back(updated);
    }
    candidates.push_back(BaseUtil::ResLocalDataPath() + mainAbFileName);
    for (const auto& path : candidates) {
        engine::AssetBundle* bundle = loadBundleFile(path);
        if (!bundle) continue;
        auto* m = bundle->load<engine::BundleManifest>(engine::BundleManifest::kAssetName);
        bundle->unload(false);  // the manifest asset stays alive
        if (m) {
            manifest = engine::Ref<engine::BundleManifest>(m);
            break;
        }
    }
    if (!manifest.get()) logError("资源清单文件没有找到");

    const std::string base = BaseUtil::ReadFile("_v_base");
    if (base.empty() || base != links_->BasicVersion()) {
        logInfo("不同底层版本");
        const std::string entry = BaseUtil::ResUpdateDataPath() + kBasePkgAbName;
        if (fileExists(entry)) {
            logInfo("删除入口lua包");
            BaseUtil::DeleteFile(entry);
        } else {
            logInfo("入口lua包不存在");
        }
    } else {
        logInfo("相同底层版本");
    }

    updateResSet.clear();
    for (const auto& name : committed)
        if (fileExists(BaseUtil::ResUpdateDataPath() + name)) updateResSet.insert(name);
}

// An update is committed by its file list: the scripts save the server's "datalist.bytes" in
// the update root only after every bundle it needs is downloaded and verified. Until then the
// update directory may hold part of an update (the process was killed in between), and none of
// it counts. A committed list counts the files of the update directory it names with their
// MD5; a named file whose content differs means a later update was cut short over this one,
// and then nothing counts either: the game is wholly the installed package until the next
// online run completes the update, never a mix.
std::set<std::string> ResMgr::committedUpdateFiles() {
    const std::string dir = BaseUtil::ResUpdateDataPath();
    const std::vector<std::string> present = updateFilesIn(dir);
    const std::string listPath = BaseUtil::ResUpdatePath() + dataListFileName;
    std::set<std::string> out;
    if (present.empty()) return out;
    std::map<std::string, std::string> listed;
    if (fileExists(listPath)) {
        std::string text;
        try {
            text = _GetCurFileListInfor(false);
        } catch (const std::exception& e) {
            logError(std::string("update file list unreadable, updated files ignored: ") +
                     e.what());
            return out;
        }
        listed = parseFileList(text);
    }
    if (listed.empty()) {
        logInfo("no completed update: " + std::to_string(present.size()) +
                " file(s) in the update directory ignored");
        return out;
    }
    for (const std::string& name : present) {
        auto it = listed.find(name);
        if (it == listed.end()) continue;
        if (BaseUtil::md5file(dir + name) != it->second) {
            logInfo("update directory does not match its file list (" + name +
                    "): an unfinished update; updated files ignored");
            return {};
        }
        out.insert(name);
    }
    return out;
}

// ---- file list and package version ----

std::string ResMgr::_GetCurFileListInfor(bool _forcePkg) {
    const std::string packed = BaseUtil::ResLocalPath() + dataListFileName;
    std::string path = packed;
    if (!_forcePkg && !(inEditor() && !useUpdateRes)) {
        const std::string updated = BaseUtil::ResUpdatePath() + dataListFileName;
        if (fileExists(updated)) path = updated;
    }
    std::string reason;
    engine::AssetBundle* bundle = engine().assets().loadFromFile(path, &reason);
    if (!bundle) throw ResourceError("cannot load the file list " + path + ": " + reason);
    auto* text = bundle->load<engine::TextAsset>(dataListFileName, &reason);
    std::string out = text ? std::string(text->text()) : std::string();
    bundle->unload(true);
    if (!text)
        throw ResourceError("the file list " + path + " has no " + dataListFileName + ": " +
                            reason);
    return out;
}

std::optional<std::string> ResMgr::_DoReadPkgVersion() {
    ScriptBundleSource* reader = links_->ScriptSource();
    if (!reader) throw ResourceError("ReadPkgVersion: no script bundle reader");
    std::optional<Bytes> bytes = inEditor() ? reader->ReadFile("GameVersion", false)
                                            : reader->ReadLuaFile("GameVersion", true);
    if (!bytes) throw ResourceError("ReadPkgVersion: the script GameVersion cannot be read");
    return links_->VersionOfChunk(*bytes, "MyGameVersion");
}

// ---- hashes of the updated files, one per frame ----

engine::Routine ResMgr::_OnGetResMd5Info(Md5Callback func) {
    const std::string dir = BaseUtil::ResUpdateDataPath();
    const std::vector<std::string> files = updateFilesIn(dir);
    const std::size_t L = files.size();
    std::vector<std::string> list;
    list.reserve(L);
    for (std::size_t i = 0; i < L; ++i) {
        const float p = std::min(static_cast<float>(i) / static_cast<float>(L), 0.99f);
        if (func) func(p, nullptr);
        list.push_back(files[i] + "|" + BaseUtil::md5file(dir + files[i]));
        co_await engine::nextFrame();
    }
    Md5Callback f = std::move(func);
    if (f) f(1, &list);
}

}  // namespace resources
