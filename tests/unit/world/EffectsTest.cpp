// Flying effects, meteor showers, particle scaling and the line-drawing hook, stepped through
// the real frame loop in fixed-step mode.
#include <gtest/gtest.h>

#include "platform/engine/AssetSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "unit/engine/MathTestUtil.h"
#include "world/EffectMeteor.h"
#include "world/FlyEffect.h"
#include "world/ParticleSystemScale.h"

namespace world {
namespace {

using engine::Vector3;

// Each test gets its own engine with a frame length fixed by the target rate, so results depend on
// the number of frames and not on the speed of the machine.
class EffectsTest : public ::testing::Test {
protected:
    EffectsTest() { e.clock().setTargetFrameRate(10); }  // 0.1 s per frame
    engine::Engine e;
};

TEST_F(EffectsTest, FlyEffectFollowsItsCurveThenHidesItselfOnce) {
    auto& flyer = e.createObject("Flyer");
    FlyEffect* fly = FlyEffect::Get(flyer);
    EXPECT_EQ(FlyEffect::Get(flyer), fly) << "Get adds one only when there is none";
    fly->total = 0.55f;  // the last frame inside the flight is at 0.5 s
    e.runFrames(3);      // used before it starts: nothing moves, nothing fails
    EXPECT_TRUE(flyer.activeSelf());
    EXPECT_TRUE(near3(flyer.transform().position(), {0, 0, 0}));
    // Hidden first, so that the check after DoStart proves the object was shown by it and was not
    // simply visible all along.
    flyer.setActive(false);
    fly->DoStart(7, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.5f);
    // Five numbers describe a key, starting with its time and value: (0, 0) and (0.5, 1). At 0.5 s
    // the flight is therefore at its full length.
    fly->SetCurve(std::vector<float>{0, 0, 2, 2, 0, 0.5f, 1, 2, 2, 0});  // elapsed 0..0.5 -> 0..1
    EXPECT_TRUE(flyer.activeSelf()) << "DoStart shows the object";
    int hides = 0;
    Vector3 last;
    // Ten frames are 1 s, well past the 0.55 s total, so a second hiding after the first would be
    // counted too.
    for (int frame = 0; frame < 10; ++frame) {
        bool before = flyer.activeSelf();
        e.runFrame();
        // Recorded only while the object is shown, so `last` ends up as the position in the final
        // visible frame, at 0.5 s, where the curve is at 1.
        if (flyer.activeSelf()) last = flyer.transform().position();
        if (before && !flyer.activeSelf()) ++hides;
    }
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(near3(last, {1, 0, 0}, 1e-3f)) << "reaches its end";
    EXPECT_FALSE(fly->curve) << "the curve is dropped when the flight ends";
}

TEST_F(EffectsTest, MeteorShowerSpawnsEvenlyAndNeverMoreThanItsNumber) {
    e.clock().setTargetFrameRate(8);  // 0.125 s frames: no sum lands on an interval boundary
    auto& templ = e.createObject("Meteor");
    auto& shower = e.createObject("Shower");
    shower.transform().setPosition({5, 0, 5});
    // Kept inactive while the fields are set, so that the component works out its interval from
    // these values and not from its defaults.
    shower.setActive(false);
    auto& m = shower.addComponent<EffectMeteor>();
    m.meteor = templ.ref();
    m.number = 5;
    m.duration = 2.0f;
    m.radius = 3.0f;
    shower.setActive(true);
    EXPECT_TRUE(m.list.empty());
    std::vector<std::size_t> counts;
    for (int frame = 0; frame < 12; ++frame) {
        e.runFrame();
        counts.push_back(m.list.size());
    }
    // The interval is the duration shared out over the number: 2 / 5 = 0.4 s.
    EXPECT_FLOAT_EQ(m.interval, 0.4f);
    EXPECT_FALSE(templ.activeSelf()) << "the template is hidden";
    // One at once, then one every 0.4 s, five in all.
    const std::vector<std::size_t> expected{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    // The sum starts at a whole interval, which is why one meteor comes at once: 0.4 + 0.125 =
    // 0.525 leaves 0.125. Frames two to four bring that to 0.5, enough for the second and leaving
    // 0.1. The remainder is carried over, so the spacing stays even on average.
    EXPECT_EQ(counts, expected);
    // Twenty more frames are 2.5 s, past the whole duration, so a shower without a cap would have
    // gone beyond five.
    e.runFrames(20);
    ASSERT_EQ(m.list.size(), 5u);
    for (const auto& copy : m.list) {
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->activeSelf());
        EXPECT_EQ(copy->transform().parent(), &shower.transform());
        // Copies are spread flat around the shower's own position: no height offset, and a
        // distance below the radius of 3.
        Vector3 offset = copy->transform().position() - Vector3(5, 0, 5);
        EXPECT_FLOAT_EQ(offset.y, 0.0f);
        EXPECT_LT(offset.magnitude(), 3.0f);
        float yaw = copy->transform().localEulerAngles().y;
        EXPECT_GE(yaw, 0.0f);
        // The small allowance covers rounding when the rotation is converted back to angles.
        EXPECT_LT(yaw, 90.0f + 1e-3f);
    }
    shower.setActive(false);
    EXPECT_TRUE(m.list.empty());
    // The list is emptied at once on disabling, but the child count is checked after a frame, when
    // the destroyed copies have left the hierarchy.
    e.runFrame();
    EXPECT_EQ(shower.transform().childCount(), 0u) << "copies are destroyed when disabled";
    // A long frame: several at once, still capped at the number.
    shower.setActive(true);
    m.step(0.9f);
    EXPECT_EQ(m.list.size(), 3u);  // 0.4 + 0.9 = 1.3 s: three intervals
    // Ten seconds hold 25 intervals, but three of the five have already been made, so just two
    // more appear. The next step adds none and the counter stays at 5.
    m.step(10.0f);
    EXPECT_EQ(m.list.size(), 5u);
    m.step(10.0f);
    EXPECT_EQ(m.recordNumber, 5);
}

TEST_F(EffectsTest, ParticleScaleMultipliesStartSizesAndFeedsMaterials) {
    auto& fx = e.createObject("Fx");
    fx.setActive(false);
    // The asset system takes ownership of the material; the particle system is given a reference
    // to it.
    auto* material = e.assets().adopt(std::make_unique<engine::Material>("Tavrin/Particle"));
    auto& child = e.createObject("Sparks");
    child.transform().setParent(&fx.transform());
    auto& ps = child.addComponent<engine::ParticleSystem>();
    ps.startSize = 2.0f;
    ps.material = engine::Ref<engine::Material>(*material);
    auto& scale = fx.addComponent<ParticleSystemScale>();
    scale.psScale = {3, 1, 1};
    fx.setActive(true);
    e.runFrame();
    EXPECT_FLOAT_EQ(ps.startSize, 6.0f) << "only x acts on the size";
    ASSERT_EQ(scale.mat.size(), 1u);
    scale.SetScaleInParticleSystem({0.5f, 2, 2});
    // The factor acts on the current size, not on the authored one: 2 * 3 = 6, then 6 * 0.5 = 3.
    // Calling it twice with the same scale therefore changes the size twice.
    EXPECT_FLOAT_EQ(ps.startSize, 3.0f) << "each call multiplies again";
    fx.transform().setPosition({1, 2, 3});
    // Called directly, as this scene has no camera. The object's position goes through the given
    // matrix, z = 3 + 10 = 13, and the scale sent is the one from the latest call.
    scale.applyCamera(engine::Matrix4x4::translate({0, 0, 10}));
    EXPECT_EQ(material->getVector("_Position"), engine::Vector4(1, 2, 13, 0));
    EXPECT_EQ(material->getVector("_Scale"), engine::Vector4(0.5f, 2, 2, 1));
}

TEST_F(EffectsTest, ParticleScaleFeedsEachCameraThatDrawsItsLayer) {
    auto& fx = e.createObject("Fx");
    fx.setLayer(3);
    fx.setActive(false);
    auto* material = e.assets().adopt(std::make_unique<engine::Material>("Tavrin/Particle"));
    fx.addComponent<engine::ParticleSystem>().material = engine::Ref<engine::Material>(*material);
    fx.addComponent<ParticleSystemScale>().psScale = {2, 2, 2};
    fx.transform().setPosition({0, 0, 5});
    fx.setActive(true);
    auto& blind = e.createObject("Blind").addComponent<render::Camera>();
    // Clears bit 3 and leaves the other layers on, so this camera draws everything but the
    // effect's layer.
    blind.cullingMask = ~(1 << 3);
    blind.sceneObject().transform().setPosition({0, 0, -100});
    e.runFrame();
    EXPECT_FALSE(material->hasProperty("_Position")) << "no camera draws layer 3";
    auto& cam = e.createObject("Cam").addComponent<render::Camera>();
    // The camera stands at z = 1 and the effect at z = 5. The blind camera at z = -100 is still
    // there, and a value taken from it would give a very different depth.
    cam.sceneObject().transform().setPosition({0, 0, 1});
    e.runFrame();
    // View space looks down -z: the object 4 in front of the camera is at z = -4.
    EXPECT_EQ(material->getVector("_Position"), engine::Vector4(0, 0, -4, 0));
    EXPECT_EQ(material->getVector("_Scale"), engine::Vector4(2, 2, 2, 1));
}

// One zero part switches the whole scaling off: the start size keeps its default of 1 instead of
// becoming 0, and the material gets neither property, even when applyCamera is called directly.
TEST_F(EffectsTest, ParticleScaleWithAZeroPartChangesNothing) {
    auto& fx = e.createObject("Fx");
    fx.setActive(false);
    auto* material = e.assets().adopt(std::make_unique<engine::Material>("Tavrin/Particle"));
    auto& ps = fx.addComponent<engine::ParticleSystem>();
    ps.material = engine::Ref<engine::Material>(*material);
    auto& scale = fx.addComponent<ParticleSystemScale>();
    scale.psScale = {0, 1, 1};
    fx.setActive(true);
    e.runFrame();
    EXPECT_FLOAT_EQ(ps.startSize, 1.0f);
    EXPECT_FALSE(scale.enableScale);
    scale.applyCamera(engine::Matrix4x4::identity());
    EXPECT_FALSE(material->hasProperty("_Position"));
    EXPECT_FALSE(material->hasProperty("_Scale"));
}

}  // namespace
}  // namespace world
