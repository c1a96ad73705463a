// Automatic layout of the immediate-mode GUI: the layout pass records every control and group
// of a component with its smallest size; the sizes are then resolved top-down (free space goes
// to what stretches) and the later passes of the frame take the rectangles back in call order.
#include <algorithm>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/gui/ImmediateGuiState.h"

namespace gui {

namespace {

using Kind = GuiItem::Kind;

// Containers own the items from the one after them up to their `end`, nested containers included.
bool isContainer(const GuiItem& item) {
    return item.kind == Kind::group || item.kind == Kind::area;
}

// Skips a container's whole contents: from a group at 2 whose end is 6 the next sibling is 6.
int nextSibling(const std::vector<GuiItem>& items, int i) {
    return isContainer(items[i]) ? items[i].end : i + 1;
}

// The smallest size of a container's contents along and across its direction (margins of
// neighbours collapse to the larger one), and whether any of them stretches.
struct Extent {
    float along = 0, across = 0;
    int stretchAlong = 0;
    bool anyStretchW = false, anyStretchH = false;
};

// Reads the children's smallest sizes and stretch flags, so these must be settled before it is
// called for their parent.
Extent contents(const std::vector<GuiItem>& items, int i) {
    const GuiItem& g = items[i];
    const bool h = g.horizontal;
    Extent e;
    float pending = 0;  // trailing margin of the previous child
    bool first = true;
    for (int j = i + 1; j < g.end; j = nextSibling(items, j)) {
        const GuiItem& c = items[j];
        // Areas carry their own rectangle and take no room among their siblings.
        if (c.kind == Kind::area) continue;
        const float lead = h ? c.margin.left : c.margin.top;
        const float trail = h ? c.margin.right : c.margin.bottom;
        // Two children 50 and 30 wide with margins of 4 on both sides need 4 + 50 + 4 + 30 + 4 =
        // 92 in a row; the last 4 is added after the loop.
        e.along += (first ? lead : std::max(pending, lead)) + (h ? c.minW : c.minH);
        pending = trail;
        first = false;
        // Across the direction margins do not collapse: each child counts with both of its own,
        // and the largest sum wins.
        const float across = h ? c.margin.vertical() + c.minH : c.margin.horizontal() + c.minW;
        e.across = std::max(e.across, across);
        if (h ? c.stretchW : c.stretchH) ++e.stretchAlong;
        e.anyStretchW |= c.stretchW;
        e.anyStretchH |= c.stretchH;
    }
    e.along += pending;
    return e;
}

// Works from the innermost containers outwards, because a group's smallest size is built from
// those of its children. A fixed size replaces the sum of contents and padding.
void measureTree(std::vector<GuiItem>& items, int i) {
    for (int j = i + 1; j < items[i].end; j = nextSibling(items, j))
        if (isContainer(items[j])) measureTree(items, j);
    GuiItem& g = items[i];
    const Extent e = contents(items, i);
    g.minW = (g.horizontal ? e.along : e.across) + g.padding.horizontal();
    g.minH = (g.horizontal ? e.across : e.along) + g.padding.vertical();
    if (g.fixedW > 0) g.minW = g.fixedW;
    if (g.fixedH > 0) g.minH = g.fixedH;
    if (g.kind == Kind::group) {
        // Without an explicit option a group stretches if something inside it does, which carries
        // the wish of a deeply nested control up to the outermost group.
        g.stretchW = g.expandW >= 0 ? g.expandW == 1 : e.anyStretchW;
        g.stretchH = g.expandH >= 0 ? g.expandH == 1 : e.anyStretchH;
    }
}

// Places the children of a container whose own rectangle is already set, then descends into them.
void arrangeTree(std::vector<GuiItem>& items, int i) {
    const GuiItem& g = items[i];
    const bool h = g.horizontal;
    const engine::Rect inner{g.rect.x + g.padding.left, g.rect.y + g.padding.top,
                             g.rect.width - g.padding.horizontal(),
                             g.rect.height - g.padding.vertical()};
    const Extent e = contents(items, i);
    const float room = h ? inner.width : inner.height;
    // Free space is split evenly: with 300 of room, 200 needed and two stretching children, each
    // gets 50 on top of its smallest size. When room is short the share is 0 and the children run
    // past the edge instead of shrinking.
    const float share = e.stretchAlong ? std::max(0.0f, room - e.along) / e.stretchAlong : 0.0f;
    float at = h ? inner.x : inner.y;
    float pending = 0;
    bool first = true;
    for (int j = i + 1; j < g.end; j = nextSibling(items, j)) {
        GuiItem& c = items[j];
        if (c.kind != Kind::area) {
            at += first ? (h ? c.margin.left : c.margin.top)
                        : std::max(pending, h ? c.margin.left : c.margin.top);
            first = false;
            pending = h ? c.margin.right : c.margin.bottom;
            if (h) {
                const float w = c.minW + (c.stretchW ? share : 0.0f);
                // Across the direction a stretching child fills the container less its own
                // margins; the others keep their smallest size.
                const float ht = c.stretchH ? inner.height - c.margin.vertical() : c.minH;
                c.rect = {at, inner.y + c.margin.top, w, ht};
                at += w;
            } else {
                const float w = c.stretchW ? inner.width - c.margin.horizontal() : c.minW;
                const float ht = c.minH + (c.stretchH ? share : 0.0f);
                c.rect = {inner.x + c.margin.left, at, w, ht};
                at += ht;
            }
        } else if (c.fitHeight) {
            // Only the height comes from the contents; position and width stay as the caller gave
            // them.
            c.rect.height = c.minH;
        }
        // Must follow the placement above, since the nested call starts from the child's
        // rectangle.
        if (isContainer(c)) arrangeTree(items, j);
    }
}

}  // namespace

void ImmediateGui::State::beginLayout(const void* component) {
    owner = component;
    // The address stays valid while other components add their layouts, because unordered_map does
    // not move its elements when it grows.
    layout = &layouts[component];
    layout->seen = true;
    layout->cursor = 0;
    layout->fixedCount = 0;
    layout->open.clear();
    GuiItem root;
    root.kind = Kind::area;
    root.rect = {0, 0, static_cast<float>(engine.screen().width()),
                 static_cast<float>(engine.screen().height())};
    // Only the layout pass starts afresh. Later passes replay its items, and a mismatch found in
    // one of them stays in force until the next layout pass.
    if (layoutPass) {
        layout->items.clear();
        layout->mismatch = false;
    }
    // The root is an ordinary item at index 0, so replay passes step over it like any other.
    beginGroup(root);
}

void ImmediateGui::State::endLayout(std::string_view componentName) {
    if (layout->open.size() > 1)
        engine.log().error("GUI: " + std::string(componentName) +
                           " began a group or area it did not end");
    while (!layout->open.empty()) endGroup();
    if (layoutPass) computeLayout();
    layout = nullptr;
    owner = nullptr;
}

GuiItem& ImmediateGui::State::items(int index) {
    return layout->items[static_cast<std::size_t>(index)];
}

// The pointer leads into the item list, so in the layout pass it must not be kept across a call
// that adds an item.
const GuiItem* ImmediateGui::State::openGroup() {
    if (layout->open.size() <= 1) return nullptr;
    const int i = layout->open.back();
    return i < static_cast<int>(layout->items.size()) ? &items(i) : nullptr;
}

engine::Rect ImmediateGui::State::next(GuiItem item) {
    if (layoutPass) {
        layout->items.push_back(item);
        // Rectangles are unknown until endLayout, so callers get an empty one in this pass.
        return {};
    }
    auto& list = layout->items;
    const int i = layout->cursor;
    // Only the kind, direction and type of control are compared. A changed text or size goes
    // unnoticed and keeps the rectangle from the layout pass.
    const bool same = i < static_cast<int>(list.size()) && list[i].kind == item.kind &&
                      list[i].horizontal == item.horizontal &&
                      (item.kind != Kind::control || list[i].control == item.control);
    if (!layout->mismatch && !same) {
        layout->mismatch = true;
        engine.log().error("GUI: the controls of one frame changed between its passes");
    }
    // From the first difference on, the remaining calls get empty rectangles rather than those of
    // other controls, and the cursor stands still.
    if (layout->mismatch) return {};
    ++layout->cursor;
    return list[i].rect;
}

void ImmediateGui::State::beginGroup(GuiItem group) {
    // Taken before next(), which moves both the list's size and the cursor.
    const int index = layoutPass ? static_cast<int>(layout->items.size()) : layout->cursor;
    next(group);
    layout->open.push_back(index);
}

void ImmediateGui::State::endGroup() {
    if (layout->open.empty()) throw std::logic_error("GUI: a group ended that was not begun");
    const int index = layout->open.back();
    layout->open.pop_back();
    if (layoutPass) {
        items(index).end = static_cast<int>(layout->items.size());
        return;
    }
    // Catches calls missing at the end of a group, which next() alone would not see there: if the
    // recorded end is 4 and the cursor stands at 3, one item was left out.
    if (!layout->mismatch && index < static_cast<int>(layout->items.size()) &&
        items(index).end != layout->cursor) {
        layout->mismatch = true;
        engine.log().error("GUI: the controls of one frame changed between its passes");
    }
}

void ImmediateGui::State::computeLayout() {
    auto& list = layout->items;
    if (list.empty()) return;
    // The order matters: placing relies on the smallest sizes measured here.
    measureTree(list, 0);
    arrangeTree(list, 0);
}

GuiId ImmediateGui::State::nextFixedId() {
    // Negative numbers keep these ids apart from the item indices of laid-out controls. The count
    // restarts with each pass, so the first fixed control is -1 in all of them.
    return {owner, -1 - layout->fixedCount++};
}

GuiId ImmediateGui::State::idOfLast() const {
    // Both forms give the same number for the same control: the third item after the root is 3,
    // whether counted by the list's size or by the cursor. That is what ties a press in one pass
    // to the release in another.
    return {owner, layoutPass ? static_cast<int>(layout->items.size()) - 1 : layout->cursor - 1};
}

}  // namespace gui
