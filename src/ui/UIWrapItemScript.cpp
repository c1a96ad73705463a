// UIWrapItem for scripts: the listed operations and variables.
#include <vector>

#include "platform/script/Registry.h"
#include "ui/UIWrapItem.h"
#include "ui/UiScript.h"

namespace ui {

namespace {

using I = UIWrapItem;

// The box as {min, max}: scripts have no box type of their own.
std::vector<engine::Vector3> maxBoundCombined(I* item, bool bIncludeInactive) {
    // Taken once, so both corners come from the same measurement. The order is part of what
    // scripts rely on: the first element is the minimum corner and the second the maximum.
    const gui::Bounds b = item->GetMaxBoundCombined(bIncludeInactive);
    return {b.min, b.max};
}

}  // namespace

// Gives scripts the item's row, size and visibility queries, with the fields that the list
// maintains. SetItemRealIndex changes the item alone and not the list's map from rows to pool
// items, so calling it from a script does not move the item to another row in the list's lookups.
void registerUIWrapItem(script::Registry& r) {
    // The box query goes through the wrapper above, the other operations are bound directly.
    // Widget queries can give null or zero before start or the end of the frame has picked a
    // widget.
    r.cls<I>("UIWrapItem", "One pooled item of a recycling list: its row and its visibility")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&I::SetItemRealIndex>("SetItemRealIndex",
                                        "(realIndex, realLine): the row shown; re-picks the widget")
        .function<&I::GetItemRealLine>("GetItemRealLine", "The line of the row shown")
        .function<&I::GetItemWidth>("GetItemWidth", "Width of the item's widget in pixels")
        .function<&I::GetItemHeight>("GetItemHeight", "Height of the item's widget in pixels")
        .function<&I::GetItemWorldSize>("GetItemWorldSize",
                                        "World size of the widget: x width, y minus the height")
        .function<&I::GetItemWidget>("GetItemWidget", "The widget that stands for the item")
        .method<&maxBoundCombined>("GetMaxBoundCombined",
                                   "(bIncludeInactive): {min, max} of the widgets, scaled")
        .function<&I::GetMaxWidget>("GetMaxWidget",
                                    "(bIncludeInactive): the largest widget on or under the item")
        .function<&I::VerifyVisibleInPanel>(
            "VerifyVisibleInPanel", "(bCheckWidgetCenter): the widget shows in the list's panel")
        .variable<&I::uiWrapList>("uiWrapList", "The owning list")
        .variable<&I::uiPanel>("uiPanel", "The list's panel")
        .variable<&I::isVisibleInPanel>("isVisibleInPanel", "Last known visibility")
        .variable<&I::itemIndex>("itemIndex", "Pool index, fixed at creation")
        .variable<&I::itemRealIndex>("itemRealIndex", "The row shown")
        .variable<&I::itemRealLine>("itemRealLine", "The line of the row shown")
        .end();
}

}  // namespace ui
