// Game manager: application-table events, start-up switches, identities and language names.
#include <gtest/gtest.h>

#include "BootFixture.h"
#include "boot/GameMgr.h"
#include "boot/LuaMgr.h"
#include "platform/engine/SceneObject.h"

namespace boot_test {
namespace {

using boot::GameMgr;
using boot::LuaMgr;

// Puts the game manager and the script host on one object and runs a frame, so each test starts
// with both components started. The engine owns the components; the two pointers hold only while
// "Main" exists.
struct Managers : BootFixture {
    explicit Managers(engine::Platform p = engine::Platform::LinuxEditor) : BootFixture(p) {
        auto& object = engine.createObject("Main");
        game = &object.addComponent<GameMgr>();
        host = &object.addComponent<LuaMgr>();
        engine.runFrames(1);  // application events go to started components
    }
    // Runs a chunk through the host and returns its first result as text, or an empty string when
    // it returns nothing. Numbers therefore compare as strings, as in "0" for #calls.
    std::string lua(const std::string& chunk) {
        auto r = host->DoStr(chunk);
        return r.empty() ? "" : r.front().string();
    }
    GameMgr* game;
    LuaMgr* host;
};

TEST(GameMgr, ApplicationEventsReachOnlyTheTableSetAndMissingHandlersAreLogged) {
    Managers m;
    ASSERT_TRUE(m.host->startError().empty()) << m.host->startError();
    // A global, because each later chunk and the handlers need to reach the same list; a local
    // would end with this chunk.
    m.lua("calls = {}");
    m.engine.setApplicationPause(true);
    m.engine.setApplicationFocus(false);
    EXPECT_EQ(m.lua("return #calls"), "0");
    const auto before = m.log->lines().size();

    // The handler writes down whether its first argument is the table itself, so the expected
    // "true true,true false" proves both the self argument and the focus value.
    m.lua(R"(app = {}
        function app.OnApplicationFocus(self, focused)
          calls[#calls + 1] = tostring(self == app) .. " " .. tostring(focused)
        end
        Tavrin.GameMgr.SetAppTable(app))");
    EXPECT_EQ(m.log->lines().size(), before);  // the early events left no message
    m.engine.setApplicationFocus(true);
    m.engine.setApplicationFocus(false);
    EXPECT_EQ(m.lua("return table.concat(calls, ',')"), "true true,true false");

    const std::string missing = "[E] 注册的Lua函数没有找到，名字=OnApplicationPause";
    m.engine.setApplicationPause(false);
    // Each pause event without a handler adds its own message: one after the first event, two
    // after the second.
    EXPECT_EQ(m.count(missing), 1);
    m.engine.setApplicationPause(true);
    EXPECT_EQ(m.count(missing), 2);

    // A later table replaces the first; an error in a handler is logged, not thrown.
    m.lua(
        R"(Tavrin.GameMgr.SetAppTable({OnApplicationPause = function() error("pause broke") end}))");
    m.engine.setApplicationPause(false);
    m.engine.setApplicationFocus(true);
    // The new table has no focus handler, so the list keeps its two entries. If the first table
    // were still in use, there would be three.
    EXPECT_EQ(m.lua("return #calls"), "2");
    bool reported = false;
    // Looks for part of a line, because Lua's error() puts the chunk position before the text.
    for (const auto& l : m.log->lines()) reported |= l.find("pause broke") != std::string::npos;
    EXPECT_TRUE(reported);
    // Only the last focus event may count here: the two before it had a handler, and the one
    // before any table was set must be silent.
    EXPECT_EQ(m.count("[E] 注册的Lua函数没有找到，名字=OnApplicationFocus"), 1);
}

TEST(GameMgr, SetInitArgsStoresAllFourSwitchesOrNone) {
    Managers m;
    // SetInitArgs takes a function that returns the table, not the table itself. The pcall turns a
    // raised error into the text "false", so a refused table does not fail the chunk.
    auto set = [&](const std::string& table) {
        return m.lua("local ok, e = pcall(Tavrin.GameMgr.SetInitArgs, function() return " + table +
                     " end) return tostring(ok)");
    };
    // The settings are static and outlast a call, so storing false in all three switches first
    // gives the refused tables below something visible to overwrite.
    EXPECT_EQ(set("{useEditorRes = false, useLuaCode = false, useUpdateRes = false, luaUrl = "
                  "'http://127.0.0.1:9/lua/'}"),
              "true");
    EXPECT_FALSE(resources::ResMgrSettings::useEditorRes);
    EXPECT_FALSE(resources::ResMgrSettings::useLuaCode);
    EXPECT_FALSE(resources::ResMgrSettings::useUpdateRes);
    EXPECT_EQ(boot::AbLuaMgrSettings::luaUrl, "http://127.0.0.1:9/lua/");

    // Present fields do not leak through when a later one is wrong.
    for (const char* bad : {"{useEditorRes = true, useLuaCode = true}",
                            "{useEditorRes = true, useLuaCode = true, useUpdateRes = 1}",
                            "{useEditorRes = true, useLuaCode = true, useUpdateRes = true, "
                            "luaUrl = {}}",
                            "nil"}) {
        SCOPED_TRACE(bad);
        // The four tables fail in turn on a missing switch, a number in place of a boolean, a
        // table in place of the address, and no table at all. The first three begin with true
        // values, so a half-done store would show as true.
        EXPECT_EQ(set(bad), "false");
        EXPECT_FALSE(resources::ResMgrSettings::useEditorRes);
        EXPECT_FALSE(resources::ResMgrSettings::useLuaCode);
        EXPECT_EQ(boot::AbLuaMgrSettings::luaUrl, "http://127.0.0.1:9/lua/");
    }

    // No luaUrl clears an earlier one.
    EXPECT_EQ(set("{useEditorRes = false, useLuaCode = true, useUpdateRes = true}"), "true");
    EXPECT_FALSE(resources::ResMgrSettings::useEditorRes);
    EXPECT_TRUE(resources::ResMgrSettings::useLuaCode);
    EXPECT_TRUE(resources::ResMgrSettings::useUpdateRes);
    // The address may be left out and then has no value, whereas a missing switch made the call
    // fail above.
    EXPECT_FALSE(boot::AbLuaMgrSettings::luaUrl.has_value());
}

// The code tells the platforms apart, but the Linux player and editor share -3. The version
// depends only on editor or player: the three editors give 99.99.99, the other identities
// 01.01.01.
TEST(GameMgr, PlatformCodeAndLocalVersionForEveryIdentity) {
    struct Case {
        engine::Platform platform;
        int code;
        const char* version;
    };
    const Case cases[] = {
        {engine::Platform::Android, 1, "01.01.01"},
        {engine::Platform::IPhone, 2, "01.01.01"},
        {engine::Platform::WindowsPlayer, 0, "01.01.01"},
        {engine::Platform::WindowsEditor, -1, "99.99.99"},
        {engine::Platform::MacEditor, -2, "99.99.99"},
        {engine::Platform::LinuxPlayer, -3, "01.01.01"},
        {engine::Platform::LinuxEditor, -3, "99.99.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::platformName(c.platform)));
        // The fixture lives for one pass of the loop, so its engine is gone before the next
        // identity is set up and before the check after the loop.
        BootFixture f(c.platform);
        f.engine.createObject("Main").addComponent<GameMgr>();
        EXPECT_EQ(GameMgr::GetCurPlatform(), c.code);
        EXPECT_EQ(GameMgr::GetLocalVersion(), c.version);
    }
    EXPECT_EQ(GameMgr::Instance(), nullptr);  // cleared when its engine went
}

// The instance is there as soon as the component is added, while the start message needs a first
// frame. destroyImmediate clears the instance and logs without another frame.
TEST(GameMgr, LifeIsLoggedAndTheInstanceCleared) {
    BootFixture f;
    auto& object = f.engine.createObject("Main");
    auto& game = object.addComponent<GameMgr>();
    EXPECT_EQ(GameMgr::Instance(), &game);
    f.engine.runFrames(1);
    EXPECT_EQ(f.count("[I] GameMgr。。。。。。。。。。。。。start"), 1);
    f.engine.destroyImmediate(object);
    EXPECT_EQ(GameMgr::Instance(), nullptr);
    EXPECT_EQ(f.count("[I] ~GameMgr was destroy"), 1);
}

// The region decides only between the Chinese names: CN is simplified, TW traditional, and a bare
// zh plain Chinese. Encoding and modifier suffixes do not stop a match, and an unlisted language
// gives "Unknown".
TEST(GameMgr, LanguageNamesFromLocales) {
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh", "Chinese"},
        {"en_US.UTF-8", "English"},
        {"pt_BR", "Portuguese"},
        {"sr_RS@latin", "SerboCroatian"},
        {"hu_HU.UTF-8", "Hungarian"},
        {"nb_NO", "Norwegian"},
        {"C", "Unknown"},
        {"", "Unknown"},
        {"xx_YY", "Unknown"},
    };
    for (const auto& [locale, name] : cases)
        EXPECT_EQ(boot::languageForLocale(locale), name) << locale;
}

}  // namespace
}  // namespace boot_test
