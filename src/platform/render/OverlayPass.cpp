// The screen overlay: the engine's ScreenOverlay list (the immediate-mode GUI's controls) drawn
// over the back buffer after every camera, in screen pixels, at the end of the GUI phase. With
// the text layer attached its text runs arrive as glyph quads; without it they draw as boxes of
// their colour.
#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/gui/DrawList.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderSystem.h"

namespace render {

namespace {

// Pixels whose centres lie inside [lo, hi) along one axis.
int firstPixel(float edge) {
    return static_cast<int>(std::ceil(edge - 0.5f));
}

}  // namespace

void RenderSystem::drawOverlay() {
    const gui::ScreenOverlay* overlay = engine_.service<gui::ScreenOverlay>();
    if (!overlay || overlay->list.items.empty()) return;
    const gui::DrawList* list = overlay->drawn ? overlay->drawn(overlay->list) : nullptr;
    if (!list) list = &overlay->list;
    RenderTexture& target = screen();
    const int h = target.heightPx();
    const PixelRect all{0, 0, target.widthPx(), h};
    for (const gui::DrawItem& item : list->items) {
        RasterState st;
        st.blend = Blend::alpha;
        st.depthTest = DepthTest::always;
        st.depthWrite = false;
        const bool textured = item.kind == gui::DrawKind::quad && item.texture &&
                              !item.texture->image().pixels.empty();
        st.texture.image = textured ? &item.texture->image() : nullptr;
        st.tint = item.color.toColor32();
        st.clip = all;
        if (item.clipped)
            st.clip = PixelRect{firstPixel(item.clipMin.x), h - firstPixel(item.clipMax.y),
                                firstPixel(item.clipMax.x), h - firstPixel(item.clipMin.y)}
                          .intersect(all);
        if (st.clip.empty()) continue;
        // Corners: bottom-left, top-left, top-right, bottom-right, y up from the bottom.
        const float x0 = std::min(item.corners[0].x, item.corners[2].x);
        const float x1 = std::max(item.corners[0].x, item.corners[2].x);
        const float yTop = std::max(item.corners[1].y, item.corners[0].y);
        const float yBottom = std::min(item.corners[1].y, item.corners[0].y);
        device_->drawRect(target, st,
                          {x0, static_cast<float>(h) - yTop, x1, static_cast<float>(h) - yBottom,
                           item.uv[0].x, item.uv[0].y, item.uv[2].x, item.uv[2].y, 0.0f});
    }
}

}  // namespace render
