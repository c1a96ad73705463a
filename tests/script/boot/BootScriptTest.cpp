// Boot, game manager and script host as scripts see them, through the real tavrin-client in
// editor identities on a temporary data directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "ClientRun.h"
#include "boot/Main.h"

namespace boot_test {
namespace {

using ::testing::HasSubstr;

// Index of the first output line equal to `line`, or -1.
int lineIndex(const std::vector<std::string>& lines, const std::string& line) {
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

// The number after `prefix` on the first output line that starts with it.
double numberAfter(const ClientResult& r, const std::string& prefix) {
    // rfind with position 0 looks at the start of the line alone. strtod stops at the first
    // character that is no part of a number, so "false 0.033 false" after the prefix "false "
    // gives 0.033.
    for (const auto& l : r.outLines())
        if (l.rfind(prefix, 0) == 0) return std::strtod(l.c_str() + prefix.size(), nullptr);
    ADD_FAILURE() << "no line starting with '" << prefix << "' in:\n" << r.out;
    // No comparison with NAN holds, so the caller's own range check fails as well.
    return NAN;
}

// The script prints in two passes: first a "registered" line for each manager class it can reach,
// then a "manager" line for each such instance in the order of the components on Main. Both have
// to be there while the entry script is still loading, before FirstInit prints.
TEST(BootScript, ManagersExistInBootOrderBeforeTheUpdateEntryRunsAndFrameRateIs30) {
    ClientTree tree;
    tree.script("UpdateEnter.lua", R"(
local index = {}
for _, name in ipairs({"NetMgr", "GameMgr", "ResMgr", "LuaMgr", "SceneMgr"}) do
  local cls = Tavrin[name]
  if cls and cls.Instance then index[cls.Instance] = name print("registered " .. name) end
end
for _, c in ipairs(Engine.Find("Main"):GetComponents(Component)) do
  if index[c] then print("manager " .. index[c]) end
end
print("frameRate " .. Clock.targetFrameRate)
return { FirstInit = function() print("FirstInit") Engine.Quit(0) end }
)");
    ClientResult r = tree.run("linux-editor");
    ASSERT_EQ(r.status, 0) << r.err;
    // Scripts can name the managers whose classes are registered; the order of all of them
    // on the boot object is checked in the unit tests.
    std::vector<std::string> expected, managers;
    // The expected order comes from managerNames(), while the set of names comes from the script's
    // own output, so a class that is not registered does not fail the test. The script's name list
    // has to follow the same order for the "registered" lines to match.
    for (const char* name : boot::Main::managerNames()) {
        if (lineIndex(r.outLines(), std::string("registered ") + name) >= 0) {
            expected.push_back(std::string("registered ") + name);
            managers.push_back(std::string("manager ") + name);
        }
    }
    EXPECT_GE(managers.size(), 2u);  // GameMgr and LuaMgr at least
    // All "registered" lines come before the first "manager" line, as the script's two loops run
    // one after the other.
    expected.insert(expected.end(), managers.begin(), managers.end());
    expected.push_back("frameRate 30");
    expected.push_back("FirstInit");
    EXPECT_EQ(r.outLines(), expected);
    const auto err = r.errLines();
    const int banner =
        lineIndex(err, "[I] -----------------------------游戏启动-----------------------------");
    const int fault = lineIndex(err, "[I] InitFaultlineSDK");
    ASSERT_GE(banner, 0) << r.err;
    EXPECT_GE(fault, 0);
    // Both indexes are known to be found here, so this compares their order: the SDK line comes
    // before the start banner.
    EXPECT_LT(fault, banner);
    EXPECT_EQ(r.countErr("[E] 主场景中的UI Root不存在"), 0);
    bool timed = false;
    // The line ends in a measured time, so its beginning is all that can be compared.
    for (const auto& l : err) timed |= l.rfind("[I] Register lua type cost time: ", 0) == 0;
    EXPECT_TRUE(timed) << r.err;
}

// The returned table has a function under another name, so the boot fails after the script has
// already scheduled a callback 0.1 s ahead. The two runs differ in what becomes of that callback.
TEST(BootScript, UpdateEntryWithoutFirstInitStopsTheBootWithManagersAlive) {
    ClientTree tree;
    tree.script("UpdateEnter.lua", R"(
Tavrin.LuaMgr.Instance:LuaCxCoroutine(0.1, function()
  print("alive", Tavrin.GameMgr.Instance ~= nil, Tavrin.LuaMgr.Instance ~= nil)
end)
return { NotFirstInit = function() print("wrong") end }
)");
    // With a frame budget the managers live on and a pending callback still runs.
    ClientResult limited = tree.run("linux-editor", {"--frames", "10"});
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.outLines(), std::vector<std::string>{"alive\ttrue\ttrue"});
    EXPECT_THAT(limited.err, HasSubstr("FirstInit"));
    // Without one nothing else runs: the client stops at once with the error.
    ClientResult open = tree.run("linux-editor", {"--quiet"});
    EXPECT_EQ(open.status, 1);
    // Empty output shows that the pending callback did not run before the client stopped.
    EXPECT_EQ(open.out, "");
    EXPECT_THAT(open.err, HasSubstr("boot failed"));
    EXPECT_THAT(open.err, HasSubstr("FirstInit"));
}

TEST(BootScript, MissingOrFailingUpdateEntryIsAFatalBootError) {
    struct Case {
        const char* name;
        const char* script;  // nullptr: no UpdateEnter.lua at all
        const char* error;
    };
    // The cases follow the entry script through its stages: opening the file, checking what it
    // returned, running it, and calling FirstInit.
    const Case cases[] = {
        {"missing", nullptr, "cannot open UpdateEnter.lua"},
        {"not a table", "return 42", "did not return a table"},
        {"raises", "error('broken entry')", "broken entry"},
        {"FirstInit raises", "return {FirstInit = function() error('init failed') end}",
         "init failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case keeps an earlier case's script from standing in for the missing
        // one.
        ClientTree tree;
        if (c.script) tree.script("UpdateEnter.lua", c.script);
        ClientResult r = tree.run("linux-editor");
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr(c.error));
    }
}

TEST(BootScript, PlatformCodeAndLocalVersionPerEditorIdentity) {
    struct Case {
        const char* platform;
        const char* line;
    };
    const Case cases[] = {
        {"linux-editor", "-3 99.99.99"},
        {"windows-editor", "-1 99.99.99"},
        {"mac-editor", "-2 99.99.99"},
    };
    // One tree and one script serve all three identities, so a difference in the output can come
    // from the platform argument alone.
    ClientTree tree;
    tree.script("UpdateEnter.lua", R"(
print(Tavrin.GameMgr.GetCurPlatform() .. " " .. Tavrin.GameMgr.GetLocalVersion())
return { FirstInit = function() Engine.Quit(0) end }
)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        ClientResult r = tree.run(c.platform);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.outLines(), std::vector<std::string>{c.line});
    }
}

// Device identities read the scripts from the package's script bundles.
TEST(BootScript, PlatformCodeAndBaseVersionPerPackagedIdentity) {
    struct Case {
        const char* platform;
        const char* line;
    };
    // An Android package is the application archive itself, which the package tool does not
    // write; its code is checked in the unit tests.
    const Case cases[] = {
        {"iphone", "2 01.01.01"},
        {"linux-player", "-3 01.01.01"},
        {"windows-player", "0 01.01.01"},
    };
    ClientTree tree;
    // This script goes to a source folder and not to the script folder; it reaches the client by
    // being packed into the data directory together with the runtime Lua files.
    tree.file(tree.root() / "src/lua/UpdateEnter.lua", R"(
print(Tavrin.GameMgr.GetCurPlatform() .. " " .. Tavrin.GameMgr.GetLocalVersion())
return { FirstInit = function() Engine.Quit(0) end }
)");
    ClientResult pack = runProgram(
        TAVRIN_PACK_BINARY,
        {(tree.root() / "src").string(), "--out", tree.dataDir().string(), "--runtime-lua",
         (std::filesystem::path(TAVRIN_SOURCE_DIR) / "lua").string(), "--quiet"},
        tree.root());
    ASSERT_EQ(pack.status, 0) << pack.err;
    // With the script folder gone, a run that succeeds must have read its scripts from what the
    // pack tool wrote.
    std::filesystem::remove_all(tree.scriptDir());  // nothing loose left to read
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        ClientResult r = tree.run(c.platform);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.outLines(), std::vector<std::string>{c.line});
    }
}

// Shared.lua is in both folders with different contents, so its result shows which folder was
// searched first. UpdateEnter.lua is in the first folder alone.
TEST(BootScript, WindowsPlayerSearchesTheLinesOfItsSearchPathFileInOrder) {
    ClientTree tree;
    const auto first = tree.root() / "first", second = tree.root() / "second";
    tree.file(first / "UpdateEnter.lua", R"(
print(Tavrin.GameMgr.GetCurPlatform() .. " " .. Tavrin.GameMgr.GetLocalVersion())
print(require("Shared"))
return { FirstInit = function() Engine.Quit(0) end }
)");
    tree.file(first / "Shared.lua", "return 'from first'");
    tree.file(second / "Shared.lua", "return 'from second'");
    tree.file(second / "Only.lua", "return 'only second'");
    std::filesystem::copy(tree.scriptDir() / "Runtime", second,
                          std::filesystem::copy_options::recursive);
    // "c:/luapath.txt" is relative on this system: the folder "c:" in the working directory.
    const auto cwd = tree.root() / "cwd";
    // One line ends in CR LF and the other in LF; the log lines below must name both folders
    // without a trailing CR.
    tree.file(cwd / "c:" / "luapath.txt", first.string() + "\r\n" + second.string() + "\n");
    ClientResult r = tree.run("windows-player", {}, {}, cwd);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.outLines(), (std::vector<std::string>{"0 01.01.01", "from first"}));
    const auto err = r.errLines();
    const int a = lineIndex(err, "[I] 加入本地路径 = " + first.string());
    const int b = lineIndex(err, "[I] 加入本地路径 = " + second.string());
    EXPECT_GE(a, 0) << r.err;
    // A missing second line gives -1 and fails here too, since the first index is already known to
    // be 0 or more.
    EXPECT_GT(b, a);
    // Without the file a player reads script bundles, and there is no package here: a clear
    // start-up error.
    ClientResult none = tree.run("windows-player");
    // This run gets no working directory with a "c:" folder in it, so the search path file is not
    // found.
    EXPECT_EQ(none.status, 1);
    EXPECT_THAT(none.err, HasSubstr("cannot open tavrin.lua"));
}

// The tree does hold a loose UpdateEnter.lua, yet these identities must not fall back to it:
// start-up fails at tavrin.lua, before the entry script.
TEST(BootScript, DeviceIdentitiesFailStartUpClearlyWithoutBundles) {
    ClientTree tree;
    tree.script("UpdateEnter.lua", "return { FirstInit = function() Engine.Quit(0) end }");
    for (const char* platform : {"linux-player", "android", "iphone"}) {
        SCOPED_TRACE(platform);
        ClientResult r = tree.run(platform);
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr("加载资源包失败，加载的文件名 = tavrin.lua"));
        EXPECT_THAT(r.err, HasSubstr("cannot open tavrin.lua"));
    }
}

TEST(BootScript, SetInitArgsAcceptsAllFourOrNone) {
    ClientTree tree;
    // `try` prints the name, the pcall result and one line of error text. It cuts the text down to
    // the part from "SetInitArgs: " to the end of the line, or takes the first line when that
    // marker is absent, so position prefixes do not matter to the expected strings.
    tree.script("UpdateEnter.lua", R"(
local function try(name, f)
  local ok, err = pcall(Tavrin.GameMgr.SetInitArgs, f)
  local text = tostring(err)
  print(name, ok, ok and "" or text:match("SetInitArgs: [^\n]*") or text:match("[^\n]*"))
end
try("full", function() return {useEditorRes = false, useLuaCode = true, useUpdateRes = true, luaUrl = "http://127.0.0.1:1/"} end)
try("no url", function() return {useEditorRes = false, useLuaCode = true, useUpdateRes = true} end)
try("missing switch", function() return {useEditorRes = false, useLuaCode = true} end)
try("string switch", function() return {useEditorRes = false, useLuaCode = "yes", useUpdateRes = true} end)
try("number url", function() return {useEditorRes = true, useLuaCode = true, useUpdateRes = true, luaUrl = 5} end)
try("nothing", function() end)
try("not a table", function() return true end)
try("raises", function() error("from the switches") end)
return { FirstInit = function() Engine.Quit(0) end }
)");
    ClientResult r = tree.run("linux-editor");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = r.outLines();
    // An assertion, because the lines are indexed below and a short output would be read past its
    // end.
    ASSERT_EQ(out.size(), 8u) << r.out;
    // Lua's print puts a tab between its arguments; the empty error text of a success leaves the
    // last tab at the end of the line.
    EXPECT_EQ(out[0], "full\ttrue\t");
    // luaUrl may be left out, unlike the three switches, but a value that is not a string is
    // refused, as the number case shows.
    EXPECT_EQ(out[1], "no url\ttrue\t");
    EXPECT_EQ(out[2], "missing switch\tfalse\tSetInitArgs: field useUpdateRes must be a boolean");
    EXPECT_EQ(out[3], "string switch\tfalse\tSetInitArgs: field useLuaCode must be a boolean");
    EXPECT_EQ(out[4], "number url\tfalse\tSetInitArgs: field luaUrl must be a string or nil");
    EXPECT_EQ(out[5], "nothing\tfalse\tSetInitArgs: the function must return a table");
    EXPECT_EQ(out[6], "not a table\tfalse\tSetInitArgs: the function must return a table");
    // The 14 is the line of the "raises" call in the script above, counting the empty first line
    // after the opening parenthesis. Adding or removing a line before it changes this number.
    EXPECT_EQ(out[7], "raises\tfalse\tUpdateEnter.lua:14: from the switches");
}

TEST(BootScript, SceneLoadedReachesTheApplicationTableOnlyAfterSetAppTable) {
    ClientTree tree;
    // Three loads, two steps apart, meet three states: no table, a table without the handler, and
    // the table with it. The gaps give each load time to finish before the next state is set.
    tree.script("UpdateEnter.lua", R"(
local app = {}
function app.OnLevelWasLoaded(self, name) print("loaded", self == app, name) end
local step = 0
UpdateBeat:Add(function()
  step = step + 1
  if step == 2 then Scenes.Load("Empty") end               -- no table yet: dropped
  if step == 4 then Tavrin.GameMgr.SetAppTable({}) Scenes.Load("Empty") end  -- no handler
  if step == 6 then Tavrin.GameMgr.SetAppTable(app) Scenes.Load("Empty") end
  if step == 8 then Engine.Quit(0) end
end)
return { FirstInit = function() end }
)");
    ClientResult r = tree.run("linux-editor");
    ASSERT_EQ(r.status, 0) << r.err;
    // "true" stands for self == app: the handler is called as a method, with the application table
    // as its first argument.
    EXPECT_EQ(r.outLines(), std::vector<std::string>{"loaded\ttrue\tEmpty"});
    // Exactly one error: the empty table logs that its handler is missing, while the load before
    // any table was set logs nothing.
    EXPECT_EQ(r.countErr("[E] 注册的Lua函数没有找到，名字=OnLevelWasLoaded"), 1) << r.err;
}

TEST(BootScript, CallMethodCallsTheGlobalFunctionOrReturnsNone) {
    ClientTree tree;
    // The first call comes before Game exists and prints nil. The same call afterwards gets 4 + 5
    // = 9 and the id 6 back in one list, so several return values survive. CallFunction takes the
    // dotted name instead and gives 1 + 1 = 2 and 9. DoStr also returns a list, whose second entry
    // is printed.
    tree.script("UpdateEnter.lua", R"(
print(Tavrin.LuaMgr.CallMethod("Game", "DropEnd", {4, 5, 6}))
Game = { DropEnd = function(x, y, id) return x + y, id end }
local r = Tavrin.LuaMgr.CallMethod("Game", "DropEnd", {4, 5, 6})
print(#r, r[1], r[2])
local f = Tavrin.LuaMgr.Instance:CallFunction("Game.DropEnd", {1, 1, 9})
print(#f, f[1], f[2])
print(Tavrin.LuaMgr.Instance:CallFunction("Game.Nothing", {}))
print(Tavrin.LuaMgr.Instance:DoStr("return 1 + 2, 'x'")[2])
return { FirstInit = function() Engine.Quit(0) end }
)");
    ClientResult r = tree.run("linux-editor");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.outLines(), (std::vector<std::string>{"nil", "2\t9\t6", "2\t2\t9", "nil", "x"}));
    // The warning joins table and function name with a dot; one is expected, from the call made
    // before Game was defined.
    EXPECT_EQ(r.countErr("[W] script function not found: Game.DropEnd"), 1) << r.err;
}

TEST(BootScript, LuaComponentsFollowTheObjectLifeAndAreFoundByMetatableIdentity) {
    ClientTree tree;
    // C and sameAsC are both empty tables, so Get can tell them apart by identity alone: the
    // lookup by sameAsC gives nil. Looking up by the instance `a` gives nil as well, since it is
    // the metatable that counts. Destroying at frame 2 and quitting at frame 4 leaves time for
    // Start before and OnDestroy after.
    tree.script("UpdateEnter.lua", R"(
local LC = Tavrin.LuaComponent
local go = Engine.CreateObject("holder")
local A, C, sameAsC = {}, {}, {}
local a = setmetatable({name = "a"}, A)
local c = setmetatable({name = "c"}, C)
function a.Awake(self, obj) print("Awake", self.name, obj == go) end
function a.Start(self, obj) print("Start", self.name, obj.name) end
function a.OnDestroy(self, obj) print("OnDestroy", self.name) end
function c.OnDestroy(self, obj) print("OnDestroy", self.name) end
print(LC.Add(go, a) == a, LC.Add(go, c) == c, LC.Add(go, nil))
print(LC.Get(go, C) == c, LC.Get(go, A) == a, LC.Get(go, sameAsC), LC.Get(go, a))
-- A component whose table was cleared calls nothing when it goes.
local comps = go:GetComponents(LC)
print(#comps)
comps[2].table = nil
print(LC.Get(go, C))
local frames = 0
UpdateBeat:Add(function()
  frames = frames + 1
  if frames == 2 then Engine.Destroy(go) end
  if frames == 4 then Engine.Quit(0) end
end)
return { FirstInit = function() end }
)");
    ClientResult r = tree.run("linux-editor");
    ASSERT_EQ(r.status, 0) << r.err;
    // "Awake" is printed before the results of Add, so it runs inside that call, while Start waits
    // until the script is done. The count of 2 shows that adding nil left no component behind.
    // There is no OnDestroy line for c, whose table was cleared before the object went.
    EXPECT_EQ(r.outLines(), (std::vector<std::string>{
                                "Awake\ta\ttrue",
                                "true\ttrue\tnil",
                                "true\ttrue\tnil\tnil",
                                "2",
                                "nil",
                                "Start\ta\tholder",
                                "OnDestroy\ta",
                            }));
    // One error in the whole run: two tables are given to Add and one nil.
    EXPECT_EQ(r.countErr("[E] 注册的组队Lua表是空"), 1) << r.err;
}

TEST(BootScript, LuaCxCoroutineCallsBackOnceAfterTheWait) {
    ClientTree tree;
    // The clock runs on to 5 s after the callback is due at 2 s, so a repeated call would raise
    // the final count. The second request has no function to call and must neither print nor end
    // the run with an error.
    tree.script("UpdateEnter.lua", R"(
local t0, calls = Clock.time, 0
Tavrin.LuaMgr.Instance:LuaCxCoroutine(2, function()
  calls = calls + 1
  print(string.format("called %.3f", Clock.time - t0))
end)
Tavrin.LuaMgr.Instance:LuaCxCoroutine(0.5, nil)
UpdateBeat:Add(function()
  if Clock.time - t0 > 5 then print("calls " .. calls) Engine.Quit(0) end
end)
return { FirstInit = function() end }
)");
    ClientResult r = tree.run("linux-editor");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.outLines().size(), 2u) << r.out;
    // Calls happen on frame boundaries, so the time may be off by one frame, 1/30 s; the extra
    // 1e-6 absorbs rounding.
    EXPECT_NEAR(numberAfter(r, "called "), 2.0, 1.0 / 30 + 1e-6);
    EXPECT_EQ(r.outLines()[1], "calls 1");
}

TEST(BootScript, DelayHidesItsObjectAndShowsItAfterItsDelay) {
    ClientTree tree;
    // `last` starts as true, the state of a new object, so the first line printed is the hiding.
    // Lines appear on changes alone, and each also gives the state of the child, which has to
    // follow its parent.
    tree.script("UpdateEnter.lua", R"(
local go = Engine.CreateObject("delayed")
local child = Engine.CreateObject("child")
child.transform:SetParent(go.transform)
local d = go:AddComponent(Delay)
d.delayTime = 0.5
local t0, last = Clock.time, true
UpdateBeat:Add(function()
  if go.activeSelf ~= last then
    last = go.activeSelf
    print(string.format("%s %.3f %s", tostring(last), Clock.time - t0, tostring(child.activeInHierarchy)))
  end
  if Clock.time - t0 > 1.5 then Engine.Quit(0) end
end)
return { FirstInit = function() end }
)");
    ClientResult r = tree.run("linux-editor");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = r.outLines();
    ASSERT_EQ(out.size(), 2u) << r.out;
    EXPECT_EQ(out[0].substr(0, 6), "false ");
    EXPECT_LE(numberAfter(r, "false "), 1.0 / 30 + 1e-6);
    // The leading space matters: the line starts with "false", so this matches the child's state
    // at its end.
    EXPECT_THAT(out[0], HasSubstr(" false"));
    // Centred one frame late with one frame either way, this accepts 0.5 s to about 0.567 s: not
    // early, and at most two frames late.
    EXPECT_NEAR(numberAfter(r, "true "), 0.5 + 1.0 / 30, 1.0 / 30 + 1e-6);
    EXPECT_THAT(out[1], HasSubstr(" true"));
}

TEST(BootScript, NowSecCountsFromEightOClockLocalTime) {
    struct Case {
        const char* tz;
        double offset;  // NowSec minus Unix time
    };
    // POSIX zone strings need no zone database: "CST-8" is UTC+8.
    const Case cases[] = {{"TZ=CST-8", 0}, {"TZ=UTC0", -28800}};
    ClientTree tree;
    tree.script("UpdateEnter.lua", R"(
local before = os.time()
local sec, mill = Util2.NowSec(), Util2.NowSecMill()
print("sec " .. (sec - before))
print(string.format("mill %.3f", mill / 1000 - before))
return { FirstInit = function() Engine.Quit(0) end }
)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        ClientResult r = tree.run("linux-editor", {}, {c.tz});
        ASSERT_EQ(r.status, 0) << r.err;
        // The second can change between os.time() and NowSec(), hence the allowance of 1.
        EXPECT_NEAR(numberAfter(r, "sec "), c.offset, 1.0);
        // The milliseconds keep their fraction while os.time() has dropped its own, which can add
        // almost another second to the difference.
        EXPECT_NEAR(numberAfter(r, "mill "), c.offset, 2.0);
    }
}

TEST(BootScript, ReadBytesReadsPackedContentAndLogsOneLineForAMissingPath) {
    ClientTree tree;
    // The length of 8 is given because the text holds a zero byte, at which a plain literal would
    // end after "hi". The script then shows that zero as "|".
    tree.file(tree.dataDir() / "StreamingAssets" / "greeting.txt", std::string("hi\0there", 8));
    tree.script("UpdateEnter.lua", R"(
local b = Util2.ReadBytes("greeting.txt")
print(#b, (b:gsub("%z", "|")))
print(Util2.ReadBytes("not/packed.bin"))
print(Util2.AppContentPath():sub(1, 7), Util2.AppContentPath():sub(-17))
return { FirstInit = function() Engine.Quit(0) end }
)");
    ClientResult r = tree.run("linux-editor");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.outLines(),
              (std::vector<std::string>{"8\thi|there", "nil", "file://\t/StreamingAssets/"}));
    int errors = 0;
    for (const auto& l : r.errLines()) errors += l.rfind("[E] 读取数据异常: ", 0) == 0;
    // One error for the two reads: the missing path logs it and returns nil, and the file that
    // exists logs none.
    EXPECT_EQ(errors, 1) << r.err;
}

}  // namespace
}  // namespace boot_test
