// Widget corners, relative bounds, depth and the panel visibility test against hand-computed
// values.
#include <cmath>

#include "GuiFixture.h"
#include "platform/engine/Quaternion.h"

namespace guitest {
namespace {

using engine::Vector3;
using gui::Pivot;

// The root scales its own transform so that content units become world units: at a content height
// of 720 one unit is 2/720 of a world unit, and at 640 it is 2/640. The new scale is in place as
// soon as setContentHeight returns, with no frame run in between.
TEST_F(GuiTest, RootScaleMakesTheContentHeightSpanTwoWorldUnits) {
    EXPECT_TRUE(near3(rootObject->transform().localScale(), Vector3(1, 1, 1) * (2.0f / 720)));
    root->setContentHeight(640);
    EXPECT_TRUE(near3(rootObject->transform().localScale(), Vector3(1, 1, 1) * (2.0f / 640)));
}

// Two opposite corners are enough for a box that is not rotated; the loop builds the other two by
// mixing their x and y.
struct CornerCase {
    Pivot pivot;
    Vector3 bottomLeft, topRight;
};

// For TopLeft the local corners run from (0, -40) to (100, 0). Adding the position gives (10, -20)
// to (110, 20), and doubling gives (20, -40) to (220, 40). The position is doubled too because it
// is local to the scaled parent.
TEST_F(GuiTest, WorldCornersFollowPivotPositionAndParentScale) {
    // A 100 x 40 widget at (10, 20) under a parent scaled by 2: world = 2 * (position + corner).
    const CornerCase cases[] = {
        {Pivot::TopLeft, {20, -40, 0}, {220, 40, 0}},
        {Pivot::Center, {-80, 0, 0}, {120, 80, 0}},
        {Pivot::BottomRight, {-180, 40, 0}, {20, 120, 0}},
        {Pivot::Top, {-80, -40, 0}, {120, 40, 0}},
        {Pivot::Left, {20, 0, 0}, {220, 80, 0}},
    };
    engine::SceneObject& parent = e.createObject("parent");
    parent.transform().setLocalScale({2, 2, 2});
    for (const CornerCase& c : cases) {
        gui::Sprite& s = sprite(parent, "w", {10, 20, 0}, 100, 40, c.pivot);
        // Corners come in a fixed order: bottom-left, top-left, top-right, bottom-right. The panel
        // corners and the draw items' quads use the same order.
        const auto w = s.worldCorners();
        EXPECT_TRUE(near3(w[0], c.bottomLeft)) << int(c.pivot);
        EXPECT_TRUE(near3(w[1], {c.bottomLeft.x, c.topRight.y, 0})) << int(c.pivot);
        EXPECT_TRUE(near3(w[2], c.topRight)) << int(c.pivot);
        EXPECT_TRUE(near3(w[3], {c.topRight.x, c.bottomLeft.y, 0})) << int(c.pivot);
        EXPECT_TRUE(near3(s.worldCenter(), (c.bottomLeft + c.topRight) * 0.5f));
    }
}

TEST_F(GuiTest, WorldCornersTurnWithTheObject) {
    engine::SceneObject& parent = e.createObject("parent");
    gui::Sprite& s = sprite(parent, "w", {0, 0, 0}, 100, 40, Pivot::TopLeft);
    s.transform().setLocalRotation(engine::Quaternion::euler({0, 0, 90}));
    const auto w = s.worldCorners();
    // (x, y) turns into (-y, x): the local top-right (100, 0) lands on (0, 100).
    EXPECT_TRUE(near3(w[2], {0, 100, 0}));
    // The local bottom-left (0, -40) turns into (40, 0), so after rotation w[0] is no longer the
    // lowest or leftmost corner. The order follows the widget's local corners.
    EXPECT_TRUE(near3(w[0], {40, 0, 0}));
}

TEST_F(GuiTest, SizesStayAtLeastTwo) {
    // Both sizes are raised to the minimum of 2, the positive 1 as well as the negative -5.
    gui::Sprite& s = sprite(*rootObject, "w", {}, 1, -5);
    EXPECT_EQ(s.width(), 2);
    EXPECT_EQ(s.height(), 2);
}

TEST_F(GuiTest, RelativeBoundsEncloseActiveEnabledWidgetsUnlessAskedForInactiveOnes) {
    engine::SceneObject& holder = e.createObject("holder");
    holder.transform().setLocalPosition({100, 0, 0});
    sprite(holder, "a", {0, 0, 0}, 20, 20, Pivot::TopLeft);     // x 0..20, y -20..0
    sprite(holder, "b", {50, -100, 0}, 10, 10, Pivot::Center);  // x 45..55, y -105..-95
    // Spans x -305..-295, far to the left of the others, so it decides the minimum whenever it is
    // counted.
    gui::Sprite& off = sprite(holder, "c", {-300, 0, 0}, 10, 10);
    off.sceneObject().setActive(false);
    gui::Sprite& disabled = sprite(holder, "d", {300, 0, 0}, 10, 10);
    disabled.setEnabled(false);

    // Measured relative to the holder itself, so its offset of 100 drops out. The minimum takes x
    // from a (0) and y from b (-105); the maximum takes x from b (55) and y from a (0).
    gui::Bounds b = gui::relativeBounds(holder.transform(), holder);
    EXPECT_TRUE(near3(b.min, {0, -105, 0}));
    EXPECT_TRUE(near3(b.max, {55, 0, 0}));
    // In the world (holder moved by 100) and with the inactive one counted.
    b = gui::relativeBounds(e.createObject("world").transform(), holder, true);
    // The left edge of c is -305 in the holder and -205 in the world. Only the minimum is checked,
    // and d at x 295..305 could not lower it, so this shows nothing about disabled widgets.
    EXPECT_TRUE(near3(b.min, {100 - 305, -105, 0}));
    // Nothing to enclose: the zero box.
    engine::SceneObject& empty = e.createObject("empty");
    b = gui::relativeBounds(empty.transform(), empty);
    EXPECT_TRUE(near3(b.min, {}));
    EXPECT_TRUE(near3(b.max, {}));
}

TEST_F(GuiTest, NextDepthAndAddWidgetPlaceNewWidgetsOnTop) {
    engine::SceneObject& holder = e.createObject("holder");
    // Set before any child exists, so that the layer of the added widget further down can only
    // have come from its parent.
    holder.setLayer(5);
    EXPECT_EQ(gui::nextDepth(holder), 0);
    sprite(holder, "a", {}, 10, 10, Pivot::Center, 3);
    sprite(holder, "b", {}, 10, 10, Pivot::Center, 7);
    gui::Sprite& added = gui::addWidget<gui::Sprite>(holder);
    // One above the highest depth under the holder, 7 + 1. With no widgets there the next depth
    // was 0.
    EXPECT_EQ(added.depth(), 8);
    EXPECT_EQ(added.sceneObject().layer(), 5);
    EXPECT_EQ(added.transform().parent(), &holder.transform());
    // A copy of a template: its name, a zero local pose under the new parent.
    gui::Sprite& t = sprite(*rootObject, "template", {5, 6, 0}, 30, 30);
    // A scale other than 1 is needed here to show that the copy's pose is reset, while widget
    // fields such as the width of 30 are kept.
    t.transform().setLocalScale({3, 3, 3});
    engine::SceneObject& copy = gui::addChild(holder, &t.sceneObject());
    EXPECT_EQ(copy.name(), "template");
    EXPECT_TRUE(near3(copy.transform().localPosition(), {}));
    EXPECT_TRUE(near3(copy.transform().localScale(), {1, 1, 1}));
    ASSERT_NE(copy.getComponent<gui::Sprite>(), nullptr);
    EXPECT_EQ(copy.getComponent<gui::Sprite>()->width(), 30);
}

struct VisibilityCase {
    Vector3 position;
    bool visible;
};

// The overlap must be greater than zero. At x = 59 the widget's left edge is 49, one unit inside,
// so it is visible; at y = 59.5 half a unit is enough. At 60 the edges only touch and the widget
// counts as hidden.
TEST_F(GuiTest, PanelVisibilityNeedsOverlapWithAreaNotJustAnEdge) {
    engine::SceneObject& po = e.createObject("panel");
    gui::Panel& panel = po.addComponent<gui::Panel>();
    panel.baseClipRegion = {0, 0, 100, 100};  // x and y from -50 to 50
    // 20 x 20 centred widgets: at x = 60 the left edge is exactly 50.
    const VisibilityCase cases[] = {
        {{60, 0, 0}, false},   {{59, 0, 0}, true},   {{0, -60, 0}, false},
        {{0, 59.5f, 0}, true}, {{-60, 0, 0}, false}, {{0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        gui::Sprite& s = sprite(po, "w", c.position, 20, 20);
        EXPECT_EQ(panel.isVisible(s), c.visible) << c.position;
    }
    // The clip offset moves the test with it.
    panel.clipOffset = {10, 0};
    // The region now covers x -40..60 and the widget x 50..70, so they overlap by 10. The same
    // position was hidden before the offset was set.
    EXPECT_TRUE(panel.isVisible(sprite(po, "w", {60, 0, 0}, 20, 20)));
    // No area: a widget squashed to nothing is never visible.
    gui::Sprite& flat = sprite(po, "flat", {0, 0, 0}, 20, 20);
    // The widget sits well inside the region, so only its zero width can hide it.
    flat.transform().setLocalScale({0, 1, 1});
    EXPECT_FALSE(panel.isVisible(flat));
}

TEST_F(GuiTest, PanelWorldCornersAndViewSize) {
    engine::SceneObject& po = child(*rootObject, "panel", {360, 0, 0});
    gui::Panel& panel = po.addComponent<gui::Panel>();
    panel.baseClipRegion = {10, 20, 200, 100};
    panel.clipOffset = {5, -5};
    // The size is in the panel's own units: neither the root's scale nor the clip offset changes
    // it.
    EXPECT_TRUE(near2(panel.viewSize(), {200, 100}));
    const float k = 2.0f / 720;
    const auto c = panel.worldCorners();
    // The clip centre is region plus offset, (10 + 5, 20 - 5) = (15, 15), and the half size is
    // (100, 50). With the panel at x = 360 the left edge is 275 content units, about 0.764 in the
    // world. World values are this small, so the tolerance is tight: 1e-5 is about 0.004 content
    // units.
    EXPECT_TRUE(near3(c[0], Vector3(360 + 15 - 100, 15 - 50, 0) * k, 1e-5f));
    EXPECT_TRUE(near3(c[2], Vector3(360 + 15 + 100, 15 + 50, 0) * k, 1e-5f));
}

}  // namespace
}  // namespace guitest
