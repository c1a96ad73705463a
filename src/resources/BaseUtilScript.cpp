/*
 * Exposes BaseUtil to Lua scripts as the class Tavrin.BaseUtil. registerBaseUtil describes the
 * class in one builder chain, binding many static methods directly and sending the rest through
 * the small adapters of the unnamed namespace, which convert script arguments and forward them.
 * CallFunc and CallFunc2 don't reach the C++ methods of those names: both are one raw function
 * working on the Lua stack. The directory paths are read-only statics backed by BaseUtil's
 * getters, so BaseUtil must be attached before a script reads one.
 */
#include "resources/BaseUtil.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "platform/engine/AssetBundle.h"
#include "platform/script/Registry.h"
#include "resources/ResourcesScript.h"

namespace resources {

namespace {

// Text and byte arrays are both Lua strings: one entry hashes the string's bytes.
constexpr auto kMd5Text = static_cast<std::string (*)(std::string_view)>(&BaseUtil::md5);

// A script may leave the suffix out; it then reaches MyEndsWith as an empty string.
std::string myEndsWith(const std::string& name, std::optional<std::string> suffix) {
    return BaseUtil::MyEndsWith(name, suffix ? *suffix : std::string());
}
// The byte vector is passed on as a span without a copy, which holds because `buff` lives until
// the call returns.
void saveFileToUpdateDir(const std::string& fileName, const std::string& dir, const Bytes& buff) {
    BaseUtil::SaveFileToUpdateDir(fileName, dir, buff);
}
// The cast gives null both for a null object and for an object of another type, and ReadLuaFromAb
// turns null into no result, so a wrong argument yields nil and not an error.
std::optional<Bytes> readLuaFromAb(engine::Object* ab, const std::string& fileName) {
    return BaseUtil::ReadLuaFromAb(dynamic_cast<engine::AssetBundle*>(ab), fileName);
}
// Scripts pass a table of plain engine objects, not the BundleDict of references that the C++
// method takes, so the look-up is repeated here. An entry's type is checked when it is picked;
// entries of another type under other names do no harm.
std::optional<Bytes> readLuaFromAbDict(const std::unordered_map<std::string, engine::Object*>& dict,
                                       const std::string& abName, const std::string& fileName) {
    auto it = dict.find(abName);
    if (it == dict.end()) return std::nullopt;
    return readLuaFromAb(it->second, fileName);
}
// CallFunc(func, ...) and CallFunc2(func, ...): func's results, nothing without a function.
// Errors of func propagate to the calling script. Plain C API: nothing here to unwind.
int callFunc(lua_State* L) {
    // A missing argument, nil and a callable table all fail this test, and the script gets no
    // values at all.
    if (lua_type(L, 1) != LUA_TFUNCTION) return 0;
    // The function sits at index 1 with its arguments above it. For CallFunc(f, 1, 2) the top is
    // 3, so 2 arguments are passed; the call pops all three slots, and if f returns one value the
    // top is then 1, which is the result count returned.
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

}  // namespace

// CallFunc and CallFunc2 can share one function here because the script's function stays a Lua
// value on the stack: no reference is made, so there is none to release or keep.
void registerBaseUtil(script::Registry& registry) {
    registry.cls<BaseUtil>("Tavrin.BaseUtil", "File, directory, digest and bundle-name helpers")
        .function<&BaseUtil::EnsureDirs>("EnsureDirs",
                                         "BaseUtil.EnsureDirs(): makes the update directories")
        .function<&BaseUtil::md5FileName>("md5FileName",
                                          "BaseUtil.md5FileName(name): the hashed file name")
        .function<kMd5Text>("md5", "BaseUtil.md5(text or bytes): the hex MD5 digest")
        .function<&BaseUtil::md5file>("md5file", "BaseUtil.md5file(path): a file's hex MD5")
        .function<&BaseUtil::ToAbFileName>("ToAbFileName",
                                           "BaseUtil.ToAbFileName(path): the bundle file name")
        .function<&saveFileToUpdateDir>(
            "SaveFileToUpdateDir", "BaseUtil.SaveFileToUpdateDir(name, dir, bytes): atomic write")
        .rawFunction("CallFunc", &callFunc, "BaseUtil.CallFunc(f, ...): f(...)'s results")
        .rawFunction("CallFunc2", &callFunc, "BaseUtil.CallFunc2(f, ...): f(...)'s results")
        .function<&myEndsWith>(
            "MyEndsWith",
            "BaseUtil.MyEndsWith(name, suffix): name ending in suffix (added when missing)")
        .function<&readLuaFromAbDict>(
            "ReadLuaFromAbDict", "BaseUtil.ReadLuaFromAbDict(bundles, ab, file): a script's bytes")
        .function<&readLuaFromAb>("ReadLuaFromAb",
                                  "BaseUtil.ReadLuaFromAb(bundle, file): a script's bytes, or nil")
        .function<&BaseUtil::LuaAbName>("LuaAbName",
                                        "BaseUtil.LuaAbName(dir, file): a script's bundle name")
        .function<&BaseUtil::ToAbResName>("ToAbResName",
                                          "BaseUtil.ToAbResName(file): a resource's bundle name")
        .function<&BaseUtil::EnsureDir>("EnsureDir", "BaseUtil.EnsureDir(dir): makes dir")
        .function<&BaseUtil::CleanDir>("CleanDir", "BaseUtil.CleanDir(dir): empties dir")
        .function<&BaseUtil::DeleteDir>("DeleteDir", "BaseUtil.DeleteDir(dir): removes dir")
        .function<&BaseUtil::DeleteFile>("DeleteFile", "BaseUtil.DeleteFile(path): removes a file")
        .function<&BaseUtil::WriteFile>(
            "WriteFile", "BaseUtil.WriteFile(name, text): writes under the writeable directory")
        .function<&BaseUtil::ReadFile>(
            "ReadFile", "BaseUtil.ReadFile(name): a file under the writeable directory, or \"\"")
        .function<&BaseUtil::FileSize>(
            "FileSize", "BaseUtil.FileSize(path): its size in bytes; an error when missing")
        .constructor<>("BaseUtil.New(): an instance (every member is static)")
        .staticReadOnly<&BaseUtil::WriteableDir>("WriteableDir", "The writeable directory")
        .staticReadOnly<&BaseUtil::ResUpdatePath>("ResUpdatePath", "Where updates are kept")
        .staticReadOnly<&BaseUtil::ResUpdateDataPath>("ResUpdateDataPath",
                                                      "Where updated bundles are kept")
        .staticReadOnly<&BaseUtil::ResUpdateTmpPath>("ResUpdateTmpPath",
                                                     "Where downloads wait for verification")
        .staticReadOnly<&BaseUtil::ResLocalPath>("ResLocalPath", "The installed package")
        .staticReadOnly<&BaseUtil::ResLocalDataPath>("ResLocalDataPath",
                                                     "The installed package's bundles")
        .end();
}

}  // namespace resources
