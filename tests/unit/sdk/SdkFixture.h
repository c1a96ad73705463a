// An engine with a Lua state that sees the engine and SDK bridge classes, the log captured,
// and a temporary writable directory.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/engine/AppInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/State.h"
#include "platform/script/Value.h"
#include "resources/BaseUtil.h"
#include "sdk/SdkScript.h"

namespace sdk::test {

// Builds the surroundings shared by the bridge tests: directories, engine, captured log and Lua
// state, in that order. Derived fixtures call this SetUp before their own, then create components
// in Lua and pass `record` as the event function. `record` appends to the Lua table `events`, and
// events() reads it back as one text. Data beyond the first value shows up only as "|+", so
// record("a", 1, 2) leaves "a|1|+".
class SdkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs in parallel processes out of each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("tavrin-sdk-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended early may have left files behind under the same name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        eng.app().setPersistentDataDir(dir.string());
        eng.app().setDataDir(dir.string());
        eng.app().setTemporaryCacheDir((dir / "cache").string());
        resources::BaseUtil::Attach(eng.app());
        // With the other sinks removed, log lines go to the capture sink that tests read through
        // `logs`.
        eng.log().clearSinks();
        logs = eng.log().capture();
        script::bindEngine(lua, eng);
        auto reg = lua.registry();
        registerScriptClasses(reg);
        // Events land in `events` as "name|data" (or "name" for a lone name).
        lua.doString(R"(
            events = {}
            function record(name, ...)
                local n = select('#', ...)
                if n == 0 then events[#events + 1] = name
                else events[#events + 1] = name .. '|' .. tostring((...)) .. (n > 1 and '|+' or '') end
            end
        )");
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form reports a failed clean-up without throwing, so it can't fail a test
        // that passed.
        std::filesystem::remove_all(dir, ec);
    }

    std::string luaText(const std::string& expr) {
        // tostring is applied in Lua, so nil comes back as the text "nil" and numbers in Lua's own
        // format.
        auto r = lua.doString("return tostring(" + expr + ")");
        return r.empty() ? std::string() : r[0].string();
    }
    double luaNumber(const std::string& expr) {
        auto r = lua.doString("return " + expr);
        return r.empty() ? 0 : r[0].number();
    }
    // Every recorded event, joined by newlines.
    std::string events() { return luaText("table.concat(events, '\\n')"); }
    // Runs frames until the Lua expression is true; false after the limit.
    bool framesUntil(const std::string& luaCondition,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (true) {
            // The condition is tested before the first frame, so one that already holds runs no
            // frame. It is also tested once more after the last frame, before the time limit can
            // give false.
            auto r = lua.doString("return " + luaCondition);
            if (!r.empty() && r[0].boolean()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            eng.runFrame();
            // The pause gives other threads time to queue their work between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::filesystem::path dir;
    // Declared before `lua`, so the Lua state is destroyed first, while the engine it is bound to
    // still exists.
    engine::Engine eng;
    std::shared_ptr<engine::CaptureLogSink> logs;
    script::State lua;
};

}  // namespace sdk::test
