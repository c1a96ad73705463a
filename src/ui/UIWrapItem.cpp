/*
 * Keeps one pooled item's row number, picks the widget that stands for it, and tells the owning
 * list when that widget enters or leaves the panel. The list assigns a row through
 * SetItemRealIndex, which postpones the widget search to the end of the frame. While the list
 * scrolls, update compares the panel's answer with the last known one and passes on changes alone.
 * The measuring and visibility methods serve the list's table layout and its search for visible
 * rows.
 */
#include "ui/UIWrapItem.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "ui/UIWrapList.h"

namespace ui {

void UIWrapItem::SetItemRealIndex(int realIndex, int realLine) {
    itemRealIndex = realIndex;
    itemRealLine = realLine;
    // The search waits for onEndOfFrame, because the list calls the script that fills the row
    // after this method, and that can change which widget is largest.
    bUpdateWidget = true;
}

int UIWrapItem::GetItemWidth() const {
    const gui::Widget* w = itemWidget.get();
    return w ? w->width() : 0;
}

int UIWrapItem::GetItemHeight() const {
    const gui::Widget* w = itemWidget.get();
    return w ? w->height() : 0;
}

engine::Vector2 UIWrapItem::GetItemWorldSize() const {
    const gui::Widget* w = itemWidget.get();
    if (!w) return {};
    const auto c = w->worldCorners();  // bottom-left, top-left, top-right, bottom-right
    // Bottom-right minus top-left: x is the width and y the negative height, so a widget 2 wide
    // and 1 high gives (2, -1).
    const engine::Vector3 d = c[3] - c[1];
    return {d.x, d.y};
}

namespace {

// Depth first, the object's own components before its children's (the order a collected list
// would have), without making that list: items pick their widget each time they get a row.
void largestWidget(const engine::SceneObject& o, bool includeInactive, gui::Widget*& best,
                   long long& bestArea) {
    // Leaves the children out as well, since an object under an inactive parent is not active in
    // the hierarchy.
    if (!includeInactive && !o.activeInHierarchy()) return;
    o.forEachComponent([&](engine::Component& c) {
        if (auto* w = dynamic_cast<gui::Widget*>(&c)) {
            const long long area = static_cast<long long>(w->width()) * w->height();
            // Strictly greater, so the first of equal widgets wins. As the best area starts at 0,
            // a widget without area is not chosen and the result can be null.
            if (area > bestArea) {
                best = w;
                bestArea = area;
            }
        }
    });
    const engine::Transform& t = o.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i)
        largestWidget(t.child(i)->sceneObject(), includeInactive, best, bestArea);
}

}  // namespace

gui::Widget* UIWrapItem::GetMaxWidget(bool bIncludeInactive) const {
    gui::Widget* best = nullptr;
    long long bestArea = 0;
    largestWidget(sceneObject(), bIncludeInactive, best, bestArea);
    return best;
}

gui::Bounds UIWrapItem::GetMaxBoundCombined(bool bIncludeInactive) const {
    gui::Bounds b = gui::relativeBounds(transform(), sceneObject(), bIncludeInactive);
    // The local scale takes the box from the item's own space to its parent's, where the list
    // places items. A height of 100 at scale 2 counts as 200.
    const engine::Vector3 s = transform().localScale();
    b.min = {b.min.x * s.x, b.min.y * s.y, b.min.z * s.z};
    b.max = {b.max.x * s.x, b.max.y * s.y, b.max.z * s.z};
    return b;
}

bool UIWrapItem::VerifyVisibleInPanel(bool bCheckWidgetCenter) const {
    const gui::Widget* w = itemWidget.get();
    const gui::Panel* p = uiPanel.get();
    if (!w || !p) return false;
    if (!p->isVisible(*w)) return false;
    // Tests the upper edge alone: a row whose centre has passed above the panel's top no longer
    // counts, while one cut off at the bottom still does.
    if (bCheckWidgetCenter && w->worldCenter().y > p->worldCorners()[2].y) return false;
    return true;
}

// Prefers a widget on the item itself and searches the children after that. A pending
// bUpdateWidget replaces the choice at the end of the frame.
void UIWrapItem::start() {
    itemWidget = sceneObject().getComponent<gui::Widget>();
    if (!itemWidget) itemWidget = GetMaxWidget(false);
    if (!itemWidget)
        engine().log().error("can't find item widget | " + std::to_string(itemIndex) + "|" +
                             std::to_string(itemRealIndex));
}

void UIWrapItem::update() {
    UIWrapList* list = uiWrapList.get();
    if (!list || !list->IsScrolling()) return;
    const gui::Widget* w = itemWidget.get();
    const gui::Panel* p = uiPanel.get();
    const bool v = w && p && p->isVisible(*w);
    // Acts on changes alone, so the list hears of an item once per crossing.
    if (v == isVisibleInPanel) return;
    isVisibleInPanel = v;
    // A step only waits when one of its kind is running; otherwise it runs through at once,
    // which is what starting it would do.
    if (v) {
        if (list->isUpdatingVisible)
            startRoutine(list->OnItem_Visible(itemIndex, itemRealIndex));
        else
            list->ItemBecameVisible(itemRealIndex);
    } else {
        if (list->isUpdatingList)
            startRoutine(list->OnItem_Invisible(itemIndex, itemRealIndex));
        else
            list->ItemBecameInvisible(itemIndex, itemRealIndex);
    }
}

void UIWrapItem::onEndOfFrame() {
    if (!bUpdateWidget) return;
    itemWidget = GetMaxWidget(false);
    bUpdateWidget = false;
}

}  // namespace ui
