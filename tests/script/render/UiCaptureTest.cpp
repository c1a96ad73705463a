// The UI drawn through the renderer by the real client: a head-up display from a prefab packed
// by tavrin-pack, put under the UI root by a script and captured with --capture, then over a
// camera and a box declared by another packed prefab.
#include <gtest/gtest.h>

#include <filesystem>

#include "Captures.h"
#include "ClientRun.h"
#include "platform/engine/Image.h"
#include "unit/render/RenderTestSupport.h"

namespace {

namespace fs = std::filesystem;
using boot_test::ClientResult;
using boot_test::ClientTree;
using boot_test::readPng;

// The 160x90 pixels around the middle of a 1280x720 capture (one UI unit is one pixel there).
engine::Image middle(const engine::Image& im) {
    engine::Image out(160, 90);
    for (std::uint32_t y = 0; y < 90; ++y)
        for (std::uint32_t x = 0; x < 160; ++x)
            std::copy_n(im.at(560 + x, 315 + y), 4, out.at(x, y));
    return out;
}

TEST(UiCapture, APackedHudIsDrawnOverAPackedScene) {
    ClientTree tree;
    const fs::path src = fs::path(TAVRIN_SOURCE_DIR) / "tests/script/render/hud";
    ClientResult pack =
        boot_test::runProgram(TAVRIN_PACK_BINARY,
                              {src.string(), "--out", tree.dataDir().string(), "--runtime-lua",
                               (fs::path(TAVRIN_SOURCE_DIR) / "lua").string(), "--quiet"},
                              tree.root());
    ASSERT_EQ(pack.status, 0) << pack.err;
    fs::remove_all(tree.scriptDir());
    const fs::path dir = tree.root() / "shots";
    ClientResult r = tree.run("linux-player", {"--capture", dir.string(), "--capture-at", "2,5",
                                               "--frames", "10", "--fixed-step"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Alone on the screen, the UI camera clears it first (black, not the last frame).
    const engine::Image alone = readPng(dir / "frame-2.png");
    ASSERT_EQ(alone.width, 1280u);
    ASSERT_EQ(alone.height, 720u);
    EXPECT_EQ(alone.at(2, 2)[0], 0);
    EXPECT_EQ(alone.at(2, 2)[3], 255);
    rendertest::expectGolden(middle(alone), "ui_hud_capture");
    // Over a prefab's camera and box: the camera's background stays around the UI, the box
    // (unlit, its colour) is at its side, the opaque widgets are the same.
    EXPECT_EQ(r.outLines(), std::vector<std::string>{"camera true 2.0 2"}) << r.err;
    const engine::Image over = readPng(dir / "frame-5.png");
    ASSERT_EQ(over.width, 1280u);
    const std::uint8_t background[4] = {128, 64, 0, 255}, box[4] = {230, 128, 51, 255};
    EXPECT_TRUE(std::equal(background, background + 4, over.at(2, 2)));
    EXPECT_TRUE(std::equal(box, box + 4, over.at(100, 360)));
    for (auto [x, y] : {std::pair<std::uint32_t, std::uint32_t>{640, 360}, {690, 375}})
        EXPECT_TRUE(std::equal(alone.at(x, y), alone.at(x, y) + 4, over.at(x, y))) << x << "," << y;
}

}  // namespace
