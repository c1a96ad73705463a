// The boot sequence on a real engine: process settings, crash reporter, tween defaults,
// manager order, the script host's creation and destruction, and the tools' start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>

#include "BootFixture.h"
#include "boot/GameMgr.h"
#include "boot/LuaCallUtil.h"
#include "boot/LuaMgr.h"
#include "boot/Main.h"
#include "platform/engine/SceneObject.h"
#include "platform/natives/CrashReporter.h"
#include "platform/script/Looper.h"
#include "platform/tween/TweenManager.h"

namespace boot_test {
namespace {

using boot::LuaMgr;
using boot::Main;

// Manager names of the components on `object`, in component order (matched against the
// mangled type name's last component, e.g. "6LuaMgrE").
std::vector<std::string> managerNames(const engine::SceneObject& object) {
    std::vector<std::string> names;
    for (engine::Component* c : object.components()) {
        const std::string type = typeid(*c).name();
        for (const char* name : Main::managerNames()) {
            // The length in front keeps longer names apart: LuaMgr gives "6LuaMgrE", while a class
            // XLuaMgr would end in "7XLuaMgrE" and not match. The E closes the name of a class
            // inside a namespace. Components that are not managers match nothing and are left out.
            const std::string tail = std::to_string(std::strlen(name)) + name + "E";
            // The size check comes first because the unsigned subtraction below would wrap for a
            // short type name.
            if (type.size() >= tail.size() &&
                type.compare(type.size() - tail.size(), tail.size(), tail) == 0)
                names.push_back(name);
        }
    }
    return names;
}

std::vector<std::string> presentManagers() {
    // Turned into strings so that the list compares by content and not by pointer.
    const std::vector<const char*> names = Main::managerNames();
    return {names.begin(), names.end()};
}

// An engine with a Main component that is ready to boot but has not: the boot happens in the first
// frame, so a test can still change tween settings, add UpdateEnter.lua or leave out the UI Root.
// The reporter records its calls, which makes their order testable.
struct Booted : BootFixture {
    explicit Booted(bool withUiRoot = true) {
        if (withUiRoot) engine.createObject("UI Root");
        object = &engine.createObject("Main");
        main = &object->addComponent<Main>();
        main->services.crashReporter = &reporter;
        main->services.crashReporterAppId = "0123abcdef";
    }
    natives::RecordingCrashReporter reporter;
    tween::TweenManager& tweens = tween::TweenManager::install(engine);
    engine::SceneObject* object;
    Main* main;
};

TEST(BootSequence, PreparesTheProcessAddsManagersInOrderAndRunsTheUpdateEntry) {
    Booted b;
    // Set to something other than the expected Linear, so the check below proves that the boot
    // writes the defaults.
    b.tweens.settings().defaultEase = tween::Ease::OutQuad;
    // Stores the frame rate at the moment FirstInit runs; reading 30 back later shows that the
    // process was prepared before the entry was called.
    b.script("UpdateEnter.lua", R"(
order = {}
return { FirstInit = function() started = Clock.targetFrameRate end })");
    b.engine.runFrames(1);
    ASSERT_TRUE(b.main->booted()) << b.main->bootError();
    EXPECT_EQ(b.engine.clock().targetFrameRate(), 30);
    EXPECT_TRUE(b.object->survivesSceneChanges());
    EXPECT_TRUE(b.engine.findObject("UI Root")->survivesSceneChanges());
    // The order counts: level, quit behaviour and log callback are set before init, and the
    // exception handler is turned on after it.
    EXPECT_EQ(
        b.reporter.calls(),
        (std::vector<std::string>{"autoReportLevel Exception", "quitOnException false",
                                  "logCallback none", "init 0123abcdef", "exceptionHandler on"}));
    const tween::Settings& s = b.tweens.settings();
    EXPECT_TRUE(s.safeMode);
    EXPECT_FALSE(s.editorReport);
    EXPECT_EQ(s.logBehaviour, tween::LogBehaviour::ErrorsOnly);
    EXPECT_TRUE(s.drawGizmos);
    EXPECT_FALSE(s.defaultRecyclable);
    EXPECT_EQ(s.defaultAutoPlay, tween::AutoPlay::None);
    EXPECT_EQ(s.defaultUpdateType, tween::UpdateType::Normal);
    EXPECT_FALSE(s.defaultTimeScaleIndependent);
    EXPECT_EQ(s.defaultEase, tween::Ease::Linear);
    EXPECT_FLOAT_EQ(s.defaultEaseOvershootOrAmplitude, 1.70158f);
    EXPECT_EQ(s.defaultEasePeriod, 0);
    EXPECT_TRUE(s.defaultAutoKill);
    EXPECT_EQ(s.defaultLoopType, tween::LoopType::Restart);
    EXPECT_EQ(managerNames(*b.object), presentManagers());
    EXPECT_EQ(b.main->bootError(), "");
    EXPECT_EQ(LuaMgr::Instance()->DoStr("return started")[0].number(), 30);
    EXPECT_NE(b.object->getComponent<script::Looper>(), nullptr);
    const auto lines = b.log->lines();
    // Gives the index of the first such line, or the number of lines if it is absent.
    auto at = [&](const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) - lines.begin();
    };
    EXPECT_LT(at("[I] InitFaultlineSDK"),
              at("[I] -----------------------------游戏启动-----------------------------"));
    // Needed besides the check above, which would also pass if the start line were missing, since
    // its index would then be past the end.
    EXPECT_LT(at("[I] -----------------------------游戏启动-----------------------------"),
              static_cast<long>(lines.size()));
    EXPECT_EQ(b.count("[E] 主场景中的UI Root不存在"), 0);
}

TEST(BootSequence, MissingUiRootIsLoggedAndAMissingEntryStopsTheBoot) {
    Booted b(false);
    // No UpdateEnter.lua was written, so the boot gets as far as the script entry and stops there.
    // The missing UI Root is just logged: the boot error names the script, not the object.
    b.engine.runFrames(1);
    EXPECT_EQ(b.count("[E] 主场景中的UI Root不存在"), 1);
    EXPECT_FALSE(b.main->booted());
    EXPECT_NE(b.main->bootError().find("cannot open UpdateEnter.lua"), std::string::npos)
        << b.main->bootError();
    // The managers stay.
    EXPECT_EQ(managerNames(*b.object), presentManagers());
    EXPECT_NE(boot::GameMgr::Instance(), nullptr);
}

TEST(BootSequence, ScriptHostOpensItsLibrariesAndGoesWithItsObject) {
    BootFixture f;
    auto& object = f.engine.createObject("Host");
    auto& host = object.addComponent<LuaMgr>();
    // No frame has run: adding the component is enough to start the host.
    ASSERT_TRUE(host.startError().empty()) << host.startError();
    EXPECT_EQ(LuaMgr::Instance(), &host);
    // Collects the loaded libraries in list order. The check looks for the last three as one run
    // of text, so they must all be loaded, while the first three may be present or not.
    std::string loaded = host.DoStr(R"(
local names = {}
for _, n in ipairs({"pb", "sproto.core", "protobuf.c", "lpeg", "bit", "socket.core"}) do
  if package.loaded[n] then names[#names + 1] = n end
end
return table.concat(names, " "))")[0]
                             .string();
    EXPECT_NE(loaded.find("lpeg bit socket.core"), std::string::npos) << loaded;
    EXPECT_EQ(host.GetState().L(), host.lua->L());
    host.LuaGC();
    // The instance goes with the object, and a static call made afterwards returns nullopt.
    f.engine.destroyImmediate(object);
    EXPECT_EQ(LuaMgr::Instance(), nullptr);
    EXPECT_EQ(LuaMgr::CallMethod("A", "b", {}), std::nullopt);
}

TEST(BootSequence, ToolStartUpBuildsTheHostFirstAndRunsTheTestEntry) {
    BootFixture f;
    // The counter ran shows whether later calls through LuaCallUtil run the entry again.
    f.script("App/Logic/Test/TestMain.lua", R"(
TestMain = { Main = function() ran = (ran or 0) + 1 end }
function Twice(x) return x * 2 end)");
    // There is no host yet, so this call builds it, runs TestMain.Main and then calls Twice. The
    // start-up entry, this call, the DoString and the Nope.Nothing call below make up the four
    // missing-root lines counted at the end.
    auto results = boot::LuaCallUtil::CallFunc(f.engine, "Twice", {script::Value(21)});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].number(), 42);
    engine::SceneObject* luaMain = f.engine.findObject("LuaMain");
    ASSERT_NE(luaMain, nullptr);
    EXPECT_TRUE(luaMain->survivesSceneChanges());
    ASSERT_GE(luaMain->components().size(), 2u);
    // The host must be the first component because those added after it may already need scripts.
    EXPECT_NE(dynamic_cast<LuaMgr*>(luaMain->components()[0]), nullptr);
    EXPECT_NE(dynamic_cast<boot::GameMgr*>(luaMain->components()[2]), nullptr);  // after the looper
    EXPECT_EQ(boot::LuaCallUtil::DoString(f.engine, "return ran")[0].number(), 1);
    // An unknown function gives an empty result and one log line, not an error to the caller.
    EXPECT_TRUE(boot::LuaCallUtil::CallFunc(f.engine, "Nope.Nothing").empty());
    EXPECT_EQ(f.count("[E] 函数找不到 Nope.Nothing"), 1);
    // Once per Ensure (the test entry's call goes through CallFunc too); there is no UI Root.
    EXPECT_EQ(f.count("[E] 主场景中的UI Root不存在"), 4);
    EXPECT_EQ(boot::LuaCallUtil::GetLuaManager(), LuaMgr::Instance());
}

}  // namespace
}  // namespace boot_test
