// The UI camera's pass over the widget toolkit's draw list: textured and solid quads, clip
// boxes, list order, and text runs drawn as boxes.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/engine/Transform.h"
#include "platform/gui/DrawList.h"

namespace {

using engine::Color32;
using engine::Vector2;
using engine::Vector3;
using rendertest::Scene;

// The toolkit's units: 90 pixels span 2 world units (UI Root scale 2 / 90).
constexpr float kUnit = 2.0f / 90.0f;

gui::DrawItem quad(float x, float y, float w, float h, engine::Color c,
                   std::shared_ptr<const engine::Texture> tex = nullptr,
                   std::array<Vector2, 2> uv = {Vector2{0, 0}, Vector2{1, 1}}) {
    gui::DrawItem it;
    const float x0 = (x - 80) * kUnit, y0 = (y - 45) * kUnit;
    const float x1 = x0 + w * kUnit, y1 = y0 + h * kUnit;
    it.corners = {Vector3{x0, y0, 0}, Vector3{x0, y1, 0}, Vector3{x1, y1, 0}, Vector3{x1, y0, 0}};
    it.uv = {uv[0], Vector2{uv[0].x, uv[1].y}, uv[1], Vector2{uv[1].x, uv[0].y}};
    it.texture = std::move(tex);
    it.color = c;
    return it;
}

void clipTo(gui::DrawItem& it, float x, float y, float w, float h) {
    it.clipped = true;
    it.clipMin = {(x - 80) * kUnit, (y - 45) * kUnit};
    it.clipMax = {(x + w - 80) * kUnit, (y + h - 45) * kUnit};
}

struct UiScene : Scene {
    gui::DrawList list;
    render::Camera& ui;
    UiScene() : ui(camera("Camera")) {
        ui.orthographicSize = 1;
        ui.transform().setPosition({0, 0, -1});
        ui.setDrawListSource([this] { return &list; });
    }
};

std::shared_ptr<const engine::Texture> atlas() {
    // A 16x16 atlas: four 8x8 cells (red, green, blue, a white frame for nine-slicing).
    return std::make_shared<engine::Texture>(rendertest::makeImage(16, 16, [](int x, int y) {
        if (y < 8) return x < 8 ? Color32{220, 40, 40} : Color32{40, 200, 60};
        if (x < 8) return Color32{50, 70, 230};
        const bool border = x == 8 || x == 15 || y == 8 || y == 15;
        return border ? Color32{255, 255, 255} : Color32{255, 255, 255, 90};
    }));
}

TEST(UiPass, ClippedPanelGolden) {
    UiScene s;
    auto tex = atlas();
    // Panel background, then a nine-sliced frame of the white cell (corners 2 texels).
    s.list.items.push_back(quad(10, 10, 140, 70, {0.25f, 0.25f, 0.3f, 1}));
    const float cell = 8.0f / 16.0f, t = 2.0f / 16.0f;
    const float u[4] = {cell, cell + t, 1 - t, 1}, v[4] = {0, t, cell - t, cell};
    const float xs[4] = {14, 18, 142, 146}, ys[4] = {14, 18, 72, 76};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            s.list.items.push_back(quad(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j],
                                        {0.9f, 0.8f, 0.4f, 1}, tex,
                                        {Vector2{u[i], v[j]}, Vector2{u[i + 1], v[j + 1]}}));
    // A scrolled column of atlas sprites, clipped by the panel's inner box: the first and the
    // last are cut.
    const float cells[3][2] = {{0, 0.5f}, {0.5f, 0.5f}, {0, 0}};
    for (int k = 0; k < 5; ++k) {
        const float* c = cells[k % 3];
        auto it = quad(24 + 25 * k, 8 + 12 * k, 24, 24, {1, 1, 1, 0.85f}, tex,
                       {Vector2{c[0], c[1]}, Vector2{c[0] + cell, c[1] + cell}});
        clipTo(it, 18, 18, 124, 54);
        s.list.items.push_back(it);
    }
    // A label: drawn as a box of its colour until the text layer lands.
    gui::DrawItem label = quad(30, 60, 60, 8, {1, 1, 1, 0.6f});
    label.kind = gui::DrawKind::text;
    label.text.text = "hello";
    s.list.items.push_back(label);
    s.engine.runFrame();
    rendertest::expectGolden(rendertest::screenImage(s.rs), "ui_clipped_panel");
}

TEST(UiPass, ItemsDrawInListOrderInsideTheirClipBoxes) {
    UiScene s;
    s.list.items.push_back(quad(0, 0, 160, 90, {1, 0, 0, 1}));
    auto green = quad(0, 0, 160, 90, {0, 1, 0, 1});
    clipTo(green, 40, 20, 30, 10);
    s.list.items.push_back(green);
    s.engine.runFrame();
    engine::Image im = rendertest::screenImage(s.rs);
    // Pixels are addressed from the top; the clip box is measured from the bottom.
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x) {
            const bool inside = x >= 40 && x < 70 && y >= 90 - 30 && y < 90 - 20;
            ASSERT_EQ(im.at(x, y)[1], inside ? 255 : 0) << x << "," << y;
        }
    EXPECT_EQ(s.rs.trace().of(render::TraceEvent::Kind::uiPass).size(), 1u);
}

}  // namespace
