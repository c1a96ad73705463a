// The billboard that faces the main camera, and screenshots written for sharing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ScreenEffectFixture.h"
#include "platform/engine/AppInfo.h"
#include "world/LookAtCamera.h"
#include "world/ShotScreen.h"

namespace {

using worldtest::EffectScene;

// The board takes over the camera's rotation as it is. It does not turn towards the camera's
// position, so comparing the two rotations is enough.
TEST(LookAtCamera, FacesTheMainCameraAndDrawsLate) {
    EffectScene s;
    s.main.transform().setRotation(engine::Quaternion::euler(15, 40, 0));
    engine::SceneObject& o = s.engine.createObject("board");
    auto& r = o.addComponent<render::BillboardRenderer>();
    engine::Material& m = s.rs.createMaterial(s.rs.shader("Tavrin/Transparent"));
    // The renderer needs its material before the first frame, since the component is expected to
    // change the draw queue on that material.
    r.setMaterial(&m);
    auto& look = o.addComponent<world::LookAtCamera>();
    s.engine.runFrame();
    EXPECT_EQ(look.cameraT.get(), &s.main.transform());
    EXPECT_EQ(m.renderQueue(), 3100);
    EXPECT_EQ(r.renderQueue(), 3100);
    const engine::Quaternion want = s.main.transform().rotation();
    EXPECT_NEAR(engine::Quaternion::angle(o.transform().rotation(), want), 0.0f, 0.01f);
    // A second, different rotation shows that the board follows the camera on later frames and not
    // just at the start.
    s.main.transform().setRotation(engine::Quaternion::euler(0, -70, 5));
    s.engine.runFrame();
    EXPECT_NEAR(engine::Quaternion::angle(o.transform().rotation(), s.main.transform().rotation()),
                0.0f, 0.01f);
}

TEST(LookAtCamera, WithoutAMainCameraItStandsDown) {
    // The plain scene is used because EffectScene comes with a main camera.
    rendertest::Scene s;
    // Capturing starts before the frame, because the error is logged while the frame runs.
    auto log = s.engine.log().capture();
    auto& look = s.engine.createObject("board").addComponent<world::LookAtCamera>();
    s.engine.runFrame();
    EXPECT_FALSE(look.enabled());
    EXPECT_TRUE(log->contains("[E] LookAtCamera: no main camera; the component is disabled"));
}

// Each test gets a directory named after itself, so tests cannot see each other's screenshots.
struct ShotScene : EffectScene {
    std::filesystem::path dir;
    ShotScene() {
        // The test's name is only available while a test runs, so this scene must be built inside
        // a test body.
        dir = std::filesystem::path(TAVRIN_BINARY_DIR) / "shot-test" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files of an earlier run are removed first. Otherwise the checks that a file exists could
        // pass on an old one.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The default image path lies in this directory, which keeps the shots inside the build
        // tree.
        engine.app().setTemporaryCacheDir(dir.string());
    }
};

// A failed read is reported with EXPECT and gives an empty image, since ASSERT cannot be used in a
// function that returns a value.
engine::Image readPng(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    std::string error;
    auto im = engine::Image::decodePng(bytes.data(), bytes.size(), error);
    EXPECT_TRUE(im) << error;
    return im ? *im : engine::Image();
}

TEST(ShotScreen, WritesShareShotAtTheEndOfTheFrameAndItReadsBackAsTheFrame) {
    ShotScene s;
    auto& shot = s.engine.createObject("shot").addComponent<world::ShotScreen>();
    const std::string path = (s.dir / "shareShot.png").string();
    EXPECT_EQ(shot.GetStrImagePath(), path);
    s.engine.runFrame();
    // The call only starts the task: the first message is logged at once, while the file waits for
    // the end of a frame, when the picture is complete.
    shot.ShotScreenMeth();
    EXPECT_TRUE(s.log->contains("[I] 开始截屏"));
    EXPECT_FALSE(std::filesystem::exists(path));  // written at the end of the next frame
    s.engine.runFrame();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(s.log->contains("[I] 截屏成功"));
    engine::Image file = readPng(path);
    // No frame runs between the capture and this read, so both images show the same frame.
    engine::Image frame = rendertest::screenImage(s.rs);
    EXPECT_EQ(file, frame);  // RGB in the file, opaque when read back
}

TEST(ShotScreen, CapturingAgainDeletesAndRewritesTheFile) {
    ShotScene s;
    auto& shot = s.engine.createObject("shot").addComponent<world::ShotScreen>();
    s.engine.runFrame();
    shot.ShotScreenMeth();
    s.engine.runFrame();
    const std::string path = shot.GetStrImagePath();
    engine::Image before = readPng(path);
    // The new background colour makes the second picture differ from the first. With the same
    // colour a stale file would go unnoticed.
    s.main.backgroundColor = {0.8f, 0.1f, 0.1f, 1};
    shot.ShotScreenMeth();
    // The old file is gone as soon as the task starts.
    EXPECT_FALSE(std::filesystem::exists(path));
    s.engine.runFrame();
    engine::Image after = readPng(path);
    EXPECT_NE(before, after);
    EXPECT_EQ(after, rendertest::screenImage(s.rs));
}

TEST(ShotScreen, AnUnwritablePathEndsWithoutTheSuccessMessage) {
    ShotScene s;
    auto& shot = s.engine.createObject("shot").addComponent<world::ShotScreen>();
    // The two parent directories do not exist and are not created for the shot, so the file cannot
    // be opened.
    shot.SetStrImagePath((s.dir / "missing" / "dir" / "shot.png").string());
    shot.ShotScreenMeth();
    // The failed write must not escape as an exception from the frame; only the success message
    // stays away.
    s.engine.runFrame();
    EXPECT_FALSE(s.log->contains("[I] 截屏成功"));
    EXPECT_FALSE(std::filesystem::exists(shot.GetStrImagePath()));
}

}  // namespace
