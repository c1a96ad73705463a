// The resource manager: resource paths to loaded assets through MD5-named bundles with
// dependencies, reference counts, merged asynchronous requests and scene-generation
// abandonment; plus the re-initialisation, the update set and the file list of hot update.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/BundleManifest.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "resources/AssetBundleEx.h"
#include "resources/BaseUtil.h"
#include "resources/GameLinks.h"
#include "resources/LoadAbRequest.h"
#include "resources/ResMgrSettings.h"
#include "resources/ResType.h"

namespace engine {
class Shader;
}

namespace resources {

class ResMgr : public engine::Component, public ResMgrSettings {
public:
    // `links`: the layer above, which must outlive the manager; none: StandaloneLinks.
    explicit ResMgr(GameLinks* links = nullptr);
    // links_ may point at this object's own standaloneLinks_, so a memberwise copy would keep
    // pointing into the object it was copied from.
    ResMgr(const ResMgr&) = delete;
    ~ResMgr() override;

    // Non-owning, and scripts may replace it. The hot-update functions therefore read it afresh
    // and test it for null on each call.
    static inline ResMgr* gInstance = nullptr;
    static ResMgr* Instance() { return gInstance; }

    // ---- static functions for scripts (without a manager: nothing, null or false) ----
    static engine::Object* LoadPrefab(const std::string& prefabPath, bool unload);
    // Raises ResourceError when the loaded object is not a shader.
    static engine::Shader* GetShader(const std::string& shaderName, bool unload);
    static bool LoadSceneRes(const std::string& sceneName, bool unload);
    static void LoadAnyAsync(const std::string& fileName, AssetCallback func, int batch,
                             bool unload, bool loadAsset);
    static void LoadSceneResAsync(const std::string& sceneName, SceneCallback callFun, bool unload);
    static void UnloadResFalse(const std::string& resPath);
    static void UnloadAllAbFiles2();
    static void AddLevel2Names(const std::vector<std::string>& tab);
    static void RemoveLevel2Names(const std::vector<std::string>& tab);
    static void ClearLevel2Names();
    static std::vector<std::string> GetAllDeps(const std::vector<std::string>& abs);
    static void RemoveAbFile(const std::string& abName);
    static void GameLevelWasLoaded();
    // Hot update.
    static void ReInitMgr();
    // Answers from updateResSet alone and does not look at the disk.
    static bool IsExistsUpdate(const std::string& abName);
    // Adds the name without checking that a file exists. The next ReInitMgr clears the set and
    // rebuilds it from the committed files, so a name added here lasts only if the update's file
    // list covers it.
    static void Add2Update(const std::string& abName);
    // Gives an empty string without a manager. With one, it raises ResourceError when the list's
    // bundle cannot be loaded or does not contain the list, so empty text and failure stay
    // distinct.
    static std::string GetCurFileListStr(bool _forcePkg);
    // Without a manager the result is an empty string, not an empty optional. With one, a missing
    // script reader or an unreadable GameVersion script raises ResourceError.
    static std::optional<std::string> ReadPkgVersion();
    // Runs as a routine on the manager and hashes one file per frame. With four files func
    // receives 0, 0.25, 0.5 and 0.75 with a null list, then 1 with the list; with no files it
    // receives only the last call. The list lives in the routine, so func must copy what it wants
    // to keep.
    static void GetResMd5Info(Md5Callback func);
    static std::optional<Bytes> GetPbFileByte(const std::string& fileName);

    // ---- internal operations ----
    engine::Object* DoLoadAny(const std::string& abName, const std::string& fileName,
                              std::optional<engine::AssetType> type, ResType resType, bool unload);
    void DoLoadAnyAsync(const std::string& fileName, ResType resType, AssetCallback func, int batch,
                        bool unload, bool loadAsset);
    void DoLoadSceneAsync(const std::string& sceneName, SceneCallback callFun, bool unload);
    static bool IsBuildScene(const std::string& sceneName);
    bool TryGetAb(const std::string& abName, engine::AssetBundle*& ab, bool isMain);
    // Registers a loaded bundle and returns the bundle the table now holds for the name (null
    // when `ab` is null). A name already registered meanwhile keeps its record.
    engine::AssetBundle* AddAb(const std::string& abName, engine::AssetBundle* ab, bool isMain,
                               std::int32_t times, const std::string& from,
                               const std::string& from2);
    const std::vector<std::string>& GetDps(const std::string& abName);
    std::string GetSrcFilePath(const std::string& fileName, ResType resType) const;
    bool LoadedAb(const std::string& abName) const { return resAbDict.count(abName) != 0; }
    void UseTheAb(AssetBundleEx& record, bool isMain);
    void UseOneAbFile(const std::string& abName, bool use);
    void DoUnloadResFalse(const std::string& abName);
    void UnloadTheAbs(const std::vector<std::string>& names);
    void UnloadAllAbs();
    void _UnloadAllAbs2();
    void DoReInitMgr();
    // The files of the last completed update (see ResMgrUpdate.cpp): empty when there is none.
    std::set<std::string> committedUpdateFiles();
    // Prefers the list in the update root if that file exists. _forcePkg, or running in the editor
    // with useUpdateRes off, selects the packed list instead.
    std::string _GetCurFileListInfor(bool _forcePkg);
    std::optional<std::string> _DoReadPkgVersion();
    bool _ExistsUpdate(const std::string& abName) const { return updateResSet.count(abName) != 0; }
    void DoAdd2Update(const std::string& abName) { updateResSet.insert(abName); }

    // ---- state, readable for tools and tests ----
    const AssetBundleEx* record(const std::string& abName) const;
    std::size_t recordCount() const { return resAbDict.size(); }
    std::int32_t sceneGeneration() const { return sceneIdx; }
    const std::unordered_set<std::string>& updateSet() const { return updateResSet; }
    // Null when DoReInitMgr found no usable manifest. The next DoReInitMgr destroys the asset, so
    // do not keep the pointer across it.
    engine::BundleManifest* manifestAsset() const { return manifest.get(); }
    bool isLevel2(const std::string& abName) const { return level2.count(abName) != 0; }
    // Counts names, not requests: three requests waiting under one name add 1, while a name
    // present in both tables adds 2.
    std::size_t loadsInFlight() const { return mainLoading.size() + dpLoading.size(); }

    // Called by AssetBundleEx::DoUnload: removes exactly that record.
    void forgetRecord(const AssetBundleEx& rec);

    void awake() override;
    void onDestroy() override;

private:
    // One caller waiting for a dependency bundle. Generation and abandonable are kept per waiter
    // because callers from different scenes, or a scene load and an asset load, can wait for the
    // same bundle.
    struct DpWaiter {
        LoadCallback callback;
        std::int32_t generation;
        bool abandonable;  // false for scene loads, which survive a scene change
    };
    struct DepWindow;

    // The routines take their strings and callbacks by value: a coroutine keeps its parameters
    // while suspended, whereas a reference could outlive the caller's argument.
    engine::Routine OnLoadAbAsync(std::string abName, std::string fileName, ResType resType,
                                  AssetCallback luaFunc, LoadCallback csFunc, int batch,
                                  bool unload, bool loadAsset);
    engine::Routine OnLoadEditorAsync(std::string fileName, AssetCallback func);
    engine::Routine OnLoadDp(std::string abName, std::string fileName, ResType resType,
                             LoadCallback csFunc, std::int32_t startGeneration, bool abandonable);
    engine::Routine LoadAssetCall(std::string abName, engine::Ref<engine::AssetBundle> ab,
                                  bool unload, std::int32_t startGeneration);
    engine::Routine OnLoadScene(std::string sceneName, std::string abName, SceneCallback callFun,
                                bool unload);
    engine::Routine _OnGetResMd5Info(Md5Callback func);
    std::shared_ptr<DepWindow> openDepWindow(const std::string& abName, const std::string& fileName,
                                             ResType resType, std::size_t window);
    void startDependency(const std::shared_ptr<DepWindow>& w, std::size_t index);
    bool editorResources(ResType resType) const;
    bool inEditor() const;
    engine::AssetBundle* loadBundleFile(const std::string& path);
    void logError(const std::string& text) const;
    void logInfo(const std::string& text) const;
    void logWarning(const std::string& text) const;

    StandaloneLinks standaloneLinks_;
    // Must not be null: the update code calls through it without a check.
    GameLinks* links_;
    // Its bundle is unloaded with false right after loading, so the asset outlives the bundle and
    // DoReInitMgr must destroy it explicitly before loading another.
    engine::Ref<engine::BundleManifest> manifest;
    std::int32_t sceneIdx = 0;
    std::set<std::string> level2;
    std::unordered_map<std::string, std::shared_ptr<AssetBundleEx>> resAbDict;
    std::unordered_map<std::string, std::vector<LoadAbRequest>> mainLoading;
    std::unordered_map<std::string, std::vector<DpWaiter>> dpLoading;
    // DoReInitMgr clears this along with the manifest, so that lists made under the old manifest
    // are not used with the new one.
    std::unordered_map<std::string, std::vector<std::string>> dpResDict;
    // Bare file names without a directory. After DoReInitMgr it holds just the files that the
    // committed list names and whose MD5 matches; one mismatch leaves it empty.
    std::unordered_set<std::string> updateResSet;
};

}  // namespace resources
