// Registration tables of the resource classes, in the order of their script API listing.
#include "resources/ResourcesScript.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Shader.h"
#include "platform/script/Reference.h"
#include "platform/script/Registry.h"
#include "resources/BaseUtil.h"
#include "resources/ResMgr.h"
#include "resources/SceneMgr.h"

namespace resources {

namespace {

// ---- callbacks from script functions ----

// A script callback must not end the routine that serves other requests: its error is
// reported and the routine goes on.
template <class... A>
void callScript(const script::FunctionRef& f, A&&... args) {
    if (f.valid()) f.tryInvoke(std::forward<A>(args)...);
}

AssetCallback assetCallback(script::FunctionRef f) {
    if (!f.valid()) return nullptr;
    return [f](engine::Object* asset, const std::string& path) { callScript(f, asset, path); };
}

SceneCallback sceneCallback(script::FunctionRef f) {
    if (!f.valid()) return nullptr;
    return [f](double value, const std::optional<std::string>& name) {
        if (name)
            callScript(f, value, *name);
        else
            callScript(f, value);
    };
}

Md5Callback md5Callback(script::FunctionRef f) {
    if (!f.valid()) return nullptr;
    return [f](double value, const std::vector<std::string>* list) {
        if (list)
            callScript(f, value, *list);
        else
            callScript(f, value);
    };
}

// ---- BaseUtil ----
std::string writeableDir() {
    return BaseUtil::WriteableDir();
}
std::string resUpdatePath() {
    return BaseUtil::ResUpdatePath();
}
std::string resUpdateDataPath() {
    return BaseUtil::ResUpdateDataPath();
}
std::string resUpdateTmpPath() {
    return BaseUtil::ResUpdateTmpPath();
}
std::string resLocalPath() {
    return BaseUtil::ResLocalPath();
}
std::string resLocalDataPath() {
    return BaseUtil::ResLocalDataPath();
}
std::string md5FileName(const std::string& s) {
    return BaseUtil::md5FileName(s);
}
// Text and byte arrays are both Lua strings: one entry hashes the string's bytes.
std::string md5(const std::string& s) {
    return BaseUtil::md5(std::string_view(s));
}
std::string toAbFileName(const std::string& s) {
    return BaseUtil::ToAbFileName(s);
}
void saveFileToUpdateDir(const std::string& fileName, const std::string& dir, const Bytes& buff) {
    BaseUtil::SaveFileToUpdateDir(fileName, dir, buff);
}
std::string myEndsWith(const std::string& name, std::optional<std::string> suffix) {
    return BaseUtil::MyEndsWith(name, suffix ? *suffix : std::string());
}
std::string luaAbName(const std::string& preDir, const std::string& fileName) {
    return BaseUtil::LuaAbName(preDir, fileName);
}
std::string toAbResName(const std::string& fileName) {
    return BaseUtil::ToAbResName(fileName);
}
void writeFile(const std::string& fileName, const std::string& contents) {
    BaseUtil::WriteFile(fileName, contents);
}
std::optional<Bytes> readLuaFromAb(engine::Object* ab, const std::string& fileName) {
    return BaseUtil::ReadLuaFromAb(dynamic_cast<engine::AssetBundle*>(ab), fileName);
}
std::optional<Bytes> readLuaFromAbDict(const std::unordered_map<std::string, engine::Object*>& dict,
                                       const std::string& abName, const std::string& fileName) {
    auto it = dict.find(abName);
    if (it == dict.end()) return std::nullopt;
    return readLuaFromAb(it->second, fileName);
}
// CallFunc(func, ...) and CallFunc2(func, ...): func's results, nothing without a function.
// Errors of func propagate to the calling script. Plain C API: nothing here to unwind.
int callFunc(lua_State* L) {
    if (lua_type(L, 1) != LUA_TFUNCTION) return 0;
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// ---- ResMgr ----
ResMgr* resInstance() {
    return ResMgr::Instance();
}
void setResInstance(ResMgr* m) {
    ResMgr::gInstance = m;
}
template <std::string* Setting>
std::string textSetting() {
    return *Setting;
}
template <bool* Switch>
bool getSwitch() {
    return *Switch;
}
template <bool* Switch>
void setSwitch(bool on) {
    *Switch = on;
}
engine::Object* loadPrefab1(const std::string& path) {
    return ResMgr::LoadPrefab(path, false);
}
engine::Object* loadPrefab2(const std::string& path, bool unload) {
    return ResMgr::LoadPrefab(path, unload);
}
// Omitted trailing arguments: batch 0, unload false, loadAsset true.
void loadAnyAsync5(const std::string& f, script::FunctionRef fn, int batch, bool unload,
                   bool asset) {
    ResMgr::LoadAnyAsync(f, assetCallback(std::move(fn)), batch, unload, asset);
}
void loadAnyAsync4(const std::string& f, script::FunctionRef fn, int batch, bool unload) {
    loadAnyAsync5(f, std::move(fn), batch, unload, true);
}
void loadAnyAsync3(const std::string& f, script::FunctionRef fn, int batch) {
    loadAnyAsync5(f, std::move(fn), batch, false, true);
}
void loadAnyAsync2(const std::string& f, script::FunctionRef fn) {
    loadAnyAsync5(f, std::move(fn), 0, false, true);
}
bool loadSceneRes1(const std::string& scene) {
    return ResMgr::LoadSceneRes(scene, false);
}
bool loadSceneRes2(const std::string& scene, bool unload) {
    return ResMgr::LoadSceneRes(scene, unload);
}
void loadSceneResAsync3(const std::string& scene, script::FunctionRef fn, bool unload) {
    ResMgr::LoadSceneResAsync(scene, sceneCallback(std::move(fn)), unload);
}
void loadSceneResAsync2(const std::string& scene, script::FunctionRef fn) {
    loadSceneResAsync3(scene, std::move(fn), false);
}
engine::Object* getShader1(const std::string& name) {
    return ResMgr::GetShader(name, false);
}
engine::Object* getShader2(const std::string& name, bool unload) {
    return ResMgr::GetShader(name, unload);
}
std::string getCurFileListStr0() {
    return ResMgr::GetCurFileListStr(false);
}
void getResMd5Info(script::FunctionRef fn) {
    ResMgr::GetResMd5Info(md5Callback(std::move(fn)));
}

}  // namespace

void registerScriptClasses(script::Registry& registry) {
    registry.cls<BaseUtil>("Tavrin.BaseUtil")
        .function<&BaseUtil::EnsureDirs>("EnsureDirs")
        .function<&md5FileName>("md5FileName")
        .function<&md5>("md5")
        .function<&BaseUtil::md5file>("md5file")
        .function<&toAbFileName>("ToAbFileName")
        .function<&saveFileToUpdateDir>("SaveFileToUpdateDir")
        .rawFunction("CallFunc", &callFunc)
        .rawFunction("CallFunc2", &callFunc)
        .function<&myEndsWith>("MyEndsWith")
        .function<&readLuaFromAbDict>("ReadLuaFromAbDict")
        .function<&readLuaFromAb>("ReadLuaFromAb")
        .function<&luaAbName>("LuaAbName")
        .function<&toAbResName>("ToAbResName")
        .function<&BaseUtil::EnsureDir>("EnsureDir")
        .function<&BaseUtil::CleanDir>("CleanDir")
        .function<&BaseUtil::DeleteDir>("DeleteDir")
        .function<&BaseUtil::DeleteFile>("DeleteFile")
        .function<&writeFile>("WriteFile")
        .function<&BaseUtil::ReadFile>("ReadFile")
        .function<&BaseUtil::FileSize>("FileSize")
        .constructor<>()
        .staticReadOnly<&writeableDir>("WriteableDir")
        .staticReadOnly<&resUpdatePath>("ResUpdatePath")
        .staticReadOnly<&resUpdateDataPath>("ResUpdateDataPath")
        .staticReadOnly<&resUpdateTmpPath>("ResUpdateTmpPath")
        .staticReadOnly<&resLocalPath>("ResLocalPath")
        .staticReadOnly<&resLocalDataPath>("ResLocalDataPath")
        .end();

    registry.cls<ResMgr>("Tavrin.ResMgr")
        .base<engine::Component>()
        .component()
        .function<&ResMgr::RemoveAbFile>("RemoveAbFile")
        .function<&loadPrefab2, &loadPrefab1>("LoadPrefab")
        .function<&loadAnyAsync5, &loadAnyAsync4, &loadAnyAsync3, &loadAnyAsync2>("LoadAnyAsync")
        .function<&loadSceneRes2, &loadSceneRes1>("LoadSceneRes")
        .function<&loadSceneResAsync3, &loadSceneResAsync2>("LoadSceneResAsync")
        .function<&ResMgr::UnloadResFalse>("UnloadResFalse")
        .function<&getShader2, &getShader1>("GetShader")
        .function<&ResMgr::UnloadAllAbFiles2>("UnloadAllAbFiles2")
        .function<&ResMgr::ReInitMgr>("ReInitMgr")
        .function<&ResMgr::GetCurFileListStr, &getCurFileListStr0>("GetCurFileListStr")
        .function<&ResMgr::ReadPkgVersion>("ReadPkgVersion")
        .function<&getResMd5Info>("GetResMd5Info")
        .function<&ResMgr::GetPbFileByte>("GetPbFileByte")
        .function<&ResMgr::AddLevel2Names>("AddLevel2Names")
        .function<&ResMgr::RemoveLevel2Names>("RemoveLevel2Names")
        .function<&ResMgr::ClearLevel2Names>("ClearLevel2Names")
        .function<&ResMgr::IsExistsUpdate>("IsExistsUpdate")
        .function<&ResMgr::Add2Update>("Add2Update")
        .function<&ResMgr::GetAllDeps>("GetAllDeps")
        .function<&ResMgr::GameLevelWasLoaded>("GameLevelWasLoaded")
        .staticReadOnly<&textSetting<&ResMgrSettings::updateDir>>("updateDir")
        .staticReadOnly<&textSetting<&ResMgrSettings::luaRootPath>>("luaRootPath")
        .staticReadOnly<&textSetting<&ResMgrSettings::luaSrcPath>>("luaSrcPath")
        .staticReadOnly<&textSetting<&ResMgrSettings::toLuaPath>>("toLuaPath")
        .staticReadOnly<&textSetting<&ResMgrSettings::dataListFileName>>("dataListFileName")
        .staticReadOnly<&textSetting<&ResMgrSettings::mainAbFileName>>("mainAbFileName")
        .staticReadOnly<&textSetting<&ResMgrSettings::abFileDir>>("abFileDir")
        .staticReadOnly<&textSetting<&ResMgrSettings::resDir>>("resDir")
        .staticReadOnly<&textSetting<&ResMgrSettings::editResDataPath>>("editResDataPath")
        .staticProperty<&resInstance, &setResInstance>("gInstance")
        .staticProperty<&getSwitch<&ResMgrSettings::useEditorRes>,
                        &setSwitch<&ResMgrSettings::useEditorRes>>("useEditorRes")
        .staticProperty<&getSwitch<&ResMgrSettings::useLuaCode>,
                        &setSwitch<&ResMgrSettings::useLuaCode>>("useLuaCode")
        .staticProperty<&getSwitch<&ResMgrSettings::useUpdateRes>,
                        &setSwitch<&ResMgrSettings::useUpdateRes>>("useUpdateRes")
        .staticReadOnly<&resInstance>("Instance")
        .end();

    registry.cls<SceneMgr>("Tavrin.SceneMgr")
        .base<engine::Component>()
        .component()
        .function<&SceneMgr::LoadScene>("LoadScene")
        .function<&SceneMgr::AddScene>("AddScene")
        .function<&SceneMgr::RemoveScene>("RemoveScene")
        .function<&SceneMgr::GetCurScene>("GetCurScene")
        .end();
}

}  // namespace resources
