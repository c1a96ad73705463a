// Widget geometry: the pivot-placed rectangle and its world corners.
#include "platform/gui/Widget.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/gui/DrawList.h"
#include "platform/gui/Panel.h"

namespace gui {

// Keeps a widget's rectangle and turns it into world-space quads for the draw list. The size
// setters clamp to kMinSize and, like the pivot setter, stop early when the value stays the same;
// a real change goes through invalidateLayout to the panels above. Corners are worked out from
// pivot and size on each call, in one order throughout: (x0, y0), (x0, y1), (x1, y1), (x1, y0).
void Widget::setWidth(int w) {
    const int v = std::max(w, kMinSize);
    if (v == width_) return;
    width_ = v;
    invalidateLayout();
}

void Widget::setHeight(int h) {
    const int v = std::max(h, kMinSize);
    if (v == height_) return;
    height_ = v;
    invalidateLayout();
}

void Widget::setPivot(Pivot p) {
    if (p == pivot_) return;
    pivot_ = p;
    invalidateLayout();
}

// The pivot fraction says where the local origin lies in the rectangle: at width 100, a fraction
// of 0.5 gives x from -50 to 50, and 0 gives 0 to 100.
std::array<engine::Vector3, 4> Widget::localCorners() const {
    const engine::Vector2 f = pivotFraction(pivot_);
    const float x0 = -f.x * static_cast<float>(width_);
    const float y0 = -f.y * static_cast<float>(height_);
    const float x1 = x0 + static_cast<float>(width_);
    const float y1 = y0 + static_cast<float>(height_);
    return {engine::Vector3(x0, y0, 0), engine::Vector3(x0, y1, 0), engine::Vector3(x1, y1, 0),
            engine::Vector3(x1, y0, 0)};
}

std::array<engine::Vector3, 4> Widget::worldCorners() const {
    std::array<engine::Vector3, 4> c = localCorners();
    const engine::Transform& t = transform();
    for (auto& p : c) p = t.transformPoint(p);
    return c;
}

engine::Vector3 Widget::localCenter() const {
    const auto c = localCorners();
    return (c[0] + c[2]) * 0.5f;
}

engine::Vector3 Widget::worldCenter() const {
    return transform().transformPoint(localCenter());
}

// Starts at the widget's own object and climbs, so the nearest panel wins; whether that panel is
// enabled isn't tested.
Panel* Widget::panel() const {
    for (const engine::Transform* t = &transform(); t; t = t->parent())
        if (Panel* p = t->sceneObject().getComponent<Panel>()) return p;
    return nullptr;
}

void Widget::invalidateLayout() const {
    if (isActiveAndEnabled()) notifyPanels();
}

void Widget::notifyPanels() const {
    invalidatePanelsAbove(sceneObject());
}

// Copies clip, panel depth and alpha from the context, so these must be set before the call. The
// item is returned for the caller to complete, as with a texture.
DrawItem& Widget::appendQuad(DrawContext& context, float x0, float y0, float x1, float y1, float u0,
                             float v0, float u1, float v1) const {
    DrawItem& item = context.list->items.emplace_back();
    const engine::Transform& t = transform();
    item.kind = DrawKind::quad;
    item.corners = {t.transformPoint({x0, y0, 0}), t.transformPoint({x0, y1, 0}),
                    t.transformPoint({x1, y1, 0}), t.transformPoint({x1, y0, 0})};
    item.uv = {engine::Vector2(u0, v0), engine::Vector2(u0, v1), engine::Vector2(u1, v1),
               engine::Vector2(u1, v0)};
    item.color = drawColor(context);
    item.clipped = context.clipped;
    item.clipMin = context.clipMin;
    item.clipMax = context.clipMax;
    item.panelDepth = context.panelDepth;
    item.widgetDepth = depth_;
    return item;
}

engine::Color Widget::drawColor(const DrawContext& context) const {
    engine::Color c = color_;
    // The alphas multiply: a widget at 0.5 under a panel alpha of 0.5 is drawn at 0.25, with
    // color_ itself unchanged.
    c.a *= context.panelAlpha;
    return c;
}

}  // namespace gui
