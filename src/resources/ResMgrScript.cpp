/*
 * Exposes the resource manager to scripts. Functions with plain arguments are bound straight to
 * ResMgr's statics, while those that take a script function go through small wrappers that turn it
 * into a C++ callback first. When the manager later calls such a callback, the arguments travel
 * back through callScript, which keeps a script error away from the calling routine.
 * registerResMgr must run before scripts can use the class, but it needs no manager, since the
 * bound functions look up the current one when called.
 */
#include "resources/ResMgr.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Shader.h"
#include "platform/script/Reference.h"
#include "platform/script/Registry.h"
#include "resources/ResMgrSettings.h"
#include "resources/ResourcesScript.h"

namespace resources {

namespace {

// ---- callbacks from script functions ----

// A script callback must not end the routine that serves other requests: its error is
// reported and the routine goes on.
template <class... A>
void callScript(const script::FunctionRef& f, A&&... args) {
    // The adapters below already test the reference when they build a callback; it is tested again
    // here because the call may come many frames later.
    if (f.valid()) f.tryInvoke(std::forward<A>(args)...);
}

// An invalid reference gives an empty callback instead of a wrapper that does nothing, so the
// manager's own test for a callback still works. The lambda holds its own copy of the reference
// because it outlives this call.
AssetCallback assetCallback(script::FunctionRef f) {
    if (!f.valid()) return nullptr;
    return [f](engine::Object* asset, const std::string& path) { callScript(f, asset, path); };
}

// Adapts a script function to scene-load reports, which carry a number and sometimes a name.
SceneCallback sceneCallback(script::FunctionRef f) {
    if (!f.valid()) return nullptr;
    return [f](double value, const std::optional<std::string>& name) {
        // Without a name the script function gets one argument, not an empty string as a second,
        // so it can tell the two kinds of report apart.
        if (name)
            callScript(f, value, *name);
        else
            callScript(f, value);
    };
}

// Adapts a script function to the hashing reports of GetResMd5Info.
Md5Callback md5Callback(script::FunctionRef f) {
    if (!f.valid()) return nullptr;
    return [f](double value, const std::vector<std::string>* list) {
        // The list is null on progress reports and set on the final one. For two files the script
        // sees f(0), f(0.5) and then f(1, list), so the presence of the list marks the end. The
        // pointer is valid only during this call, which is why it is dereferenced here and not
        // stored.
        if (list)
            callScript(f, value, *list);
        else
            callScript(f, value);
    };
}

// Stands in for ResMgr::LoadAnyAsync in the binding, because scripts supply a FunctionRef where
// the manager expects an AssetCallback. The argument order must match the defaults given in
// registerResMgr.
void loadAnyAsync(const std::string& f, script::FunctionRef fn, int batch, bool unload,
                  bool asset) {
    ResMgr::LoadAnyAsync(f, assetCallback(std::move(fn)), batch, unload, asset);
}
// The same adaptation for scene loads; a missing script function becomes an empty callback.
void loadSceneResAsync(const std::string& scene, script::FunctionRef fn, bool unload) {
    ResMgr::LoadSceneResAsync(scene, sceneCallback(std::move(fn)), unload);
}
// Returns at once: the hashing runs in a routine and reports through the callback.
void getResMd5Info(script::FunctionRef fn) {
    ResMgr::GetResMd5Info(md5Callback(std::move(fn)));
}

using script::defaults;

}  // namespace

// Each defaults entry fills the trailing arguments for one shorter call, so a function needs one
// entry per argument that may be left out. LoadAnyAsync has three: called with just a path and a
// function, it uses the last and runs with batch 0, unload false and asset true. A new trailing
// parameter means extending every entry of that function. Names and paths are read-only to
// scripts, while gInstance and the three switches are writable. The four paths derived from engine
// directories stay empty until FillEngineSettings has run.
void registerResMgr(script::Registry& registry) {
    using S = ResMgrSettings;
    // Omitted trailing arguments: unload false; for LoadAnyAsync batch 0, loadAsset true.
    registry.cls<ResMgr>("Tavrin.ResMgr", "The resource manager: bundles, assets and updates")
        .base<engine::Component>()
        .component()
        .function<&ResMgr::RemoveAbFile>("RemoveAbFile",
                                         "ResMgr.RemoveAbFile(ab): forgets a bundle's record")
        .function<&ResMgr::LoadPrefab, defaults<&ResMgr::LoadPrefab, false>>(
            "LoadPrefab", "ResMgr.LoadPrefab(path[, unload]): a prefab loaded now, or nil")
        .function<&loadAnyAsync, defaults<&loadAnyAsync, true>,
                  defaults<&loadAnyAsync, false, true>, defaults<&loadAnyAsync, 0, false, true>>(
            "LoadAnyAsync",
            "ResMgr.LoadAnyAsync(path, f[, batch[, unload[, asset]]]): f(asset, path)")
        .function<&ResMgr::LoadSceneRes, defaults<&ResMgr::LoadSceneRes, false>>(
            "LoadSceneRes", "ResMgr.LoadSceneRes(scene[, unload]): loads a scene's bundles")
        .function<&loadSceneResAsync, defaults<&loadSceneResAsync, false>>(
            "LoadSceneResAsync", "ResMgr.LoadSceneResAsync(scene, f[, unload]): f(progress, name)")
        .function<&ResMgr::UnloadResFalse>(
            "UnloadResFalse",
            "ResMgr.UnloadResFalse(path): releases a use of the resource's bundle")
        .function<&ResMgr::GetShader, defaults<&ResMgr::GetShader, false>>(
            "GetShader", "ResMgr.GetShader(name[, unload]): a shader, or nil")
        .function<&ResMgr::UnloadAllAbFiles2>("UnloadAllAbFiles2",
                                              "ResMgr.UnloadAllAbFiles2(): unloads every bundle")
        .function<&ResMgr::ReInitMgr>("ReInitMgr", "ResMgr.ReInitMgr(): re-reads the file lists")
        .function<&ResMgr::GetCurFileListStr, defaults<&ResMgr::GetCurFileListStr, false>>(
            "GetCurFileListStr", "ResMgr.GetCurFileListStr([forcePkg]): the file list's text")
        .function<&ResMgr::ReadPkgVersion>("ReadPkgVersion",
                                           "ResMgr.ReadPkgVersion(): the package version, or nil")
        .function<&getResMd5Info>("GetResMd5Info",
                                  "ResMgr.GetResMd5Info(f): f(progress[, list]) while hashing")
        .function<&ResMgr::GetPbFileByte>("GetPbFileByte",
                                          "ResMgr.GetPbFileByte(name): a schema file's bytes")
        .function<&ResMgr::AddLevel2Names>(
            "AddLevel2Names", "ResMgr.AddLevel2Names(list): bundles kept across scene changes")
        .function<&ResMgr::RemoveLevel2Names>("RemoveLevel2Names",
                                              "ResMgr.RemoveLevel2Names(list): no longer kept")
        .function<&ResMgr::ClearLevel2Names>("ClearLevel2Names",
                                             "ResMgr.ClearLevel2Names(): none kept")
        .function<&ResMgr::IsExistsUpdate>("IsExistsUpdate",
                                           "ResMgr.IsExistsUpdate(ab): an update copy exists")
        .function<&ResMgr::Add2Update>("Add2Update",
                                       "ResMgr.Add2Update(ab): reads ab from the update copy")
        .function<&ResMgr::GetAllDeps>(
            "GetAllDeps", "ResMgr.GetAllDeps(list): the bundles and their dependencies")
        .function<&ResMgr::GameLevelWasLoaded>("GameLevelWasLoaded",
                                               "ResMgr.GameLevelWasLoaded(): counts a scene change")
        .staticReadOnly<&S::updateDir>("updateDir", "The update directory's name")
        .staticReadOnly<&S::luaRootPath>("luaRootPath", "Where loose scripts are read from")
        .staticReadOnly<&S::luaSrcPath>("luaSrcPath", "Where the game's script sources are")
        .staticReadOnly<&S::toLuaPath>("toLuaPath", "Where the binding layer's scripts are")
        .staticReadOnly<&S::dataListFileName>("dataListFileName", "The file list's name")
        .staticReadOnly<&S::mainAbFileName>("mainAbFileName", "The bundle manifest's name")
        .staticReadOnly<&S::abFileDir>("abFileDir", "The bundles' directory")
        .staticReadOnly<&S::resDir>("resDir", "The resources' directory")
        .staticReadOnly<&S::editResDataPath>("editResDataPath", "The editor's resource folder")
        .staticVariable<&ResMgr::gInstance>("gInstance", "The manager in use (settable)")
        .staticVariable<&S::useEditorRes>("useEditorRes", "Load loose editor resources")
        .staticVariable<&S::useLuaCode>("useLuaCode", "Read loose scripts instead of bundles")
        .staticVariable<&S::useUpdateRes>("useUpdateRes", "Prefer updated bundles")
        .staticReadOnly<&ResMgr::Instance>("Instance", "The manager in use")
        .end();
}

}  // namespace resources
