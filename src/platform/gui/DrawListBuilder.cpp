// Draw list assembly.
#include "platform/gui/DrawListBuilder.h"

#include <algorithm>

#include "platform/engine/Transform.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Widget.h"

namespace gui {

// Flattens a UI tree into one back-to-front list in two stages. visit walks depth first,
// collecting enabled panels and widgets and passing the nearest panel down; build then sorts the
// widgets and has them fill the list through a shared context. Panels travel as indexes because
// panels_ may reallocate during the walk. An inactive object cuts off its whole subtree, whereas
// the children of a disabled panel or widget are still visited.
void DrawListBuilder::visit(const engine::SceneObject& o, int panel) {
    if (!o.activeInHierarchy()) return;
    if (const Panel* p = o.getComponent<Panel>(); p && p->enabled()) {
        panels_.push_back({p, int(panels_.size())});
        panel = int(panels_.size()) - 1;
    }
    if (const Widget* w = o.getComponent<Widget>(); w && w->enabled())
        widgets_.push_back({w, panel, int(widgets_.size())});
    const engine::Transform& t = o.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) visit(t.child(i)->sceneObject(), panel);
}

void DrawListBuilder::build(const engine::SceneObject& root, DrawList& out) {
    panels_.clear();
    widgets_.clear();
    out.clear();
    visit(root, -1);
    // Widgets under no panel sort as depth 0, order -1: just ahead of a panel at depth 0, but
    // after one at depth -1.
    auto panelKey = [this](int i) {
        return i < 0 ? std::pair<int, int>(0, -1)
                     : std::pair<int, int>(panels_[i].panel->depth, panels_[i].order);
    };
    // Tree order settles ties because std::sort is not stable.
    std::sort(widgets_.begin(), widgets_.end(), [&](const WidgetEntry& a, const WidgetEntry& b) {
        const auto pa = panelKey(a.panel), pb = panelKey(b.panel);
        if (pa != pb) return pa < pb;
        if (a.widget->depth() != b.widget->depth()) return a.widget->depth() < b.widget->depth();
        return a.order < b.order;
    });
    DrawContext context;
    context.list = &out;
    // Matches no index, not even -1, so the first widget sets the context up.
    int current = -2;
    for (const WidgetEntry& e : widgets_) {
        const Panel* p = e.panel >= 0 ? panels_[e.panel].panel : nullptr;
        if (e.panel != current) {
            current = e.panel;
            context.panel = p;
            context.panelAlpha = p ? p->alpha : 1.0f;
            context.panelDepth = p ? p->depth : 0;
            context.clipped = p && p->clips();
            if (context.clipped) {
                const auto c = p->worldCorners();
                engine::Vector2 lo{c[0].x, c[0].y}, hi = lo;
                for (const auto& q : c) {
                    lo = engine::Vector2::min(lo, {q.x, q.y});
                    hi = engine::Vector2::max(hi, {q.x, q.y});
                }
                context.clipMin = lo;
                context.clipMax = hi;
            }
        }
        if (p && p->clips() && !p->isVisible(*e.widget)) continue;
        e.widget->fillDrawItems(context);
    }
}

}  // namespace gui
