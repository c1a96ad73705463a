// Live script reload: the check loop against real files and the real script host, with the
// kernel's file events and with the plain time check; the search for watched scripts; presses
// raised as key and mouse callbacks.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "BootFixture.h"
#include "boot/KeyPress.h"
#include "boot/LuaMgr.h"
#include "boot/ODebugHook.h"
#include "platform/engine/KeyCode.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/ScriptedInputDriver.h"

namespace boot_test {
namespace {

using boot::KeyPress;
using boot::LuaMgr;
using boot::ODebugHook;

constexpr const char* kHook = R"(
lists = (lists or 0) + 1
calls = calls or {}
function ODEBUG_RELOAD_LUA_LIST() listed = (listed or 0) + 1 return {"alpha", "Beta"} end
function ODEBUG_RELOAD_LUA_CALL(...) calls[#calls + 1] = table.concat({...}, ",") end
)";

struct Reload : BootFixture {
    explicit Reload(bool fileEvents = true) {
        engine.clock().setMode(engine::ClockMode::FixedStep);
        engine.clock().setTargetFrameRate(10);
        script("Alpha.lua", "-- watched");
        script("sub/BETA.lua", "-- watched");
        script("sub/deep/alpha.lua", "-- a deeper namesake");
        script("beta.txt", "-- another extension");
        auto& object = engine.createObject("Main");
        host = &object.addComponent<LuaMgr>();
        hook = &engine.createObject("DevHooks").addComponent<ODebugHook>();
        hook->useFileEvents = fileEvents;
    }
    std::string lua(const std::string& chunk) {
        auto r = host->DoStr(chunk);
        return r.empty() ? "" : r.front().string();
    }
    std::string calls() { return lua("return table.concat(calls or {}, ' | ')"); }
    // Rewrites a script so that its time surely changes.
    void edit(const std::string& name, const std::string& text = "-- edited") {
        script(name, text);
        auto p = root / "data/CodeScript/Lua" / name;
        std::filesystem::last_write_time(
            p, std::filesystem::last_write_time(p) + std::chrono::seconds(2));
    }
    void seconds(double s) { engine.runFrames(static_cast<std::int64_t>(s * 10 + 0.5)); }
    LuaMgr* host;
    ODebugHook* hook;
};

class ReloadModes : public ::testing::TestWithParam<bool> {};

TEST_P(ReloadModes, HookRunsAfterASecondAndEveryEditIsReportedOnce) {
    Reload r(GetParam());
    r.script("Quillo/Common/ODebugHook.lua", kHook);
    EXPECT_EQ(ODebugHook::Instance(), r.hook);
    r.seconds(0.9);
    EXPECT_EQ(r.calls(), "");
    r.seconds(0.2);
    // Any case matches; the shallower of two namesakes wins; other extensions do not count.
    EXPECT_EQ(r.lua("return listed"), "1");
    EXPECT_EQ(r.calls(), "Alpha.lua,sub/BETA.lua");
    r.seconds(1);  // stamped with the time of the reload: all reported once more
    EXPECT_EQ(r.calls(), "Alpha.lua,sub/BETA.lua | Alpha.lua,sub/BETA.lua");
    r.seconds(2);
    EXPECT_EQ(r.calls(), "Alpha.lua,sub/BETA.lua | Alpha.lua,sub/BETA.lua");
    r.edit("sub/BETA.lua");
    r.edit("sub/deep/alpha.lua");  // not watched
    r.seconds(1);
    EXPECT_EQ(r.calls(), "Alpha.lua,sub/BETA.lua | Alpha.lua,sub/BETA.lua | sub/BETA.lua");
    // A watched file that goes away is never reported.
    std::filesystem::remove(r.root / "data/CodeScript/Lua/Alpha.lua");
    r.seconds(2);
    EXPECT_EQ(r.lua("return #calls"), "3");
    EXPECT_EQ(r.lua("return listed"), "1");
    // A second start of the check loop does not make a second loop.
    r.hook->DoCheckHook();
    r.hook->DoCheckHook();
    r.edit("sub/BETA.lua");
    r.seconds(2.1);
    EXPECT_EQ(r.lua("return #calls"), "4");
    EXPECT_EQ(r.lua("return calls[4]"), "sub/BETA.lua");
}

INSTANTIATE_TEST_SUITE_P(FileEventsAndTimes, ReloadModes, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "FileEvents" : "Times"; });

TEST(ODebugHook, HookScriptErrorsAreLoggedAndTheLoopGoesOn) {
    Reload r;
    r.script("Quillo/Common/ODebugHook.lua", "error('hook broke')");
    r.seconds(1.1);
    EXPECT_EQ(r.lua("return tostring(listed)"), "nil");
    bool logged = false;
    for (const auto& l : r.log->lines())
        logged |= l.rfind("[E] ODebugHook: Quillo/Common/ODebugHook.lua: ", 0) == 0 &&
                  l.find("hook broke") != std::string::npos;
    EXPECT_TRUE(logged);
    // Runs, but names no list: logged, still checking.
    r.edit("Quillo/Common/ODebugHook.lua", "ran = true");
    r.seconds(1);
    EXPECT_EQ(r.lua("return tostring(ran)"), "true");
    EXPECT_EQ(r.count("[E] ODebugHook: Quillo/Common/ODebugHook.lua: ODEBUG_RELOAD_LUA_LIST is "
                      "not defined"),
              1);
    EXPECT_TRUE(r.hook->checking());
    // Mended: the next edit is picked up.
    r.edit("Quillo/Common/ODebugHook.lua", kHook);
    r.seconds(1);
    EXPECT_EQ(r.calls(), "Alpha.lua,sub/BETA.lua");
    // An error of the reload function is logged; the loop goes on.
    r.lua("function ODEBUG_RELOAD_LUA_CALL() error('reload broke') end");
    r.seconds(1);
    bool reported = false;
    for (const auto& l : r.log->lines())
        reported |= l.find("ODEBUG_RELOAD_LUA_CALL") != std::string::npos &&
                    l.find("reload broke") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_TRUE(r.hook->checking());
}

TEST(ODebugHook, SearchIsDepthFirstAndStopsWhenEveryNameIsFound) {
    Reload r;
    r.script("one/two.lua", "");
    r.script("one/inner/three.lua", "");
    r.script(".svn/three.lua", "");
    std::vector<std::string> found;
    const std::string root = (r.root / "data/CodeScript/Lua/").string();
    EXPECT_EQ(r.hook->FindFileByTarget(found, root, {"THREE", "alpha", "two"}, ".LUA"), 0);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], "Alpha.lua");  // files of the root before its subdirectories
    EXPECT_EQ(std::count(found.begin(), found.end(), "one/inner/three.lua"), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), "one/two.lua"), 1);
    found.clear();
    EXPECT_EQ(r.hook->FindFileByTarget(found, root + "missing/", {"x"}, ".lua"), -1);
    EXPECT_TRUE(found.empty());
}

TEST(KeyPress, PressesReachTheCallbacksWithButtonAndKeyCode) {
    BootFixture f;
    f.engine.clock().setMode(engine::ClockMode::FixedStep);
    auto driver = std::make_shared<engine::ScriptedInputDriver>();
    f.engine.input().setDriver(driver);
    f.engine.createObject("DevHooks").addComponent<KeyPress>();
    std::vector<int> mouse, keys;
    const int m = KeyPress::On_MouseDown.add([&](int b) { mouse.push_back(b); });
    const int k = KeyPress::On_KeyDown.add([&](int c) { keys.push_back(c); });
    driver->keyPress(2, engine::KeyCode::A);
    driver->click(4, {10, 10}, 1);
    driver->keyPress(6, engine::KeyCode::Return);
    f.engine.runFrames(5);
    EXPECT_EQ(keys, std::vector<int>{static_cast<int>(engine::KeyCode::A)});
    EXPECT_EQ(mouse, std::vector<int>{1});  // the release frame has no press: no call
    EXPECT_TRUE(KeyPress::On_KeyDown.remove(k));
    EXPECT_FALSE(KeyPress::On_KeyDown.remove(k));
    f.engine.runFrames(3);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_TRUE(KeyPress::On_MouseDown.remove(m));
}

}  // namespace
}  // namespace boot_test
