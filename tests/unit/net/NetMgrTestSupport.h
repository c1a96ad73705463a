// An engine with a network manager and a Lua state that sees the networking classes.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "net/NetMgr.h"
#include "net/NetScript.h"
#include "platform/engine/AppInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/State.h"
#include "platform/script/Value.h"
#include "resources/BaseUtil.h"

namespace net::test {

// Gives each test a running engine, a NetMgr component and a Lua state wired to both, with files
// kept in a temporary directory named after the process and the test. SetUp points the engine's
// paths there before attaching BaseUtil, then binds Lua and registers the networking classes.
// Tests then drive everything through Lua expressions, while framesUntil alternates checking a
// condition with running a frame.
class NetMgrFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("tavrin-net-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        eng.app().setPersistentDataDir(dir.string());
        eng.app().setDataDir(dir.string());
        eng.app().setTemporaryCacheDir(dir.string());
        resources::BaseUtil::Attach(eng.app());
        eng.log().clearSinks();
        // Capture starts after the other sinks are cleared; logged() searches what this sink
        // collects.
        logs = eng.log().capture();
        script::bindEngine(lua, eng);
        auto reg = lua.registry();
        registerScriptClasses(reg);
        mgr = &eng.createObject("Main").addComponent<NetMgr>();
    }
    void TearDown() override {
        // The time-out is set through the class, not through mgr, so a value changed by one test
        // would otherwise carry into the next.
        NetMgr::SetGetTextTimeOut(30);
        std::filesystem::remove_all(dir);
    }

    // Runs frames until the Lua expression is true; false after the limit.
    bool framesUntil(const std::string& luaCondition,
                     std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        // The condition is tested before the clock, so one that already holds returns true without
        // running a frame, even with a limit of zero.
        while (!luaBool(luaCondition)) {
            if (std::chrono::steady_clock::now() > end) return false;
            eng.runFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool luaBool(const std::string& expr) {
        auto r = lua.doString("return " + expr);
        return !r.empty() && r[0].boolean();
    }
    std::string luaText(const std::string& expr) {
        // The conversion happens inside Lua, so a nil expression gives the text "nil", not an
        // empty string.
        auto r = lua.doString("return tostring(" + expr + ")");
        return r.empty() ? std::string() : r[0].string();
    }
    double luaNumber(const std::string& expr) {
        auto r = lua.doString("return " + expr);
        return r.empty() ? 0 : r[0].number();
    }
    bool logged(const std::string& errorLine) { return logs->contains("[E] " + errorLine); }

    std::filesystem::path dir;
    engine::Engine eng;
    std::shared_ptr<engine::CaptureLogSink> logs;
    script::State lua;
    NetMgr* mgr = nullptr;
};

// The process's peak resident size so far: the flood and limit tests compare it before and after.
inline long peakRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux reports ru_maxrss in KiB, so 204800 becomes 200 MiB.
    return u.ru_maxrss / 1024;
}

}  // namespace net::test
