// Device jolts, frame-rate sampling, memory figures and scene object groups, driven by scripts
// through the real client: accelerometer readings are scheduled like touches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClientRun.h"

namespace boot_test {
namespace {

// Writes a small UpdateEnter.lua into a fresh tree, runs the client on it with a fixed step and
// checks what the script prints. The scripts create their component while loading, then do the
// timed work in a coroutine started by FirstInit, because waiting for frames or seconds needs one.
// They end with Engine.Quit(0), well before the frame limit given on the command line. Two tests
// compare the output as it stands; the frame-rate and memory tests take numbers out of it and
// check ranges.
TEST(DeviceScript, JoltsOnlyWhenAnAxisRisesPastTheThreshold) {
    ClientTree tree;
    // Jolts are noted as frame numbers and printed relative to start. The repeated readings at 3
    // and 8 and the fall at 4 must give none. With the threshold raised to 2, the step from (0, 0,
    // -1) to (1.9, 1.9, -0.5) rises by at most 1.9 on one axis, though the whole vector moves by
    // about 2.7, so the count stays 4: axes are judged one by one.
    tree.script("UpdateEnter.lua", R"(
local o = Engine.CreateObject("Phone")
local a = o:AddComponent(Acceleration)
local jolts = {}
a:SetLuaFun(function() jolts[#jolts + 1] = Clock.frameCount end)
-- One reading per frame from frame 10 on; the first reading of (0, 0, -1) is a fall of z.
local readings = {
  {0, 0, -1}, {0.5, 0, -1}, {1.4, 0, -1}, {1.4, 0, -1}, {0.2, 0, -1},  -- +0.9 at 12; a fall
  {0.2, 0.9, -1}, {0.2, 1.8, -1}, {0.2, 1.8, 0.5}, {0.2, 1.8, 0.5}, {0.2, 1.8, 1.2},
}
local start = Clock.frameCount + 10
for i, r in ipairs(readings) do UI.Pointer.Acceleration(start + i - 1, r[1], r[2], r[3]) end
UI.Pointer.Acceleration(start + #readings, 0, 0, -1)
return { FirstInit = function()
  StartCoroutine(function()
    for _ = 1, 25 do Yield() end
    local at = {}
    for i, f in ipairs(jolts) do at[i] = f - start end
    print("jolts at " .. table.concat(at, ","))
    a:SetAccelerationValue(2)
    UI.Pointer.Acceleration(Clock.frameCount + 1, 1.9, 1.9, -0.5)
    UI.Pointer.Acceleration(Clock.frameCount + 2, 0, 0, -1)
    for _ = 1, 4 do Yield() end
    print("with 2 g: " .. #jolts)
    Engine.Quit(0)
  end)
end }
)");
    ClientResult r = tree.run("linux-editor", {"--fixed-step", "--frames", "200"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Frames 2 (+0.9 x), 5 (+0.9 y), 6 (+0.9 y), 7 (+1.5 z); 9 rises by only 0.7.
    EXPECT_EQ(r.outLines(), (std::vector<std::string>{"jolts at 2,5,6,7", "with 2 g: 4"})) << r.err;
}

// With the defaults at 30 frames a second: five half-second rates from 5 s after the reset,
// so the average comes about 7 s later; one call, then sampling is off.
TEST(DeviceScript, TheAveragedFrameRateArrivesAboutSevenSecondsAfterTheReset) {
    ClientTree tree;
    // The callback reads reset only when an average arrives, so setting it just after
    // ReSetSampling is early enough. The count of calls runs on through the whole script: 1 after
    // the first reset, still 1 after a second StartSampling, 2 after the next reset. The extra
    // parentheses around gsub drop its second result, the number of replacements, which print
    // would otherwise show.
    tree.script("UpdateEnter.lua", R"(
local m = Engine.CreateObject("Monitor"):AddComponent(FPS_and_Memory)
local calls, reset = {}, nil
m:SetLuaFun(function(avg)
  calls[#calls + 1] = string.format("%.2f after %.2f s", avg, Clock.realtimeSinceStartup - reset)
end)
return { FirstInit = function()
  StartCoroutine(function()
    Yield()
    m:StartSampling(0.1, 5, 5)
    m:ReSetSampling()
    reset = Clock.realtimeSinceStartup
    WaitForSeconds(9)
    print(table.concat(calls, "; "))
    print((m.FPSAAA:gsub("\n", "/")))
    m:StartSampling(0.1, 5, 5)  -- the count is full: nothing new without a reset
    WaitForSeconds(7)
    print("again without a reset: " .. #calls)
    m:ReSetSampling()
    WaitForSeconds(7.5)
    print("after a reset: " .. #calls)
    Clock.timeScale = 0  -- game time stands still; frames go on
    for _ = 1, 40 do Yield() end
    print((m.FPSAAA:gsub("\n", "/")))
    Engine.Quit(0)
  end)
end }
)");
    // At 30 frames a second the waits of 9, 7 and 7.5 s take about 705 frames, and the single
    // yields add 41, so the script ends long before frame 2000.
    ClientResult r = tree.run("linux-editor", {"--fixed-step", "--frames", "2000"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto out = r.outLines();
    ASSERT_EQ(out.size(), 5u) << r.out << r.err;
    const std::string& first = out[0];
    // rfind with position 0 is a test for a prefix. It must hold before the next step: the prefix
    // is 12 characters long, and stod throws if no number follows it. stod stops at the trailing "
    // s".
    ASSERT_EQ(first.rfind("30.00 after ", 0), 0u) << first;
    const double after = std::stod(first.substr(12));
    EXPECT_GE(after, 6.9);
    EXPECT_LE(after, 7.6);
    EXPECT_EQ(out[1], "FPS: 30.00/FPS均值: 30.00");
    EXPECT_EQ(out[2], "again without a reset: 1");
    EXPECT_EQ(out[3], "after a reset: 2");
    // With the time scale at 0 the current rate drops to 0, but the average keeps its last value.
    EXPECT_EQ(out[4], "FPS: 0.00/FPS均值: 30.00") << "a stopped clock measures 0";
}

TEST(DeviceScript, MemoryFiguresComeFromTheProcess) {
    ClientTree tree;
    // The first text is taken before the strings are made and printed later. keep stays in use by
    // the waiting coroutine, so the collector cannot free the data before the second reading, and
    // the number at the end makes the strings differ, so they cannot be shared.
    tree.script("UpdateEnter.lua", R"(
local m = Engine.CreateObject("Monitor"):AddComponent(FPS_and_Memory)
return { FirstInit = function()
  StartCoroutine(function()
    Yield() Yield()
    local before = m.sUserMemory
    local keep = {}
    for i = 1, 30000 do keep[i] = string.rep("x", 100) .. i end  -- about 4 MB of script data
    Yield()
    print((before:gsub("\n", "/")))
    print((m.sUserMemory:gsub("\n", "/")))
    Engine.Quit(0)
  end)
end }
)");
    ClientResult r = tree.run("linux-editor", {"--fixed-step", "--frames", "100"});
    EXPECT_EQ(r.status, 0) << r.err;
    // "MonoUsed:<n>M/AllMemory:<n>M/UnUsedReserved:<n>M/", before and after.
    const auto out = r.outLines();
    ASSERT_EQ(out.size(), 2u) << r.out;
    // Walks the text with at as the cursor: for "MonoUsed:4M/" it passes 9 characters of name, 1
    // digit and 2 of "M/", so the next name starts at 12. The final check rejects trailing text.
    // The checks are EXPECT because an ASSERT cannot be used in a function that returns a value.
    auto figures = [](const std::string& text) {
        std::vector<unsigned long> n;
        std::size_t at = 0;
        for (const char* name : {"MonoUsed:", "AllMemory:", "UnUsedReserved:"}) {
            EXPECT_EQ(text.compare(at, std::strlen(name), name), 0) << text;
            at += std::strlen(name);
            std::size_t used = 0;
            n.push_back(std::stoul(text.substr(at), &used));
            EXPECT_EQ(text.compare(at + used, 2, "M/"), 0) << text;
            at += used + 2;
        }
        EXPECT_EQ(at, text.size()) << text;
        return n;
    };
    const auto before = figures(out[0]), after = figures(out[1]);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_GE(before[1], 1u) << "a running client holds more than a million bytes";
    // The figures are whole megabytes, so growth of a little under 4 can show as 3.
    EXPECT_GE(after[0], before[0] + 3) << "the script heap grew by the data made";
    EXPECT_GE(after[1], before[1] + 3) << "so did the process";
}

TEST(DeviceScript, ASceneGroupIsOffFromTheStartUntilDoStart) {
    ClientTree tree;
    // gone is destroyed while it is still in the list, between a and b, so the group has to get
    // past a dead entry and still switch b.
    tree.script("UpdateEnter.lua", R"(
local a, b = Engine.CreateObject("A"), Engine.CreateObject("B")
local gone = Engine.CreateObject("Gone")
local c = Engine.CreateObject("Ctrl"):AddComponent(SceneCtrl)
c.objs = {a, gone, b}
Engine.DestroyImmediate(gone)
local function states() return tostring(a.activeSelf) .. " " .. tostring(b.activeSelf) end
return { FirstInit = function()
  StartCoroutine(function()
    print("before start: " .. states())
    Yield()
    print("started: " .. states())
    c:DoStart()
    print("DoStart: " .. states())
    Engine.Quit(0)
  end)
end }
)");
    ClientResult r = tree.run("linux-editor", {"--fixed-step", "--frames", "100"});
    EXPECT_EQ(r.status, 0) << r.err;
    // No frame passes between DoStart and the last line, so the objects must be active again as
    // soon as the call returns.
    EXPECT_EQ(r.outLines(),
              (std::vector<std::string>{"before start: true true", "started: false false",
                                        "DoStart: true true"}))
        << r.err;
}

}  // namespace
}  // namespace boot_test
