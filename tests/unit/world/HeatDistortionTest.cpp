// Heat distortion: one "Perturbation" command list per camera, the screen grab it makes, and
// the spin of its object.
#include <gtest/gtest.h>

#include "ScreenEffectFixture.h"
#include "world/HeatDistortion.h"

namespace {

using render::TraceEvent;
using world::HeatDistortion;
using worldtest::EffectScene;

// Scene with one spinning quad in front of the main camera. HeatDistortion sits on the quad, yet
// its command list hangs on the camera, so the tests look at the camera to see what the component
// did.
struct HeatScene : EffectScene {
    HeatDistortion* fx = nullptr;
    engine::SceneObject* quad = nullptr;
    HeatScene() {
        // The quad spins with frame time: fixed steps keep the pictures reproducible.
        engine.clock().setMode(engine::ClockMode::FixedStep);
        engine.clock().setTargetFrameRate(30);
        // A distortion quad over the middle of the picture, drawn with the distortion program.
        quad = &engine.createObject("heat");
        auto& r = quad->addComponent<render::MeshRenderer>(render::Mesh::quad());
        engine::Material& m = rs.createMaterial(rs.shader("Tavrin/HeatDistortion"));
        // A colour ramp, red growing with x and green with y. The step of 36 keeps the largest
        // value, 7 * 36 = 252, within a byte.
        m.setTexture("_MainTex", &rs.createTexture(rendertest::makeImage(8, 8, [](int x, int y) {
            return engine::Color32{static_cast<std::uint8_t>(x * 36),
                                   static_cast<std::uint8_t>(y * 36), 0, 255};
        })));
        m.setFloat("_Distortion", 0.2f);
        // Queue 3000 draws after the opaque objects, and the grab list runs at afterOpaque, so the
        // screen texture is filled before the quad samples it.
        m.setRenderQueue(3000);
        r.setMaterial(&m);
        quad->transform().setLocalScale({4, 3, 1});
        fx = &quad->addComponent<HeatDistortion>();
    }
    std::size_t perturbationLists() const {
        std::size_t n = 0;
        for (const auto& l : main.commandLists(render::CameraEvent::afterOpaque))
            if (l->name() == "Perturbation") ++n;
        return n;
    }
};

TEST(HeatDistortion, OneListPerCameraAndThePoolBalanced) {
    HeatScene s;
    // Several frames, because a list added each frame without removing the last would still count
    // as one after the first.
    for (int i = 0; i < 4; ++i) {
        s.engine.runFrame();
        EXPECT_EQ(s.perturbationLists(), 1u);
        EXPECT_EQ(s.main.commandListCount(), 1u);
    }
    EXPECT_EQ(s.fx->m_Cam.get(), &s.main);
    auto lists = s.rs.trace().of(TraceEvent::Kind::commandList);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->name, "Perturbation");
    auto blits = s.rs.trace().of(TraceEvent::Kind::blit);
    ASSERT_EQ(blits.size(), 2u);
    // The screen is copied at its full width of 160 and then to half, 80; the half-size copy is
    // the one published to the shaders.
    EXPECT_EQ(blits[0]->destWidth, 160);
    EXPECT_EQ(blits[1]->destWidth, 80);
    engine::Texture* grab = s.rs.globals().getTexture("_ScreenPerturbationTexture");
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->width(), 80u);
    // The temporary targets are back in the pool after the frame, although the global texture
    // still names the grab.
    EXPECT_EQ(s.rs.pool().inUse(), 0);
    rendertest::expectGolden(rendertest::screenImage(s.rs), "effect_heat_distortion");
}

TEST(HeatDistortion, DisablingOrDeactivatingClearsTheLists) {
    HeatScene s;
    s.engine.runFrame();
    ASSERT_EQ(s.perturbationLists(), 1u);
    s.fx->setEnabled(false);
    // The list goes at once on disabling, without waiting for a frame. The frame that follows
    // proves it is not added again.
    EXPECT_EQ(s.main.commandListCount(), 0u);
    s.engine.runFrame();
    EXPECT_EQ(s.main.commandListCount(), 0u);
    s.fx->setEnabled(true);
    s.engine.runFrame();
    EXPECT_EQ(s.perturbationLists(), 1u);
    // Deactivating the object has to clean up just as disabling the component does, or the camera
    // would keep running the list.
    s.quad->setActive(false);
    EXPECT_EQ(s.main.commandListCount(), 0u);
    s.engine.runFrame();
    EXPECT_EQ(s.main.commandListCount(), 0u);
}

TEST(HeatDistortion, SpinsThreeHundredDegreesPerSecond) {
    HeatScene s;
    s.engine.runFrames(3);
    const double t = s.engine.clock().time();
    // The angle is worked out from the clock's own time: 0.1 s gives 30 degrees. fmod brings it
    // into the 0 to 360 range that the Euler angles use.
    const float expected = static_cast<float>(std::fmod(t * 300.0, 360.0));
    EXPECT_NEAR(s.quad->transform().localEulerAngles().y, expected, 0.05f);
}

}  // namespace
