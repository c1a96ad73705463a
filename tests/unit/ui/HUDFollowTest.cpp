// The follower through a world camera and a UI camera, and the label, sprite and icon kinds.
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/text/BitmapFont.h"
#include "platform/text/TextSystem.h"
#include "ui/HUDIconName.h"
#include "ui/HUDSprite.h"
#include "ui/HUDText.h"
#include "ui/UIFollowTarget.h"
#include "unit/gui/GuiFixture.h"

namespace guitest {
namespace {

using engine::Vector3;

// Checks the follower against positions recomputed from a world camera and a UI camera, then the
// label, sprite and icon HUD components on the plain GUI fixture. The fixture wires the target,
// both cameras and the offset before a frame runs, so a follow test moves the hero, steps the
// engine and reads the follower's place. The HUD tests add entries themselves and step frames
// until the stay runs out. Lifetimes depend on the frame step, about 30 frames a second, so frame
// counts and stay times have to be changed together.
class FollowTest : public GuiTest {
protected:
    FollowTest() {
        engine::SceneObject& w = e.createObject("World Camera");
        world = &w.addComponent<render::Camera>();
        w.transform().setPosition({0, 2, -10});
        engine::SceneObject& u = child(*rootObject, "Camera");
        ui = &u.addComponent<render::Camera>();
        ui->orthographic = true;
        ui->orthographicSize = 1;
        u.transform().setLocalPosition({0, 0, -700});
        hero = &e.createObject("hero");
        follower = &child(*rootObject, "head");
        follow = &follower->addComponent<ui::UIFollowTarget>();
        follow->target = *hero;
        follow->gameCamera = *world;
        follow->uiCamera = *ui;
        follow->offset = {0, 1.5f, 0};
    }
    // Where the follower must stand, computed from the two cameras' own conversions.
    Vector3 expectedLocal() const {
        // The offset enters twice: here in world units before projection, and on the next line in
        // viewport units. With (0, 1.5, 0) the projected point is therefore raised by another 1.5
        // viewport heights, and the expectation has to keep both to match the follower.
        Vector3 v = world->worldToViewportPoint(hero->transform().position() + follow->offset);
        Vector3 p = ui->viewportToWorldPoint(v + follow->offset);
        Vector3 local = rootObject->transform().inverseTransformPoint(p);
        // Floor differs from truncation left of or below the origin: -3.2 becomes -4, not -3.
        // Depth is dropped, so the follower stays in the root's plane.
        return {std::floor(local.x), std::floor(local.y), 0};
    }
    render::Camera* world = nullptr;
    render::Camera* ui = nullptr;
    engine::SceneObject* hero = nullptr;
    engine::SceneObject* follower = nullptr;
    ui::UIFollowTarget* follow = nullptr;
};

TEST_F(FollowTest, TracksAMovingTargetThroughTheCameras) {
    // Lower than any position the follower can take here, so the first pass of the "moved right"
    // check holds without a special case.
    float lastX = -1e9f;
    for (int i = 0; i < 5; ++i) {
        // x runs from -2 to 2, which covers both sides of the root's origin. The hero moves before
        // the frame, so the follower and expectedLocal() work from the same position.
        hero->transform().setPosition({-2.0f + float(i), 0.5f * float(i), 3.0f});
        e.runFrames(1);
        const Vector3 at = follower->transform().localPosition();
        EXPECT_TRUE(near3(at, expectedLocal())) << i;
        // near3 allows a tolerance, so the whole-unit snap needs this exact comparison of its own.
        EXPECT_EQ(at.x, std::floor(at.x));
        EXPECT_GT(at.x, lastX);  // the target moved right, so does its head-up object
        lastX = at.x;
    }
}

TEST_F(FollowTest, PerspectiveUiCameraPutsTheObjectOnThePlaneZZero) {
    ui->orthographic = false;
    hero->transform().setPosition({1, 0, 4});
    // Called directly with a zero offset and no frame run, so the result comes from this call and
    // not from the component's update.
    ui::UIFollowTarget::ToView(world, ui, hero, follower, {});
    EXPECT_NEAR(follower->transform().position().z, 0.0f, 1e-4f);
    // A missing piece leaves the object where it is.
    follower->transform().setPosition({5, 5, 5});
    ui::UIFollowTarget::ToView(world, nullptr, hero, follower, {});
    EXPECT_TRUE(near3(follower->transform().position(), {5, 5, 5}));
}

TEST_F(FollowTest, MissingTargetLogsOnceAndDisables) {
    // Capture starts before the component exists; otherwise an error logged in its first frame
    // would be missed and the count would be 0.
    auto log = e.log().capture();
    engine::SceneObject& o = child(*rootObject, "lost");
    auto& f = o.addComponent<ui::UIFollowTarget>();
    // Three frames rather than one, so a component that kept complaining would log more than once.
    e.runFrames(3);
    EXPECT_FALSE(f.enabled());
    int seen = 0;
    // The whole line is compared, level prefix included, so the same text logged as a warning
    // would not count.
    for (const std::string& line : log->lines())
        seen += line == "[E] Expected to have 'target' set to a valid transform";
    EXPECT_EQ(seen, 1);
}

std::shared_ptr<text::BitmapFont> tinyFont() {
    auto atlas = std::make_shared<engine::Texture>(engine::Image(16, 16));
    std::string error;
    auto f = text::BitmapFont::parse(
        R"({"size": 8, "glyphs": [{"char": "1", "x": 0, "y": 0, "width": 4, "height": 8}]})", atlas,
        error);
    // An ASSERT cannot be used in a function that returns a value. A failed parse is reported with
    // its error text, and the caller then gets an empty pointer.
    EXPECT_TRUE(f) << error;
    return std::shared_ptr<text::BitmapFont>(std::move(f));
}

TEST_F(GuiTest, HudTextLabelsTakeTheComponentsSettingsAndSortFonts) {
    text::FontLibrary& fonts = text::TextSystem::of(e).fonts();
    fonts.add("Digits", tinyFont());
    engine::SceneObject& holder = child(*rootObject, "dmg");
    auto& hud = holder.addComponent<ui::HUDText>();
    hud.effect = gui::LabelEffect::Outline;
    hud.fontSize = 24;
    hud.ambigiousFont();
    hud.setAmbigiousFont("Digits");
    EXPECT_EQ(hud.bitmapFont, "Digits");
    EXPECT_EQ(hud.ambigiousFont(), "Digits");
    // Effect, size and font are set before this call, because the checks below expect the new
    // label to carry them already. The second entry covers absent text and an all-zero colour.
    hud.Add(std::string("123"), {1, 0, 0, 1}, 1.0f);
    hud.Add(std::nullopt, {0, 0, 0, 0}, 1.0f);
    ASSERT_EQ(hud.mList.size(), 2u);
    gui::Label& l = *hud.mList[0].label;
    EXPECT_EQ(l.text(), "123");
    EXPECT_EQ(l.font(), "Digits");
    EXPECT_EQ(l.fontSize(), 24);
    EXPECT_EQ(l.effect, gui::LabelEffect::Outline);
    EXPECT_EQ(l.overflow(), gui::LabelOverflow::ResizeFreely);
    EXPECT_EQ(l.alignment, gui::LabelAlignment::Center);
    EXPECT_EQ(l.color().r, 1.0f);
    // The colour passed in has alpha 1, yet the label starts invisible: no frame has run, so
    // nothing has faded it in.
    EXPECT_EQ(l.alpha(), 0.0f);
    EXPECT_EQ(hud.mList[1].label->color().r, 1.0f);  // transparent black keeps the colour
    EXPECT_EQ(l.sceneObject().name(), "0");
    EXPECT_TRUE(hud.isVisible());
    // 40 frames are about 1.3 s, past the 1 s stay of both entries, which then sit in the unused
    // list for reuse.
    e.runFrames(40);
    EXPECT_FALSE(hud.isVisible());
    EXPECT_EQ(hud.mUnused.size(), 2u);
}

TEST_F(GuiTest, HudSpriteRunsOnRealTimeAndExpiresAfterItsCurves) {
    engine::SceneObject& holder = child(*rootObject, "icons");
    auto& hud = holder.addComponent<ui::HUDSprite>();
    e.runFrames(1);
    hud.Add("crit", 0.5f);
    ASSERT_EQ(hud.mList.size(), 1u);
    EXPECT_EQ(hud.mList[0].sprite->spriteName, "crit");
    const float t0 = hud.mList[0].time;
    int frames = 0;
    // The frame limit turns an entry that never expires into a failed check instead of an endless
    // loop.
    while (hud.isVisible() && frames < 300) {
        e.runFrames(1);
        ++frames;
    }
    // Rise and fade start after the stay; the entry ends 3 s (the curves' last key) later.
    const float ended = static_cast<float>(e.clock().realtimeSinceStartup()) - t0;
    // 0.5 s of stay plus 3 s of curve gives 3.5 s. The upper bound leaves about three frames for
    // the expiry to be noticed.
    EXPECT_GT(ended, 3.5f);
    EXPECT_LT(ended, 3.6f);
}

TEST_F(GuiTest, HudIconNameShowsItsOwnObjectAndHidesItWhenTimeIsUp) {
    engine::SceneObject& o = child(*rootObject, "iconName");
    o.addComponent<gui::Widget>();
    child(o, "Icon").addComponent<gui::Sprite>();
    child(o, "Name").addComponent<gui::Label>();
    auto& hud = o.addComponent<ui::HUDIconName>();
    hud.postionYMax = 50;
    e.runFrames(1);  // no entry yet: nothing moves
    EXPECT_TRUE(near3(o.transform().localPosition(), {0, 0, 0}));
    // Hidden by hand first, so the active check below proves that Set itself shows the object.
    o.setActive(false);
    hud.Set("sword", "斩击", 1.0f);
    EXPECT_TRUE(o.activeSelf());
    EXPECT_EQ(o.find("Icon")->getComponent<gui::Sprite>()->spriteName, "sword");
    EXPECT_EQ(o.find("Name")->getComponent<gui::Label>()->text(), "斩击");
    // 15 frames are half of the 1 s stay, so the object has risen but is still shown. The next 30
    // take it to 1.5 s, past the end.
    e.runFrames(15);
    EXPECT_GT(o.transform().localPosition().y, 0.0f);
    e.runFrames(30);
    EXPECT_FALSE(o.activeSelf());
}

}  // namespace
}  // namespace guitest
