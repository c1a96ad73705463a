// The UI camera's render camera: drawn after the scene's cameras, seeing no renderers, following
// the UI camera's size, and clearing the screen only when nothing drew it before.
#include <gtest/gtest.h>

#include "boot/UiRendering.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/gui/Sprite.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"

namespace {

struct UiScene {
    engine::Engine e;
    render::RenderSystem& rs = render::RenderSystem::of(e);
    engine::SceneObject& root = gui::createUiRoot(e);
    UiScene() {
        e.screen().setSize(64, 36);
        auto& s = e.createObject("Box").addComponent<gui::Sprite>();
        s.transform().setParent(&root.transform(), false);
        s.setWidth(100);
        s.setHeight(100);
        s.setColor({0, 1, 0, 0.5f});
    }
    const std::uint8_t* pixel(int x, int y) { return rs.screen().image().at(x, y); }
};

TEST(UiRendering, TheUiIsDrawnLastOverWhatever) {
    UiScene s;
    boot::UiRendering* ui = boot::UiRendering::attach(s.e);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(boot::UiRendering::attach(s.e), ui);  // once
    render::Camera* cam = ui->camera();
    ASSERT_NE(cam, nullptr);
    // A box in the world at the UI's place is not the UI camera's to draw.
    auto& box = s.e.createObject("Crate").addComponent<render::MeshRenderer>(render::Mesh::box());
    box.transform().setLocalScale({10, 10, 10});
    s.e.runFrame();
    // Half-transparent green over a cleared black screen, nothing of the box.
    EXPECT_EQ(s.pixel(32, 18)[0], 0);
    EXPECT_EQ(s.pixel(32, 18)[1], 128);
    EXPECT_EQ(s.pixel(32, 18)[3], 255);
    EXPECT_EQ(s.pixel(0, 0)[1], 0);
    // A scene camera first: its picture stays under the UI.
    auto& scene = s.e.createObject("Main Camera").addComponent<render::Camera>();
    scene.clearFlags = render::ClearFlags::solidColor;
    scene.backgroundColor = {1, 0, 0, 1};
    scene.cullingMask = 0;
    s.e.runFrame();
    EXPECT_EQ(s.pixel(0, 0)[0], 255);
    EXPECT_EQ(s.pixel(32, 18)[0], 127);
    EXPECT_EQ(s.pixel(32, 18)[1], 128);
    // The UI camera's size carries over: at half the size the sprite is twice as wide.
    EXPECT_EQ(s.pixel(35, 18)[1], 0);
    s.root.getComponentInChildren<gui::UiCamera>()->orthographicSize = 0.5f;
    s.e.runFrame();
    EXPECT_EQ(cam->orthographicSize, 0.5f);
    EXPECT_EQ(s.pixel(35, 18)[1], 128);
}

}  // namespace
