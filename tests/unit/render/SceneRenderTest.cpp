// Cameras drawing scenes: golden pictures of sprites with alpha and of a perspective box,
// queues, culling, camera order, clear flags and determinism.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/engine/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace {

using engine::Color32;
using rendertest::Scene;

engine::Texture& disc(render::RenderSystem& rs, Color32 c) {
    // A 32x32 disc fading out towards its rim.
    return rs.createTexture(rendertest::makeImage(32, 32, [c](int x, int y) {
        const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
        const float r = std::sqrt(dx * dx + dy * dy) / 16.0f;
        const auto a = static_cast<std::uint8_t>(r >= 1.0f ? 0 : 255.0f * (1.0f - r * r));
        return Color32{c.r, c.g, c.b, a};
    }));
}

engine::Texture& solid(render::RenderSystem& rs) {
    return rs.createTexture(rendertest::makeImage(4, 4, [](int, int) {
        return Color32{255, 255, 255, 255};
    }));
}

render::SpriteRenderer& sprite(Scene& s, engine::Texture& tex, engine::Vector3 pos,
                               float alpha = 1.0f) {
    engine::SceneObject& o = s.engine.createObject("sprite");
    auto& r = o.addComponent<render::SpriteRenderer>();
    r.texture = engine::Ref<engine::Texture>(tex);
    r.pixelsPerUnit = 16;  // 32 texels = 2 world units
    r.color.a = alpha;
    o.transform().setPosition(pos);
    return r;
}

TEST(SceneRender, OverlappingSpritesWithAlpha) {
    Scene s;
    render::Camera& cam = s.camera();
    cam.orthographicSize = 3;  // 90 pixels = 6 units: 15 pixels per unit
    sprite(s, disc(s.rs, {255, 40, 40}), {-1.2f, 0.3f, 0});
    sprite(s, disc(s.rs, {40, 255, 40}), {0.0f, -0.5f, -1}, 0.75f);
    sprite(s, disc(s.rs, {60, 90, 255}), {1.1f, 0.4f, -2}, 0.5f);
    // A stretched, rotated sprite takes the triangle path.
    auto& tilted = sprite(s, disc(s.rs, {255, 255, 0}), {3.2f, -1.0f, -3}, 0.8f);
    tilted.transform().setRotation(engine::Quaternion::euler(0, 0, 30));
    tilted.transform().setLocalScale({1.5f, 0.6f, 1});
    s.engine.runFrame();
    rendertest::expectGolden(rendertest::screenImage(s.rs), "sprites_alpha");
}

TEST(SceneRender, PerspectiveBoxWithDepth) {
    Scene s;
    render::Camera& cam = s.camera("Main Camera", false);
    cam.fieldOfView = 50;
    cam.transform().setPosition({0, 1.5f, -5});
    cam.transform().lookAt({0, 0, 0});
    const Color32 faces[6] = {{230, 60, 60}, {120, 30, 30}, {60, 230, 60},
                              {30, 120, 30}, {60, 60, 230}, {30, 30, 120}};
    auto mesh = render::Mesh::coloredBox(faces);
    engine::SceneObject& a = s.engine.createObject("box a");
    a.addComponent<render::MeshRenderer>(mesh);
    a.transform().setRotation(engine::Quaternion::euler(0, 35, 0));
    a.transform().setLocalScale({1.6f, 1.6f, 1.6f});
    // A second box pushed through the first: the depth buffer cuts where they meet.
    engine::SceneObject& b = s.engine.createObject("box b");
    b.addComponent<render::MeshRenderer>(mesh);
    b.transform().setPosition({1.1f, 0.2f, -0.3f});
    b.transform().setRotation(engine::Quaternion::euler(20, -25, 10));
    engine::SceneObject& c = s.engine.createObject("sphere");
    c.addComponent<render::MeshRenderer>(render::Mesh::sphere(8, 12)).color = {0.9f, 0.9f, 0.5f, 1};
    c.transform().setPosition({-1.9f, 0.2f, 0.5f});
    s.engine.runFrame();
    rendertest::expectGolden(rendertest::screenImage(s.rs), "perspective_box");
}

TEST(SceneRender, SameSceneSamePixelsEveryFrame) {
    Scene s;
    s.camera();
    sprite(s, disc(s.rs, {255, 40, 40}), {0.3f, 0.2f, 0}, 0.6f);
    s.engine.runFrame();
    engine::Image first = rendertest::screenImage(s.rs);
    s.engine.runFrame();
    EXPECT_EQ(first, rendertest::screenImage(s.rs));
}

TEST(SceneRender, CullingMaskSkipsOtherLayers) {
    Scene s;
    render::Camera& cam = s.camera();
    auto& r = sprite(s, solid(s.rs), {0, 0, 0});
    r.sceneObject().setLayer(5);
    cam.cullingMask = ~(1 << 5);
    s.engine.runFrame();
    engine::Image hidden = rendertest::screenImage(s.rs);
    const std::uint8_t* centre = hidden.at(80, 45);
    EXPECT_EQ(centre[0], 26);  // background 0.1
    cam.cullingMask = 1 << 5;
    s.engine.runFrame();
    EXPECT_EQ(rendertest::screenImage(s.rs).at(80, 45)[0], 255);
}

TEST(SceneRender, CamerasDrawInDepthOrderAndClearAsAsked) {
    Scene s;
    render::Camera& back = s.camera("back");
    render::Camera& front = s.camera("front");
    front.depth = 1;
    back.depth = 0;
    front.clearFlags = render::ClearFlags::depth;  // keeps the back camera's picture
    front.cullingMask = 1 << 3;
    back.cullingMask = 1;
    auto& r = sprite(s, solid(s.rs), {0, 0, 0});
    r.color = {1, 0, 0, 1};
    r.sceneObject().setLayer(3);
    s.engine.runFrame();
    engine::Image im = rendertest::screenImage(s.rs);
    EXPECT_EQ(im.at(80, 45)[0], 255);  // drawn by the front camera
    EXPECT_EQ(im.at(2, 2)[2], 51);     // background of the back camera (0.2 blue)
    std::vector<render::Camera*> order = render::Camera::allCameras(s.engine);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], &back);
    // Swapping depths swaps the order: the front camera clears nothing of its own now and the
    // back camera's solid clear hides the sprite.
    back.depth = 2;
    s.engine.runFrame();
    EXPECT_EQ(rendertest::screenImage(s.rs).at(80, 45)[0], 26);
}

TEST(SceneRender, OpaqueBeforeTransparentWhateverTheirOrder) {
    Scene s;
    s.camera();
    // Transparent sprite added first, nearer; the opaque box behind it still shows through.
    auto& glass = sprite(s, solid(s.rs), {0, 0, -1}, 0.5f);
    glass.pixelsPerUnit = 1;
    engine::SceneObject& box = s.engine.createObject("box");
    box.addComponent<render::MeshRenderer>(render::Mesh::box()).color = {1, 0, 0, 1};
    box.transform().setLocalScale({3, 3, 1});
    s.engine.runFrame();
    const std::uint8_t* p = rendertest::screenImage(s.rs).at(80, 45);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 128);  // half white over red
}

}  // namespace
