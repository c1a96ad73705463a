// The helpers that reach widgets, renderers, cameras and tweens: CommonMethod, GlideNum,
// GetRenderersInChildren and FindCamera, on real toolkit, renderer and tween objects.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/gui/Label.h"
#include "platform/gui/Sprite.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/tween/TweenManager.h"
#include "util/CommonMethod.h"
#include "util/Util2.h"

namespace util {
namespace {

// Runs the widget, renderer, camera and tween helpers against real engine objects. Each test
// builds a small scene through the fixture's engine, calls a helper and checks the objects or the
// returned pointers. The clock is set to ten frames a second, so the tween test can count frames
// as tenths of a second.
class UiHelpersTest : public ::testing::Test {
protected:
    UiHelpersTest() { e.clock().setTargetFrameRate(10); }
    engine::SceneObject& child(const std::string& name, engine::SceneObject& parent) {
        engine::SceneObject& o = e.createObject(name);
        o.transform().setParent(&parent.transform(), false);
        return o;
    }
    engine::Engine e;
};

TEST_F(UiHelpersTest, GreySpritesAndMeasureWidgets) {
    engine::SceneObject& root = e.createObject("Panel");
    auto& a = child("A", root).addComponent<gui::Sprite>();
    auto& b = child("B", root).addComponent<gui::Sprite>();
    engine::SceneObject& hidden = child("Hidden", root);
    auto& c = hidden.addComponent<gui::Sprite>();
    // Only the object is switched off; its sprite stays attached, so the walk over the children
    // has something to skip.
    hidden.setActive(false);
    a.setSize(100, 40);
    b.setSize(20, 20);
    b.transform().setLocalPosition({100, 50, 0});
    CommonMethod::SetObjAllGary(root, true);
    // Greying sets the colour to opaque black, and switching it off again sets white.
    EXPECT_EQ(a.color(), engine::Color(0, 0, 0, 1));
    EXPECT_EQ(b.color(), engine::Color(0, 0, 0, 1));
    EXPECT_EQ(c.color(), engine::Color(1, 1, 1, 1)) << "inactive descendants are left alone";
    CommonMethod::SetObjAllGary(root, false);
    EXPECT_EQ(a.color(), engine::Color(1, 1, 1, 1));
    // Centred pivots: a covers x -50..50, y -20..20; b covers x 90..110, y 40..60.
    engine::Vector3 size = CommonMethod::CalcObjChildLength(&root);
    // The joined box runs from x -50 to 110 and from y -20 to 60, which gives 160 by 80.
    EXPECT_FLOAT_EQ(size.x, 160);
    EXPECT_FLOAT_EQ(size.y, 80);
    // Doubling the root's scale doubles the extents in the world, yet the result stays 160.
    root.transform().setLocalScale({2, 2, 2});
    EXPECT_FLOAT_EQ(CommonMethod::CalcObjChildLength(&root).x, 160) << "in the object's own space";
    EXPECT_EQ(CommonMethod::CalcObjChildLength(nullptr), engine::Vector3(0, 0, 0));
}

TEST_F(UiHelpersTest, GlideNumCountsTheLabelsText) {
    tween::TweenManager& tweens = tween::TweenManager::install(e);
    tweens.settings().defaultEase = tween::Ease::Linear;  // the game's start-up default
    auto lines = e.log().capture();
    auto& label = e.createObject("Gold").addComponent<gui::Label>();
    label.setText("0");
    // The count runs from 10 to 30 in 2 seconds. The label's present text, 0, is only logged and
    // is not the starting value.
    tween::Tween t = Util2::GlideNum(tweens, e.log(), label, 10, 30, 2);
    EXPECT_TRUE(lines->contains("[W] Util2 glideNum in"));
    EXPECT_TRUE(lines->contains("[W] label.text:0 fromNum:10 toNum:30 dotime:2"));
    t.play();
    // Ten frames are 1 second, half of the time, so linear easing gives 10 + 20 * 0.5 = 20.
    e.runFrames(10);
    EXPECT_EQ(label.text(), "20");
    // This makes 2.2 seconds in total. The extra frames pass the end, and the text must stay at
    // 30.
    e.runFrames(12);
    EXPECT_EQ(label.text(), "30");
    tween::Tween again = Util2::GlideNum(tweens, e.log(), label, 0, 5, 1);
    again.play();
    // The label goes before the new tween has run a frame. Only 0.3 of its 1 second passes
    // afterwards, so it is inactive because the label is gone and not because it finished.
    e.destroy(label.sceneObject());
    e.runFrames(3);  // the label is gone: the tween stops writing, nothing fails
    EXPECT_FALSE(again.isActive());
}

TEST_F(UiHelpersTest, RenderersInChildrenAndCamerasByName) {
    engine::SceneObject& root = e.createObject("Model");
    auto& body = child("Body", root).addComponent<render::MeshRenderer>(render::Mesh::box());
    engine::SceneObject& off = child("Off", root);
    off.addComponent<render::MeshRenderer>(render::Mesh::quad());
    off.setActive(false);
    // Added last but expected first: the result follows the hierarchy, parent before child, and
    // not the order of creation.
    auto& rootRenderer = root.addComponent<render::MeshRenderer>(render::Mesh::quad());
    auto found = Util2::GetRenderersInChildren(root);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], &rootRenderer);
    EXPECT_EQ(found[1], &body);

    auto& ui = e.createObject("UICamera").addComponent<render::Camera>();
    auto& mainCam = e.createObject("Main Camera").addComponent<render::Camera>();
    auto& twin = e.createObject("Main Camera").addComponent<render::Camera>();
    // The greater depth makes the twin draw after the other camera of the same name, which settles
    // which one is found.
    twin.depth = 5;
    EXPECT_EQ(Util2::FindCamera(e, "UICamera"), &ui);
    EXPECT_EQ(Util2::FindCamera(e, "Main Camera"), &mainCam) << "the first in drawing order";
    // Names are compared with case, and a missing name finds no camera.
    EXPECT_EQ(Util2::FindCamera(e, "main camera"), nullptr);
    EXPECT_EQ(Util2::FindCamera(e, std::nullopt), nullptr);
    mainCam.setEnabled(false);
    EXPECT_EQ(Util2::FindCamera(e, "Main Camera"), &twin) << "enabled cameras only";
}

}  // namespace
}  // namespace util
