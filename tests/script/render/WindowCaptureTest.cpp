// tavrin-client --capture writes the frames asked for; a windowed run (under xvfb-run) and a
// headless run of the same scene capture the same picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "Captures.h"
#include "ClientRun.h"
#include "platform/engine/Image.h"

namespace {

namespace fs = std::filesystem;
using boot_test::ClientResult;
using boot_test::ClientTree;
using boot_test::readPng;

// A camera over a turned box, made by the update entry script.
constexpr const char* kScene = R"(
local cam = Engine.CreateObject("Main Camera")
local c = cam:AddComponent(Camera)
c.orthographic = true
c.orthographicSize = 2
c.clearFlags = 2
c.backgroundColor = Color.New(0.1, 0.2, 0.3, 1)
cam.transform.position = Vector3.New(0, 0, -10)
local box = Engine.CreateObject("box")
local r = box:AddComponent(MeshRenderer)
r:SetMesh("box")
r.color = Color.New(0.9, 0.5, 0.2, 1)
box.transform.eulerAngles = Vector3.New(30, 45, 0)
return { FirstInit = function() end }
)";

// Both the headless and the windowed run take their options from here, so that only the output
// directory differs between them. The fixed step keeps game time from following the wall clock.
// Four frames are run to capture 2 and 3, leaving frame 1 as one that must not be written.
std::vector<std::string> captureArgs(const fs::path& dir) {
    return {"--capture", dir.string(), "--capture-at", "2,3", "--frames", "4", "--fixed-step"};
}

// Scripts that can play themselves ask who feeds the input: headless they may schedule
// events; in a window the player does, and scheduling is refused.
constexpr const char* kWhoFeedsInput = R"(
local scripted = UI.Pointer.IsScripted()
local ok, err = pcall(UI.Pointer.TouchBegin, Clock.frameCount + 1, 0, 10, 10)
print("scripted " .. tostring(scripted) .. ", scheduling " .. (ok and "taken" or tostring(err)))
return { FirstInit = function() Engine.Quit(0) end }
)";

// These are the arguments of xvfb-run, not of the client: -a picks a free display number, and what
// follows the client binary is passed on to the client. Callers can therefore append further
// client options at the end. The directories and the platform are spelled out because this command
// line does not go through tree.run.
std::vector<std::string> windowedArgs(const ClientTree& tree) {
    return {"-a",
            TAVRIN_CLIENT_BINARY,
            "--window",
            "--data-dir",
            tree.dataDir().string(),
            "--persistent-dir",
            (tree.root() / "persistent").string(),
            "--cache-dir",
            (tree.root() / "cache").string(),
            "--platform",
            "linux-editor"};
}

TEST(ClientCapture, HeadlessRunWritesTheFramesAskedFor) {
    ClientTree tree;
    tree.script("UpdateEnter.lua", kScene);
    const fs::path dir = tree.root() / "shots";
    ClientResult r = tree.run("linux-editor", captureArgs(dir));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "frame-2.png"));
    EXPECT_TRUE(fs::exists(dir / "frame-3.png"));
    EXPECT_FALSE(fs::exists(dir / "frame-1.png"));
    // The blue channel checked below follows from the scene: a background of 0.3 is 76.5 out of
    // 255, expected as 77.
    engine::Image im = readPng(dir / "frame-3.png");
    // Fatal on purpose: the pixel reads below need a full-size image, and a failed readPng returns
    // a default one.
    ASSERT_EQ(im.width, 1280u);
    ASSERT_EQ(im.height, 720u);
    // The box covers the middle; the corner is the camera's background.
    EXPECT_EQ(im.at(2, 2)[2], 77);
    // Red separates the two well, 0.9 for the box against 0.1 for the background, so the test
    // needs no exact value for the box's drawn colour.
    EXPECT_NE(im.at(640, 360)[0], im.at(2, 2)[0]);
}

TEST(ClientCapture, CaptureFramesNeedADirectory) {
    ClientTree tree;
    ClientResult r = tree.run("linux-editor", {"--capture-at", "3"});
    EXPECT_EQ(r.status, 2) << r.err;
}

TEST(ClientCapture, AWindowWithoutADisplayIsAClearError) {
    ClientTree tree;
    tree.script("UpdateEnter.lua", kScene);
    // With both display variables empty and SDL held to x11, the window cannot open even when the
    // test is run from a desktop session, and SDL cannot fall back to another video driver.
    ClientResult r = tree.run("linux-editor", {"--window", "--frames", "2"},
                              {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--window"), std::string::npos) << r.err;
}

TEST(ClientCapture, WindowedAndHeadlessRunsCaptureTheSameFrame) {
    const fs::path xvfb = "/usr/bin/xvfb-run";
    if (!fs::exists(xvfb)) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
    ClientTree tree;
    tree.script("UpdateEnter.lua", kScene);
    // Separate directories, since both runs write a file called frame-3.png.
    const fs::path headless = tree.root() / "headless", windowed = tree.root() / "windowed";
    ClientResult a = tree.run("linux-editor", captureArgs(headless));
    ASSERT_EQ(a.status, 0) << a.err;
    std::vector<std::string> args = windowedArgs(tree);
    for (const std::string& s : captureArgs(windowed)) args.push_back(s);
    ClientResult b = boot_test::runProgram(xvfb.string(), args, tree.root());
    ASSERT_EQ(b.status, 0) << b.err;
    const engine::Image one = readPng(headless / "frame-3.png");
    const engine::Image two = readPng(windowed / "frame-3.png");
    ASSERT_EQ(one.width, 1280u);
    // Compared with plain equality, without a tolerance: the two ways of running must agree
    // exactly.
    EXPECT_TRUE(one == two);
}

TEST(ClientCapture, ScriptsScheduleInputOnlyWithoutAWindow) {
    ClientTree tree;
    tree.script("UpdateEnter.lua", kWhoFeedsInput);
    ClientResult headless = tree.run("linux-editor", {"--frames", "3"});
    ASSERT_EQ(headless.status, 0) << headless.err;
    EXPECT_NE((headless.out + headless.err).find("scripted true, scheduling taken"),
              std::string::npos)
        << headless.out << headless.err;

    const fs::path xvfb = "/usr/bin/xvfb-run";
    // The skip comes after the headless half, so that half is still checked on machines without
    // xvfb-run.
    if (!fs::exists(xvfb)) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
    std::vector<std::string> args = windowedArgs(tree);
    for (const char* a : {"--frames", "3", "--fixed-step"}) args.push_back(a);
    ClientResult windowed = boot_test::runProgram(xvfb.string(), args, tree.root());
    ASSERT_EQ(windowed.status, 0) << windowed.err;
    const std::string said = windowed.out + windowed.err;
    // The script's pcall turns the refusal into printed text, so the run still ends with status 0.
    // The start of the line and the reason are looked for separately, which leaves the text
    // between them open.
    EXPECT_NE(said.find("scripted false, scheduling"), std::string::npos) << said;
    EXPECT_NE(said.find("input comes from another source"), std::string::npos) << said;
}

}  // namespace
