// The UI camera's pass: the widget toolkit's draw list, item by item in list order, projected
// through the camera, blended over the picture and cut by each item's clip box. Text items
// draw as boxes of their colour until the text layer draws glyphs.
#include <algorithm>
#include <cmath>

#include "platform/gui/DrawList.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace render {

namespace {

// Pixels whose centres lie inside the clip box, in image space.
PixelRect clipBox(const Camera& camera, const gui::DrawItem& item, int targetHeight) {
    const float z = item.corners[0].z;
    engine::Vector3 a = camera.worldToScreenPoint({item.clipMin.x, item.clipMin.y, z});
    engine::Vector3 b = camera.worldToScreenPoint({item.clipMax.x, item.clipMax.y, z});
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    auto first = [](float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); };
    return {first(x0), targetHeight - first(y1), first(x1), targetHeight - first(y0)};
}

}  // namespace

void RenderSystem::drawUi(Camera& camera, RenderTexture& target) {
    const gui::DrawList* list = camera.drawListSource()();
    if (!list) return;
    trace_.record(TraceEvent::Kind::uiPass, [&](TraceEvent& ev) {
        ev.name = std::to_string(list->items.size());
        ev.destWidth = target.widthPx();
        ev.destHeight = target.heightPx();
        ev.poolInUse = pool_.inUse();
    });
    active_ = &target;
    engine::Rect r = camera.pixelRect();
    const int h = target.heightPx();
    const PixelRect view = PixelRect{static_cast<int>(r.x), h - static_cast<int>(r.y + r.height),
                                     static_cast<int>(r.x + r.width), h - static_cast<int>(r.y)}
                               .intersect({0, 0, target.widthPx(), h});
    for (const gui::DrawItem& item : list->items) {
        RasterState st;
        st.blend = Blend::alpha;
        st.depthTest = DepthTest::always;
        st.depthWrite = false;
        const bool textured = item.kind == gui::DrawKind::quad && item.texture &&
                              !item.texture->image().pixels.empty();
        st.texture.image = textured ? &item.texture->image() : nullptr;
        st.tint = item.color.toColor32();
        st.clip = item.clipped ? clipBox(camera, item, h).intersect(view) : view;
        if (st.clip.empty()) continue;
        const engine::Vector3 corners[4] = {item.corners[0], item.corners[1], item.corners[2],
                                            item.corners[3]};
        const engine::Vector2 uv[4] = {item.uv[0], item.uv[1], item.uv[2], item.uv[3]};
        drawQuad(camera, corners, uv, st);
    }
}

}  // namespace render
