// The resource classes as scripts see them: names under Tavrin, read-only settings, switches,
// overloads with omitted arguments, callbacks from script functions, errors raised to scripts.
#include "resources/ResourcesScript.h"

#include <gtest/gtest.h>

#include "ResFixture.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/State.h"
#include "resources/SceneMgr.h"

namespace {

// Runs Lua chunks against the registered resource classes on a small game tree and checks what
// they return. SetUp installs the tree and starts the fixture, then binds the engine and the
// resource classes to the script state. Synchronous checks are mostly asserts inside a chunk that
// returns ok; asynchronous loads leave results in Lua globals that later chunks read.
class ResourcesScript : public restest::ResFixture {
protected:
    void SetUp() override {
        restest::GameTree t;
        t.resources["Lone.txt"] = "lone";
        t.resources["UI/Hero.prefab"] = restest::prefabJson("Hero");
        t.resources["UI/sheet.txt"] = "sheet";
        t.resources["Common/font.txt"] = "font";
        // Hero needs sheet and sheet needs font, so a dependency walk that stops at direct entries
        // finds one name where the test expects two.
        t.deps = R"({"UI/Hero.prefab": ["UI/sheet.txt"], "UI/sheet.txt": ["Common/font.txt"]})";
        install(t);
        start();
        boot->addComponent<resources::SceneMgr>();
        script::bindEngine(state, eng);
        script::Registry registry = state.registry();
        resources::registerScriptClasses(registry);
    }
    // Runs a chunk that must succeed; its first result as text.
    std::string run(const std::string& chunk) {
        auto r = state.doString(chunk, "test");
        // A chunk that returns nothing gives an empty string, so a result of ok also proves that
        // its last line was reached.
        return r.empty() ? std::string() : r[0].string();
    }
    // Destroyed before the inherited engine it is bound to, because derived members go before the
    // base class.
    script::State state;
};

TEST_F(ResourcesScript, NamesSettingsAndSwitches) {
    // The raw string ends at the first closing parenthesis followed by a double quote, so no Lua
    // line may contain that pair. The negated pcall passes only if assigning updateDir raises an
    // error.
    EXPECT_EQ(run(R"(
        local R, U = Tavrin.ResMgr, Tavrin.BaseUtil
        assert(R.updateDir == "update" and R.abFileDir == "data" and R.mainAbFileName == "mainbundles")
        assert(R.dataListFileName == "datalist.bytes" and R.resDir == "FBXs")
        assert(R.luaSrcPath == R.luaRootPath and R.toLuaPath == R.luaRootPath .. "Runtime/")
        assert(not pcall(function() R.updateDir = "elsewhere" end), "read-only")
        R.useLuaCode = false
        assert(R.useLuaCode == false)
        R.useLuaCode = true
        assert(R.Instance ~= nil and R.Instance == R.gInstance)
        assert(U.WriteableDir:sub(-1) == "/" and U.ResUpdateDataPath == U.ResUpdatePath .. "data/")
        assert(U.md5("abc") == "900150983cd24fb0d6963f7d28e17f72")
        assert(U.LuaAbName("lua_src", "UpdateEnter.lua") == "4e6d43e1c820feecca144ed22b849d1c")
        assert(U.ToAbResName("a/b/c.lua") == "c.lua.bytes")
        assert(U.MyEndsWith("Hero", ".lua") == "Hero.lua" and U.MyEndsWith("Hero", nil) == "Hero")
        assert(U.New() ~= nil)
        return "ok")"),
              "ok");
}

TEST_F(ResourcesScript, FilesAndErrorsReachTheScript) {
    // Lua, not C++, turns \0 into a zero byte here, so a\0b is three bytes; size 3 and equal
    // digests show that nothing is cut at the zero. A missing file is empty text to ReadFile but
    // an error to md5file.
    EXPECT_EQ(run(R"(
        local U = Tavrin.BaseUtil
        assert(U.ReadFile("never") == "")
        U.WriteFile("_v_base", "01.01.01")
        assert(U.ReadFile("_v_base") == "01.01.01")
        local ok, err = pcall(U.WriteFile, "../escape", "x")
        assert(not ok and tostring(err):find("refused name", 1, true), tostring(err))
        ok, err = pcall(U.SaveFileToUpdateDir, "a/b", "data", "bytes")
        assert(not ok)
        U.SaveFileToUpdateDir("blob", "data", "a\0b")
        assert(U.FileSize(U.ResUpdateDataPath .. "blob") == 3)
        assert(U.md5file(U.ResUpdateDataPath .. "blob") == U.md5("a\0b"))
        assert(not pcall(U.md5file, "/no/such/file"))
        return "ok")"),
              "ok");
}

TEST_F(ResourcesScript, CallFuncHelpers) {
    // Counting with select tells no result at all from a single nil. Arguments 2 and 3 must come
    // back as 5 and 6.
    EXPECT_EQ(run(R"(
        local U = Tavrin.BaseUtil
        assert(select('#', U.CallFunc(nil)) == 0)
        local s, p = U.CallFunc(function(a, b) return a + b, a * b end, 2, 3)
        assert(s == 5 and p == 6)
        local n = 0
        local f = function() n = n + 1 end
        U.CallFunc2(f) U.CallFunc2(f)
        assert(n == 2)
        assert(not pcall(U.CallFunc, function() error("inner") end))
        return "ok")"),
              "ok");
}

TEST_F(ResourcesScript, LoadsFromScripts) {
    // Names read by later chunks must stay global, since locals end with their chunk. The expected
    // deps[1] is font, the deepest dependency, not sheet.
    run(R"(
        local R, U = Tavrin.ResMgr, Tavrin.BaseUtil
        assert(R.LoadPrefab("Lone.txt") ~= nil)
        assert(R.LoadPrefab("No/Such.txt", false) == nil)
        local deps = R.GetAllDeps({U.ToAbFileName("UI/Hero.prefab")})
        assert(#deps == 2 and deps[1] == U.ToAbFileName("Common/font.txt"))
        R.AddLevel2Names({"Lone.txt"})
        calls = {}
        R.LoadAnyAsync("UI/Hero.prefab", function(asset, path) calls[#calls + 1] = path end)
        R.LoadAnyAsync("UI/Hero.prefab", function(asset, path) calls[#calls + 1] = tostring(asset == nil) end, 0, false, false)
        R.LoadSceneResAsync("Empty", function(code, name) sceneCode, sceneName = code, name end)
        md5 = nil
        R.GetResMd5Info(function(p, list) if list then md5 = list end end)
    )");
    // Nothing is pumped before this check, so the scene callback must have run by the time the
    // chunk above returned.
    EXPECT_EQ(run("return tostring(sceneCode) .. ' ' .. sceneName"), "1 Empty");
    runUntil([&] { return run("return tostring(#calls)") == "2"; });
    EXPECT_EQ(run("return calls[1] .. ' ' .. calls[2]"), "UI/Hero.prefab true");
    // Taking the length of nil raises an error in Lua, so 0 means an empty list was delivered.
    EXPECT_EQ(run("return tostring(#md5)"), "0");
    EXPECT_EQ(run("return Tavrin.SceneMgr.GetCurScene()"), eng.scenes().activeScene().name());
    EXPECT_EQ(run("return tostring(Tavrin.ResMgr.IsExistsUpdate('x'))"), "false");
    // A script callback that fails is reported; the next request is still served.
    run(R"(
        done = false
        Tavrin.ResMgr.LoadAnyAsync("Lone.txt", function() error("callback fails") end)
        Tavrin.ResMgr.LoadAnyAsync("Lone.txt", function() done = true end)
    )");
    runUntil([&] { return run("return tostring(done)") == "true"; });
    EXPECT_EQ(run("return tostring(done)"), "true");
}

}  // namespace
