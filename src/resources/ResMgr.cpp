// Loading, reference counting and release of asset bundles.
#include "resources/ResMgr.h"

#include <algorithm>
#include <exception>

#include "platform/engine/AssetOperations.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Shader.h"
#include "resources/BaseUtil.h"
#include "resources/ResourceError.h"
#include "resources/SafeName.h"

namespace resources {

namespace {

// Accepts both kinds of separator: "ui/main.prefab" gives "main.prefab". A path without one comes
// back whole, and a path ending in one gives an empty string.
std::string lastComponent(const std::string& path) {
    std::size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

}  // namespace

// The sliding window of dependency loads of one asynchronous request (resource or scene).
struct ResMgr::DepWindow {
    // The window is held by a shared pointer in the waiting routine and in each load's callback,
    // so a load that ends after its request was abandoned still finds it.
    std::vector<std::string> dps;
    // Counts loads that have ended, failed ones too, so a missing bundle can't keep the request
    // waiting for good.
    std::size_t completed = 0;
    std::size_t requested = 0;         // index of the last dependency started
    std::int32_t startGeneration = 0;  // the scene generation the request began in
    std::vector<std::string> loaded;   // dependencies counted for this request (L)
    std::string fileName;
    ResType resType = ResType::none;
    // Read by the completion callback here and, through the waiter, by OnLoadDp when it counts who
    // still wants a bundle.
    bool abandonable = true;
    std::function<void(std::size_t)> progress;  // scene loads: after each completion
};

// The check matters when a second manager has taken over the global pointer: destroying the older
// one must not unregister the newer.
ResMgr::~ResMgr() {
    if (gInstance == this) gInstance = nullptr;
}

// The pointer is kept, not the object, so links passed in must outlive this manager.
ResMgr::ResMgr(GameLinks* links) : links_(links ? links : &standaloneLinks_) {}

void ResMgr::awake() {
    gInstance = this;
    // Attach comes first because EnsureDirs and the path getters need the application identity;
    // reading a path before it raises ResourceError.
    BaseUtil::Attach(engine().app(), links_->AppName());
    BaseUtil::EnsureDirs();
    // Where hot updates go depends on the identity (on desktops: under the data directory, not
    // the persistent one), which surprises; say it once.
    engine().log().info("writable directory: " + BaseUtil::WriteableDir() + " (hot updates in " +
                        BaseUtil::ResUpdatePath() + ")");
    DoReInitMgr();
}

void ResMgr::onDestroy() {
    if (gInstance == this) gInstance = nullptr;
}

bool ResMgr::inEditor() const {
    return engine().app().isEditor();
}

// Scenes and shaders are excluded, so they come out of bundles even in the editor with
// `useEditorRes` on.
bool ResMgr::editorResources(ResType resType) const {
    return inEditor() && useEditorRes && !IsScene(resType) && !IsShader(resType);
}

void ResMgr::logError(const std::string& text) const {
    engine().log().error(text);
}
void ResMgr::logInfo(const std::string& text) const {
    engine().log().info(text);
}
void ResMgr::logWarning(const std::string& text) const {
    engine().log().warning(text);
}

engine::AssetBundle* ResMgr::loadBundleFile(const std::string& path) {
    return engine().assets().loadFromFile(path);
}

// ---- static functions for scripts ----

engine::Object* ResMgr::LoadPrefab(const std::string& prefabPath, bool unload) {
    // `gInstance` is null before awake and after onDestroy. The static functions for scripts then
    // do nothing or return an empty result, and a callback passed to an asynchronous one is
    // dropped without a call.
    ResMgr* m = gInstance;
    if (!m) return nullptr;
    return m->DoLoadAny(BaseUtil::ToAbFileName(prefabPath), prefabPath, std::nullopt,
                        ResType::common, unload);
}

engine::Shader* ResMgr::GetShader(const std::string& shaderName, bool unload) {
    ResMgr* m = gInstance;
    if (!m) return nullptr;
    const std::string path = BaseUtil::MyEndsWith(shaderName, ".shader");
    engine::Object* o =
        m->DoLoadAny(BaseUtil::ToAbFileName(path), path, std::nullopt, ResType::shader, unload);
    if (!o) return nullptr;
    // A missing shader gives null, but an asset of another type under that name raises
    // ResourceError.
    auto* shader = dynamic_cast<engine::Shader*>(o);
    if (!shader) throw ResourceError("GetShader: " + path + " is not a shader");
    return shader;
}

bool ResMgr::LoadSceneRes(const std::string& sceneName, bool unload) {
    ResMgr* m = gInstance;
    if (!m) return false;
    // A scene that IsBuildScene accepts needs no bundle, so success is reported without touching
    // the counts.
    if (IsBuildScene(sceneName)) return true;
    return m->DoLoadAny(BaseUtil::ToAbFileName(sceneName), sceneName, std::nullopt, ResType::scene,
                        unload) != nullptr;
}

void ResMgr::LoadAnyAsync(const std::string& fileName, AssetCallback func, int batch, bool unload,
                          bool loadAsset) {
    if (ResMgr* m = gInstance)
        m->DoLoadAnyAsync(fileName, ResType::common, std::move(func), batch, unload, loadAsset);
}

void ResMgr::LoadSceneResAsync(const std::string& sceneName, SceneCallback callFun, bool unload) {
    if (ResMgr* m = gInstance) m->DoLoadSceneAsync(sceneName, std::move(callFun), unload);
}

void ResMgr::UnloadResFalse(const std::string& resPath) {
    if (ResMgr* m = gInstance) m->DoUnloadResFalse(BaseUtil::ToAbFileName(resPath));
}

void ResMgr::UnloadAllAbFiles2() {
    if (ResMgr* m = gInstance) m->_UnloadAllAbs2();
}

void ResMgr::AddLevel2Names(const std::vector<std::string>& tab) {
    // `level2` holds bundle file names, so the resource paths are converted the same way as for
    // loading; otherwise _UnloadAllAbs2 would not match them.
    if (ResMgr* m = gInstance)
        for (const auto& name : tab) m->level2.insert(BaseUtil::ToAbFileName(name));
}

void ResMgr::RemoveLevel2Names(const std::vector<std::string>& tab) {
    if (ResMgr* m = gInstance)
        for (const auto& name : tab) m->level2.erase(BaseUtil::ToAbFileName(name));
}

void ResMgr::ClearLevel2Names() {
    if (ResMgr* m = gInstance) m->level2.clear();
}

std::vector<std::string> ResMgr::GetAllDeps(const std::vector<std::string>& abs) {
    std::vector<std::string> out;
    ResMgr* m = gInstance;
    if (!m) return out;
    for (const auto& name : abs) {
        // The names are used as bundle file names without conversion. Lists are joined as they
        // come, so a dependency shared by two bundles appears twice. Without a manifest, a name
        // not yet cached raises ResourceError.
        const auto& deps = m->GetDps(name);
        out.insert(out.end(), deps.begin(), deps.end());
    }
    return out;
}

void ResMgr::RemoveAbFile(const std::string& abName) {
    // Expects a bundle file name, not a resource path, and erases the record directly, without
    // going through the use counts.
    if (ResMgr* m = gInstance) m->resAbDict.erase(abName);
}

void ResMgr::GameLevelWasLoaded() {
    // Requests remember the scene generation they began in; raising the number is what lets
    // resource loads in flight notice that they are out of date.
    if (ResMgr* m = gInstance) ++m->sceneIdx;
}

// ---- look-ups and counting ----

const AssetBundleEx* ResMgr::record(const std::string& abName) const {
    auto it = resAbDict.find(abName);
    return it == resAbDict.end() ? nullptr : it->second.get();
}

// Compares the record itself and not just its name, so a newer record stored under the same name
// stays in the table. The erase may drop the last owner, so `rec` must not be used after it.
void ResMgr::forgetRecord(const AssetBundleEx& rec) {
    auto it = resAbDict.find(rec.abName);
    if (it != resAbDict.end() && it->second.get() == &rec) resAbDict.erase(it);
}

// The manifest is asked once per name and the answer is kept, so a cached name still works when
// the manifest is gone.
const std::vector<std::string>& ResMgr::GetDps(const std::string& abName) {
    auto it = dpResDict.find(abName);
    if (it != dpResDict.end()) return it->second;
    engine::BundleManifest* m = manifest.get();
    if (!m)
        throw ResourceError("no bundle manifest: the dependencies of " + abName + " are unknown");
    return dpResDict.emplace(abName, m->allDependencies(abName)).first->second;
}

std::string ResMgr::GetSrcFilePath(const std::string& fileName, ResType resType) const {
    if (editorResources(resType)) return "Assets/" + resDir + "/" + fileName;
    // Dependency names come from the manifest, which an update server supplies: a name that
    // would leave the bundle directory is refused like the file helpers refuse one, and the
    // empty path then fails the load.
    if (std::string problem = fileNameProblem(fileName); !problem.empty()) {
        engine().log().error("bundle name refused: \"" + fileName + "\" (" + problem + ")");
        return {};
    }
    // An updated copy wins over the one in the installed package.
    if (_ExistsUpdate(fileName)) return BaseUtil::ResUpdateDataPath() + fileName;
    return BaseUtil::ResLocalDataPath() + fileName;
}

bool ResMgr::TryGetAb(const std::string& abName, engine::AssetBundle*& ab, bool isMain) {
    auto it = resAbDict.find(abName);
    if (it == resAbDict.end()) {
        ab = nullptr;
        return false;
    }
    std::shared_ptr<AssetBundleEx> rec = it->second;
    // A main bundle is counted once, however often it is asked for as main: three loads of it are
    // undone by one DoUnloadResFalse. A look-up as a dependency adds one use each time, and a main
    // look-up of a record that so far is a dependency counts it and its dependencies.
    if (!(isMain && rec->isMain)) UseTheAb(*rec, isMain);
    ab = rec->bundle();
    return true;
}

void ResMgr::UseTheAb(AssetBundleEx& rec, bool isMain) {
    // Takes one use on each dependency and one on the bundle itself, the same set that
    // DoUnloadResFalse gives back.
    if (isMain) {
        // Copy: counting may not invalidate the list being walked.
        const std::vector<std::string> deps = GetDps(rec.abName);
        for (const auto& dep : deps) UseOneAbFile(dep, true);
    }
    UseOneAbFile(rec.abName, true);
}

void ResMgr::UseOneAbFile(const std::string& abName, bool use) {
    auto it = resAbDict.find(abName);
    // A dependency whose load failed has no record, so it is passed over both when counting up and
    // when counting down.
    if (it == resAbDict.end()) return;
    std::shared_ptr<AssetBundleEx> rec = it->second;  // DoUnload removes it from the table
    if (use)
        rec->Use();
    else
        rec->UnUse();
}

engine::AssetBundle* ResMgr::AddAb(const std::string& abName, engine::AssetBundle* ab, bool isMain,
                                   std::int32_t times, const std::string& from,
                                   const std::string& from2) {
    // A failed load leaves no record behind, so a later request tries the file again.
    if (!ab) {
        logError("加载一个资源失败，名字=" + abName + ", from=" + from + ", from2=" + from2);
        return nullptr;
    }
    auto it = resAbDict.find(abName);
    if (it != resAbDict.end()) {
        // A synchronous and an asynchronous load of one bundle overlapped: keep the record
        // that exists, drop the second copy, and count the new uses on the kept record the
        // way a look-up would have.
        std::shared_ptr<AssetBundleEx> rec = it->second;
        engine::AssetBundle* kept = rec->bundle();
        // The record outlived its bundle: it takes the new one and keeps its count.
        if (!kept) {
            rec->abFile = ab;
            kept = ab;
        } else if (kept != ab) {
            ab->unload(false);
        }
        // For a dependency, `times` is the number of waiting requests: a record at 1 with two
        // waiters goes to 3. A record already main is not counted again, as in TryGetAb.
        if (!isMain)
            rec->refCount += times;
        else if (!rec->isMain)
            UseTheAb(*rec, true);
        return kept;
    }
    resAbDict.emplace(abName, std::make_shared<AssetBundleEx>(isMain, abName, ab, times));
    return ab;
}

void ResMgr::DoUnloadResFalse(const std::string& abName) {
    // A name the manifest does not know has no dependencies.
    std::vector<std::string> deps;
    // GetDps raises an error when there is neither a manifest nor a cached list; this test lets
    // the bundle itself still be released then.
    if (manifest.get() || dpResDict.count(abName)) deps = GetDps(abName);
    for (const auto& dep : deps) UseOneAbFile(dep, false);
    UseOneAbFile(abName, false);
}

void ResMgr::UnloadTheAbs(const std::vector<std::string>& names) {
    for (const auto& name : names) DoUnloadResFalse(name);
}

void ResMgr::UnloadAllAbs() {
    std::vector<std::shared_ptr<AssetBundleEx>> all;
    all.reserve(resAbDict.size());
    // DoUnload takes records out of the table, which would break a loop running over it, so the
    // records are gathered first. The copied pointers also keep each one alive through its own
    // unload.
    for (auto& [name, rec] : resAbDict) all.push_back(rec);
    for (auto& rec : all) rec->DoUnload(false);
    resAbDict.clear();
}

void ResMgr::_UnloadAllAbs2() {
    // Names are gathered before unloading, since that changes the table. Dependencies are not
    // listed: they lose one use for each main bundle released here, and one shared with a `level2`
    // bundle keeps that bundle's use.
    std::vector<std::string> names;
    for (auto& [name, rec] : resAbDict)
        if (rec->isMain && !level2.count(name)) names.push_back(name);
    UnloadTheAbs(names);
}

bool ResMgr::IsBuildScene(const std::string& sceneName) {
    std::string name = lastComponent(sceneName);
    constexpr std::string_view kExt = engine::BundleIndex::kSceneSuffix;
    // Removes the suffix wherever it occurs, not just at the end. The comparison that follows is
    // case-sensitive, so "scenes/Empty" matches and "scenes/empty" does not.
    for (std::size_t at; (at = name.find(kExt)) != std::string::npos;) name.erase(at, kExt.size());
    return name == "Empty";
}

// ---- synchronous loads ----

engine::Object* ResMgr::DoLoadAny(const std::string& abName, const std::string& fileName,
                                  std::optional<engine::AssetType> type, ResType resType,
                                  bool unload) {
    if (editorResources(resType)) {
        // The editor's source-asset loader is not part of this runtime.
        if (unload) DoUnloadResFalse(abName);
        return nullptr;
    }
    engine::AssetBundle* ab = nullptr;
    if (!TryGetAb(abName, ab, true)) {
        // Dependencies are brought in before the main bundle. One that fails is logged by AddAb
        // and the loop goes on, so the main load is still tried.
        const std::vector<std::string> deps = GetDps(abName);
        for (const auto& dep : deps) {
            engine::AssetBundle* unused = nullptr;
            if (!TryGetAb(dep, unused, false))
                AddAb(dep, loadBundleFile(GetSrcFilePath(dep, ResType::none)), false, 1, "依赖",
                      fileName);
        }
        // Looks again because loading the dependencies may have registered this very bundle, for
        // instance when its list names it.
        if (!ab && !TryGetAb(abName, ab, true))
            ab = AddAb(abName, loadBundleFile(GetSrcFilePath(abName, resType)), true, 1, "主资源",
                       fileName);
    }
    // With no resource name the bundle stays loaded and counted, but there is no asset to return.
    if (fileName.empty()) return nullptr;
    // A scene has no asset to pick out; the bundle itself is returned, and LoadSceneRes tests it
    // against null.
    if (IsScene(resType)) return ab;
    engine::Asset* asset = ab ? ab->load(lastComponent(fileName), type) : nullptr;
    if (!asset) {
        logError("同步加载资源失败，资源名 = " + fileName);
        return nullptr;
    }
    return asset;
}

// ---- asynchronous loads ----

void ResMgr::DoLoadAnyAsync(const std::string& fileName, ResType resType, AssetCallback func,
                            int batch, bool unload, bool loadAsset) {
    if (editorResources(resType)) {
        startRoutine(OnLoadEditorAsync(fileName, std::move(func)));
        return;
    }
    startRoutine(OnLoadAbAsync(BaseUtil::ToAbFileName(fileName), fileName, resType, std::move(func),
                               nullptr, batch, unload, loadAsset));
}

engine::Routine ResMgr::OnLoadEditorAsync(std::string fileName, AssetCallback func) {
    logWarning("加载Editor文件没有找到，路径 = Assets/" + resDir + "/" + fileName);
    // Waiting a frame keeps the load asynchronous for the caller, although the outcome, a null
    // asset, is known already.
    co_await engine::nextFrame();
    AssetCallback f = std::move(func);
    if (f) f(nullptr, fileName);
}

// A window of at most `window` + 1 dependency loads at once for `abName`, none started yet;
// nullptr (logged) without a manifest, when the load cannot go on and ends without a callback.
std::shared_ptr<ResMgr::DepWindow> ResMgr::openDepWindow(const std::string& abName,
                                                         const std::string& fileName,
                                                         ResType resType, std::size_t window) {
    auto w = std::make_shared<DepWindow>();
    try {
        w->dps = GetDps(abName);
    } catch (const std::exception& e) {
        logError(e.what());
        return nullptr;
    }
    const std::size_t n = w->dps.size();
    w->startGeneration = sceneIdx;
    // The zero case is split off because n - 1 would wrap round for an unsigned n. With 5
    // dependencies and a window of 2 this gives 2, so indexes 0, 1 and 2 start together; with 2
    // dependencies it gives 1.
    w->requested = std::min<std::size_t>(n == 0 ? 0 : n - 1, window);
    w->fileName = fileName;
    w->resType = resType;
    return w;
}

void ResMgr::startDependency(const std::shared_ptr<DepWindow>& w, std::size_t index) {
    LoadCallback done = [this, w](const std::string& name, engine::AssetBundle*) {
        ++w->completed;
        // Each completion frees a place for the next index. With 5 dependencies and 0 to 2
        // started, the first completion starts 3 and the second starts 4; the third moves the
        // index to 5, past the end, and starts nothing.
        ++w->requested;
        if (w->abandonable) {
            // After a scene change the window starts no more loads. The name is not listed either,
            // because OnLoadDp counted no use for this waiter.
            if (sceneIdx != w->startGeneration) return;
            w->loaded.push_back(name);
        } else if (w->progress) {
            w->progress(w->completed);
        }
        if (w->requested < w->dps.size()) startDependency(w, w->requested);
    };
    startRoutine(OnLoadDp(w->dps[index], w->fileName, w->resType, std::move(done),
                          w->startGeneration, w->abandonable));
}

// The strings and callbacks are taken by value because the routine outlives the call that started
// it; references would dangle after the first wait.
engine::Routine ResMgr::OnLoadAbAsync(std::string abName, std::string fileName, ResType resType,
                                      AssetCallback luaFunc, LoadCallback csFunc, int batch,
                                      bool unload, bool loadAsset) {
    const std::int32_t startGeneration = sceneIdx;
    if (!LoadedAb(abName)) {
        // A negative window would never start a dependency load (and never call back).
        auto w = openDepWindow(abName, fileName, resType, std::max(batch, 0));
        if (!w) co_return;
        const std::size_t n = w->dps.size(), W = w->requested;
        // With no dependencies W is 0, and the loop would still ask for index 0 of an empty list
        // without the first test. W is a copy because completions move `requested`.
        if (n > 0 && sceneIdx == startGeneration)
            for (std::size_t i = 0; i <= W; ++i) startDependency(w, i);
        for (;;) {
            if (w->completed >= n) break;
            if (sceneIdx == startGeneration) {
                co_await engine::nextFrame();
                continue;
            }
            // Gives back the uses this abandoned request took. Loads still under way need nothing
            // here: OnLoadDp leaves out waiters of an older generation when it counts. The
            // callbacks are dropped uncalled.
            for (const auto& name : w->loaded) UseOneAbFile(name, false);
            co_return;
        }
    }
    LoadAbRequest req{abName,   fileName, std::nullopt, std::move(luaFunc), std::move(csFunc),
                      loadAsset};
    // Another request is already loading this main bundle; joining its queue avoids opening the
    // file twice, and LoadAssetCall answers both.
    if (auto it = mainLoading.find(abName); it != mainLoading.end()) {
        it->second.push_back(std::move(req));
        co_return;
    }
    // The entry must exist before the wait below, since it is what tells later requests that a
    // load is under way.
    mainLoading[abName].push_back(std::move(req));
    engine::AssetBundle* ab = nullptr;
    // Checked again because frames may have passed since the first test, and a synchronous load
    // may have registered the bundle meanwhile.
    if (!TryGetAb(abName, ab, true)) {
        auto op = engine().assets().loadFromFileAsync(GetSrcFilePath(abName, resType));
        co_await *op;
        // On failure AddAb returns null, and the queue is still served, so script callbacks hear
        // of it with a null asset.
        ab = AddAb(abName, op->bundle(), true, 1, "主资源2", fileName);
    }
    co_await LoadAssetCall(abName, engine::Ref<engine::AssetBundle>(ab), unload, startGeneration);
}

engine::Routine ResMgr::LoadAssetCall(std::string abName, engine::Ref<engine::AssetBundle> ab,
                                      bool unload, std::int32_t startGeneration) {
    auto it = mainLoading.find(abName);
    if (it == mainLoading.end()) co_return;
    // The queue is taken out and its entry erased before any callback runs. A callback that asks
    // for the same bundle then starts a new queue and does not change the list being walked.
    std::vector<LoadAbRequest> requests = std::move(it->second);
    mainLoading.erase(it);
    for (auto& req : requests) {
        if (sceneIdx != startGeneration) break;
        if (req.csFunc) req.csFunc(abName, ab.get());
        if (!req.luaFunc || req.assetName.empty()) continue;
        AssetCallback f = std::move(req.luaFunc);
        // Read anew for each request, because the one before may have waited for its asset.
        engine::AssetBundle* bundle = ab.get();
        if (bundle && req.loadAsset) {
            auto op = bundle->loadAsync(lastComponent(req.assetName), req.assetType);
            co_await *op;
            // The scene may have changed while the asset loaded; the callback would then reach
            // scripts of the scene that is gone, so it and the remaining requests are dropped.
            if (sceneIdx != startGeneration) break;
            f(op->asset(), req.assetName);
        } else {
            f(nullptr, req.assetName);
        }
    }
    // Comes after the callbacks, so the bundle is still held while they run, and is reached after
    // a scene change too.
    if (unload) DoUnloadResFalse(abName);
}

engine::Routine ResMgr::OnLoadDp(std::string abName, std::string fileName, ResType resType,
                                 LoadCallback csFunc, std::int32_t startGeneration,
                                 bool abandonable) {
    engine::AssetBundle* ab = nullptr;
    // A bundle already in the table gets its use counted by TryGetAb, and the callback runs
    // without waiting.
    if (TryGetAb(abName, ab, false)) {
        csFunc(abName, ab);
        co_return;
    }
    // Requests for a dependency already loading wait in its list, so the file is opened once and
    // one completion answers them all.
    if (auto it = dpLoading.find(abName); it != dpLoading.end()) {
        it->second.push_back({std::move(csFunc), startGeneration, abandonable});
        co_return;
    }
    dpLoading[abName].push_back({std::move(csFunc), startGeneration, abandonable});
    auto op = engine().assets().loadFromFileAsync(GetSrcFilePath(abName, resType));
    co_await *op;
    std::vector<DpWaiter> waiters = std::move(dpLoading[abName]);
    dpLoading.erase(abName);
    // One use per waiter still interested: a waiter whose scene changed meanwhile no longer
    // wants the bundle, and a bundle nobody wants is unloaded rather than leaked.
    const auto live = std::count_if(waiters.begin(), waiters.end(), [&](const DpWaiter& w) {
        return !w.abandonable || w.generation == sceneIdx;
    });
    engine::AssetBundle* registered = nullptr;
    // A failed load also goes to AddAb, which logs it and returns null. With three waiters of
    // which one is out of date, the record starts at 2 uses.
    if (engine::AssetBundle* loaded = op->bundle(); !loaded || live > 0)
        registered =
            AddAb(abName, loaded, false, static_cast<std::int32_t>(live), "依赖2", fileName);
    else
        loaded->unload(false);
    // Waiters that lost interest are called as well, since their windows still count the
    // completion; the list was moved out beforehand, so callbacks may start new loads.
    for (auto& w : waiters) w.callback(abName, registered);
}

// ---- scene bundles ----

void ResMgr::DoLoadSceneAsync(const std::string& sceneName, SceneCallback callFun, bool unload) {
    if (IsBuildScene(sceneName)) {
        SceneCallback f = std::move(callFun);
        if (f) f(1, sceneName);
        return;
    }
    startRoutine(
        OnLoadScene(sceneName, BaseUtil::ToAbFileName(sceneName), std::move(callFun), unload));
}

engine::Routine ResMgr::OnLoadScene(std::string sceneName, std::string abName,
                                    SceneCallback callFun, bool unload) {
    // Shared because the progress function and this routine both use the callback.
    auto fn = std::make_shared<SceneCallback>(std::move(callFun));
    if (!LoadedAb(abName)) {
        // A window of 15 means up to 16 dependencies load at once.
        auto w = openDepWindow(abName, sceneName, ResType::scene, 15);
        if (!w) co_return;
        const std::size_t n = w->dps.size(), W = w->requested;
        w->abandonable = false;  // a scene's own load is not abandoned on a scene change
        w->progress = [fn, n](std::size_t completed) {
            // The divisor counts the scene bundle as one more step: with 3 dependencies the script
            // sees 0.25, 0.5 and 0.75, and 1 is left for the final call.
            if (*fn) (*fn)(static_cast<float>(completed) / static_cast<float>(n + 1), std::nullopt);
        };
        if (n > 0)
            for (std::size_t i = 0; i <= W; ++i) startDependency(w, i);
        while (w->completed < n) co_await engine::nextFrame();
    }
    engine::AssetBundle* ab = nullptr;
    if (!TryGetAb(abName, ab, true)) {
        auto op = engine().assets().loadFromFileAsync(GetSrcFilePath(abName, ResType::scene));
        co_await *op;
        ab = AddAb(abName, op->bundle(), true, 1, "场景", sceneName);
    }
    // The shared callback is emptied before the final call, so a progress report can't follow it.
    SceneCallback f = std::move(*fn);
    *fn = nullptr;
    // A failed scene bundle is reported as -1, so the script gets an answer either way.
    if (f) f(ab ? 1 : -1, sceneName);
    if (unload) DoUnloadResFalse(abName);
}

}  // namespace resources
