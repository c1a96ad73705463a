// The hostile call loop on the booted client: every class, function and variable registered in
// the live state, called for about a minute with wrong selves and hostile values (see
// call_loop.lua). Run under the address and undefined-behaviour sanitizers in CI; a crash or a
// sanitizer report is the failure, with the call in flight printed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRIN_HAS_SANITIZER_HOOKS 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define TAVRIN_HAS_SANITIZER_HOOKS 1
#endif
#ifdef TAVRIN_HAS_SANITIZER_HOOKS
#include <sanitizer/common_interface_defs.h>
#endif

#include "boot/AbLuaMgrSettings.h"
#include "boot/BootLinks.h"
#include "boot/LuaMgr.h"
#include "boot/Main.h"
#include "platform/engine/AppInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/natives/CrashReporter.h"
#include "platform/script/State.h"
#include "platform/tween/TweenManager.h"
#include "resources/ResMgrSettings.h"

namespace {

// The call in flight, kept in static storage so a crash handler can print it.
char gCurrent[256] = "boot";

void printCurrent() {
    std::fprintf(stderr, "\ncall loop: the call in flight was %s\n", gCurrent);
}
extern "C" void onFatalSignal(int sig) {
    printCurrent();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

int note(lua_State* L) {
    std::size_t n = 0;
    const char* s = lua_tolstring(L, 1, &n);
    if (!s) return 0;
    n = std::min(n, sizeof gCurrent - 1);
    std::memcpy(gCurrent, s, n);
    gCurrent[n] = '\0';
    return 0;
}

// catalog(): {path, table, getters, setters, meta, library} of every registered class and
// library, straight from the state's class runtimes, so classes added later are covered.
int catalog(lua_State* L) {
    script::StateCore* core = script::StateCore::of(L);
    lua_newtable(L);
    int n = 0;
    auto add = [&](const script::ClassRuntime* rt, bool library) {
        if (!rt || rt->tableRef == script::kNoRef) return;
        lua_newtable(L);
        lua_pushlstring(L, rt->path.data(), rt->path.size());
        lua_setfield(L, -2, "path");
        lua_rawgeti(L, LUA_REGISTRYINDEX, rt->tableRef);
        lua_setfield(L, -2, "table");
        if (rt->gettersRef != script::kNoRef) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, rt->gettersRef);
            lua_setfield(L, -2, "getters");
        }
        if (rt->settersRef != script::kNoRef) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, rt->settersRef);
            lua_setfield(L, -2, "setters");
        }
        if (rt->metatableRef != script::kNoRef) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, rt->metatableRef);
            lua_setfield(L, -2, "meta");
        }
        lua_pushboolean(L, library);
        lua_setfield(L, -2, "library");
        lua_rawseti(L, -2, ++n);
    };
    for (const script::ClassRuntime* rt : core->classes) add(rt, false);
    for (const auto& rt : core->libraries) add(rt.get(), true);
    return 1;
}

double envNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtod(v, nullptr) : fallback;
}

class CallLoop : public ::testing::Test {
protected:
    CallLoop() {
        std::random_device rd;
        root =
            std::filesystem::temp_directory_path() / ("tavrin-call-loop-" + std::to_string(rd()));
        std::filesystem::create_directories(root / "data/CodeScript/Lua");
        std::filesystem::copy(std::filesystem::path(TAVRIN_SOURCE_DIR) / "lua",
                              root / "data/CodeScript/Lua/Runtime",
                              std::filesystem::copy_options::recursive);
        std::ofstream(root / "data/CodeScript/Lua/UpdateEnter.lua")
            << "return { FirstInit = function() end }\n";
        engine.log().clearSinks();
        engine.log().setEnabled(false);
        engine::AppInfo& app = engine.app();
        app.setPlatform(engine::Platform::LinuxEditor);
        app.setDataDir((root / "data").string());
        app.setStreamingAssetsDir((root / "data/StreamingAssets").string());
        app.setPersistentDataDir((root / "persistent").string());
        app.setTemporaryCacheDir((root / "cache").string());
        resources::ResMgrSettings::FillEngineSettings(app);
        resources::ResMgrSettings::useEditorRes = true;
        resources::ResMgrSettings::useLuaCode = true;
        resources::ResMgrSettings::useUpdateRes = true;
        boot::AbLuaMgrSettings::luaUrl.reset();
        tween::TweenManager::install(engine);
        engine.createObject("UI Root");
        mainObject = &engine.createObject("Main");
        mainRef = engine::Ref<engine::SceneObject>(mainObject);
        auto& main = mainObject->addComponent<boot::Main>();
        main.services.crashReporter = &reporter;
        main.services.links = &links;
        engine.runFrame();
        booted = main.booted();
        bootError = main.bootError();
        for (engine::SceneObject* o : allRoots()) keep.insert(o);
    }
    ~CallLoop() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    std::vector<engine::SceneObject*> allRoots() {
        std::vector<engine::SceneObject*> out;
        auto& scenes = engine.scenes();
        for (std::size_t i = 0; i < scenes.sceneCount(); ++i)
            for (auto* o : scenes.sceneAt(i).rootObjects()) out.push_back(o);
        for (auto* o : scenes.persistentScene().rootObjects()) out.push_back(o);
        return out;
    }

    // Undoes what a pass may have done to the scene: the boot object back at the root and
    // active, every object the scripts made destroyed.
    void tidy() {
        if (engine::SceneObject* m = mainRef.get()) {
            m->setName("Main");
            m->transform().setParent(nullptr);
            m->setActive(true);
        }
        for (engine::SceneObject* o : allRoots())
            if (!keep.count(o)) engine.destroyImmediate(*o);
    }

    std::filesystem::path root;
    boot::BootLinks links;  // outlives every manager the engine holds
    engine::Engine engine;
    natives::RecordingCrashReporter reporter;
    engine::SceneObject* mainObject = nullptr;
    engine::Ref<engine::SceneObject> mainRef;
    bool booted = false;
    std::string bootError;
    std::set<engine::SceneObject*> keep;
};

TEST_F(CallLoop, EveryRegisteredFunctionAndVariableSurvivesHostileCalls) {
    ASSERT_TRUE(booted) << bootError;
    std::signal(SIGSEGV, onFatalSignal);
    std::signal(SIGBUS, onFatalSignal);
    std::signal(SIGFPE, onFatalSignal);
    std::signal(SIGABRT, onFatalSignal);
#ifdef TAVRIN_HAS_SANITIZER_HOOKS
    __sanitizer_set_death_callback(&printCurrent);
#endif
    boot::LuaMgr* host = boot::LuaMgr::Instance();
    ASSERT_NE(host, nullptr);
    script::State& state = host->GetState();
    lua_State* L = state.L();

    std::ifstream in(std::filesystem::path(TAVRIN_SOURCE_DIR) / "tests/callloop/call_loop.lua");
    std::stringstream text;
    text << in.rdbuf();
    const std::string chunk = text.str();
    ASSERT_FALSE(chunk.empty());
    ASSERT_EQ(luaL_loadbuffer(L, chunk.data(), chunk.size(), "@call_loop.lua"), 0)
        << lua_tostring(L, -1);
    lua_pushcfunction(L, &catalog);
    lua_pushcfunction(L, &note);
    ASSERT_EQ(lua_pcall(L, 2, 1, 0), 0) << lua_tostring(L, -1);
    const int loopRef = luaL_ref(L, LUA_REGISTRYINDEX);

    auto field = [&](const char* name) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, loopRef);
        lua_getfield(L, -1, name);
        lua_remove(L, -2);
    };
    field("functionCount");
    const int functions = static_cast<int>(lua_tonumber(L, -1));
    field("variableCount");
    const int variables = static_cast<int>(lua_tonumber(L, -1));
    field("classCount");
    const int classes = static_cast<int>(lua_tonumber(L, -1));
    lua_pop(L, 3);
    std::printf("call loop: %d classes and libraries, %d functions, %d variables\n", classes,
                functions, variables);
    // The registry really was walked: the core managers and the engine library are in it.
    EXPECT_GT(classes, 20);
    EXPECT_GT(functions, 200);
    EXPECT_GT(variables, 50);

    const double seconds = envNumber("TAVRIN_CALL_LOOP_SECONDS", TAVRIN_CALL_LOOP_SECONDS);
    const auto seed0 = static_cast<long>(envNumber("TAVRIN_CALL_LOOP_SEED", 1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long calls = 0;
    int passes = 0;
    do {
        const int top = lua_gettop(L);
        field("pass");
        lua_pushnumber(L, static_cast<lua_Number>(seed0 + passes));
        lua_pushnumber(L, 1);
        ASSERT_EQ(lua_pcall(L, 2, 1, 0), 0) << "the loop itself failed: " << lua_tostring(L, -1);
        calls = static_cast<long>(lua_tonumber(L, -1));
        lua_settop(L, top);
        ++passes;
        // Deferred callbacks, routines and queued events run; then the scene is tidied.
        std::snprintf(gCurrent, sizeof gCurrent, "frames after pass %d", passes);
        engine.runFrames(3);
        tidy();
        engine.runFrame();
        // Scripts still run and the host is whole.
        ASSERT_EQ(boot::LuaMgr::Instance(), host);
        ASSERT_EQ(mainRef.get(), mainObject);
        ASSERT_EQ(engine.findObject("Main"), mainObject);
        ASSERT_EQ(host->DoStr("return 40 + 2").at(0).number(), 42);
    } while (std::chrono::steady_clock::now() < deadline);
    std::printf("call loop: %d passes, %ld calls in %.0f s (seed %ld)\n", passes, calls, seconds,
                seed0);
    luaL_unref(L, LUA_REGISTRYINDEX, loopRef);
    // Every pass calls each function at least once; how many passes fit in the time depends on
    // what else the machine runs (a blocking request can wait out its time-out under load).
    EXPECT_GE(passes, 1);
    EXPECT_GT(calls, long(functions));
}

}  // namespace
