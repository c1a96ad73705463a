// Grid and table repositioning, and the draw list the widgets produce.
#include "GuiFixture.h"
#include "platform/gui/DrawListBuilder.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Label.h"
#include "platform/gui/ScrollView.h"
#include "platform/gui/Table.h"
#include "platform/gui/Texture.h"

namespace guitest {
namespace {

using engine::Vector3;
using gui::Pivot;

// One arrangement and line limit, with the cells expected for two of the children that take part.
struct GridCase {
    gui::Arrangement arrangement;
    int maxPerLine;
    Vector3 third, fifth;  // positions of laid-out items 2 and 4
};

// With two per line, item 2 starts the second line: one row down at (0, -50) for Horizontal, one
// column across at (100, 0) for Vertical. A limit of 0 means no wrapping, so Horizontal puts item
// 2 at (200, 0) and Vertical puts it at (0, -100). Rows go downwards, hence the negative y.
TEST_F(GuiTest, GridPlacesActiveChildrenCellByCell) {
    const GridCase cases[] = {
        {gui::Arrangement::Horizontal, 2, {0, -50, 0}, {0, -100, 0}},
        {gui::Arrangement::Horizontal, 0, {200, 0, 0}, {400, 0, 0}},
        {gui::Arrangement::Vertical, 2, {100, 0, 0}, {200, 0, 0}},
        {gui::Arrangement::Vertical, 0, {0, -100, 0}, {0, -200, 0}},
    };
    for (const GridCase& c : cases) {
        engine::SceneObject& g = e.createObject("grid");
        gui::Grid& grid = g.addComponent<gui::Grid>();
        grid.arrangement = c.arrangement;
        grid.cellWidth = 100;
        grid.cellHeight = 50;
        grid.maxPerLine = c.maxPerLine;
        std::vector<engine::SceneObject*> items;
        // The odd starting position shows what gets written: x and y are replaced, while the z of
        // 3 is kept.
        for (int i = 0; i < 6; ++i) items.push_back(&child(g, "i", {7, 7, 3}));
        items[1]->setActive(false);  // skipped: the next one takes its cell
        grid.reposition();
        EXPECT_TRUE(near3(items[0]->transform().localPosition(), {0, 0, 3}));
        // With one child skipped, items[3] is the third to be placed and items[5] the fifth, which
        // is why the cells for 2 and 4 are expected here.
        EXPECT_TRUE(near3(items[3]->transform().localPosition(), c.third + Vector3(0, 0, 3)));
        EXPECT_TRUE(near3(items[5]->transform().localPosition(), c.fifth + Vector3(0, 0, 3)));
        // An inactive child is not moved at all, so it still has its starting position.
        EXPECT_TRUE(near3(items[1]->transform().localPosition(), {7, 7, 3}));
    }
}

TEST_F(GuiTest, TableStacksChildrenByTheirHeightsAndPadding) {
    engine::SceneObject& t = e.createObject("table");
    gui::Table& table = t.addComponent<gui::Table>();
    table.columns = 1;
    // Adds one gap of 5 between rows and nothing before the first, which stays at y = 0.
    table.padding = {0, 5};
    const int heights[] = {40, 60, 30, 80};
    std::vector<engine::SceneObject*> items;
    for (int h : heights)
        items.push_back(&sprite(t, "row", {9, 9, 0}, 100, h, Pivot::Top).sceneObject());
    items[2]->setActive(false);
    table.reposition();
    EXPECT_TRUE(near3(items[0]->transform().localPosition(), {0, 0, 0}));
    // Each row starts below the one before it: 0 - 40 - 5 = -45, then -45 - 60 - 5 = -110 for the
    // last item, since the inactive row takes no space.
    EXPECT_TRUE(near3(items[1]->transform().localPosition(), {0, -45, 0}));
    EXPECT_TRUE(near3(items[3]->transform().localPosition(), {0, -110, 0}));
    // Two columns: column widths and row heights are the largest in each.
    table.columns = 2;
    items[2]->setActive(true);
    table.reposition();
    EXPECT_TRUE(near3(items[1]->transform().localPosition(), {100, 0, 0}));
    EXPECT_TRUE(near3(items[2]->transform().localPosition(), {0, -65, 0}));
    EXPECT_TRUE(near3(items[3]->transform().localPosition(), {100, -65, 0}));
}

TEST_F(GuiTest, RepositionInvalidatesTheScrollViewsCachedBounds) {
    engine::SceneObject& po = child(*rootObject, "panel");
    po.addComponent<gui::Panel>().baseClipRegion = {0, -100, 100, 200};
    gui::ScrollView& view = po.addComponent<gui::ScrollView>();
    view.movement = gui::Movement::Vertical;
    engine::SceneObject& g = child(po, "grid");
    gui::Grid& grid = g.addComponent<gui::Grid>();
    grid.arrangement = gui::Arrangement::Vertical;
    // Equal to the widget height, so the cells touch and the total height is simply 100 for each
    // widget.
    grid.cellHeight = 100;
    for (int i = 0; i < 3; ++i) sprite(g, "i", {}, 100, 100, Pivot::Top);
    grid.reposition();
    // This read also fills the view's cache. Without it the later check could not tell a refreshed
    // value from one computed for the first time.
    EXPECT_NEAR(view.bounds().size().y, 300, 1e-3f);
    sprite(g, "i", {}, 100, 100, Pivot::Top);  // a new live widget bumps the version
    grid.reposition();
    EXPECT_NEAR(view.bounds().size().y, 400, 1e-3f);
}

class DrawTest : public GuiTest {
protected:
    DrawTest() {
        atlasObject = &e.createObject("atlas");
        atlas = &atlasObject->addComponent<gui::Atlas>();
        // Texture coordinates are texel positions divided by this size, so the expected values
        // below depend on it.
        atlas->setTextureSize(256, 128);
        atlas->addSprite({"button", 0, 0, 64, 32});
        // The last four numbers are the border widths that a sliced sprite keeps unstretched.
        atlas->addSprite({"frame", 64, 0, 32, 32, 8, 8, 8, 8});
    }
    engine::SceneObject* atlasObject = nullptr;
    gui::Atlas* atlas = nullptr;
    gui::DrawListBuilder builder;
    gui::DrawList list;
};

// Panel depth outranks widget depth: c has the highest widget depth, 9, but comes first because
// its panel is further back. Within the front panel, b at depth 1 comes before a at depth 5,
// although a was created first.
TEST_F(DrawTest, PanelsByDepthWidgetsByDepthHiddenOnesLeftOut) {
    engine::SceneObject& back = child(*rootObject, "back");
    gui::Panel& backPanel = back.addComponent<gui::Panel>();
    backPanel.depth = 1;
    backPanel.alpha = 0.5f;
    engine::SceneObject& front = child(*rootObject, "front");
    gui::Panel& frontPanel = front.addComponent<gui::Panel>();
    frontPanel.depth = 2;
    frontPanel.baseClipRegion = {0, 0, 100, 100};
    gui::Sprite& a = sprite(front, "a", {}, 20, 20, Pivot::Center, 5);
    gui::Sprite& b = sprite(front, "b", {}, 20, 20, Pivot::Center, 1);
    sprite(front, "out", {200, 0, 0}, 20, 20, Pivot::Center, 0);  // clipped away
    gui::Sprite& c = sprite(back, "c", {}, 64, 32, Pivot::TopLeft, 9);
    for (gui::Sprite* s : {&a, &b, &c}) {
        s->atlas = *atlas;
        s->spriteName = "button";
    }
    c.setAlpha(0.8f);
    builder.build(*rootObject, list);
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[0].widgetDepth, 9);  // back panel first
    EXPECT_EQ(list.items[0].panelDepth, 1);
    // The back panel was given no clip region, so its items are not marked as clipped.
    EXPECT_FALSE(list.items[0].clipped);
    // The widget's alpha is multiplied by its panel's: 0.8 * 0.5.
    EXPECT_NEAR(list.items[0].color.a, 0.4f, 1e-6f);
    EXPECT_EQ(list.items[1].widgetDepth, 1);
    EXPECT_EQ(list.items[2].widgetDepth, 5);
    EXPECT_TRUE(list.items[2].clipped);
    const float k = 2.0f / 720;
    // The clip rectangle is given in world units, like the corners, so the region's half size of
    // 50 is multiplied by the root's scale.
    EXPECT_TRUE(near2(list.items[2].clipMin, {-50 * k, -50 * k}, 1e-6f));
    EXPECT_TRUE(near2(list.items[2].clipMax, {50 * k, 50 * k}, 1e-6f));
    // The atlas rectangle (0, 0, 64, 32) of a 256 x 128 texture, v up from the bottom.
    EXPECT_TRUE(near2(list.items[0].uv[0], {0, 0.75f}));
    EXPECT_TRUE(near2(list.items[0].uv[2], {0.25f, 1}));
    // With the TopLeft pivot at the origin, the top-left corner is zero and the opposite one is 64
    // right and 32 down.
    EXPECT_TRUE(near3(list.items[0].corners[1], {0, 0, 0}));
    EXPECT_TRUE(near3(list.items[0].corners[3], Vector3(64, -32, 0) * k, 1e-6f));
    // A rebuild replaces the list rather than adding to it.
    builder.build(*rootObject, list);
    // Building into the same list again must still give three items, so a caller can reuse one
    // list from frame to frame.
    EXPECT_EQ(list.items.size(), 3u);
}

TEST_F(DrawTest, NineSliceMakesNineQuadsWithBorderTexCoords) {
    gui::Sprite& s = sprite(*rootObject, "frame", {}, 100, 50, Pivot::BottomLeft);
    s.atlas = *atlas;
    s.spriteName = "frame";
    s.type = gui::SpriteType::Sliced;
    builder.build(*rootObject, list);
    ASSERT_EQ(list.items.size(), 9u);
    const float k = 2.0f / 720;
    // The centre quad spans 8..92 x 8..42 and samples 72..88 of the sprite's texels.
    const gui::DrawItem& mid = list.items[4];
    EXPECT_TRUE(near3(mid.corners[0], Vector3(8, 8, 0) * k, 1e-6f));
    EXPECT_TRUE(near3(mid.corners[2], Vector3(92, 42, 0) * k, 1e-6f));
    // The sprite starts at texel 64 and is 32 wide, so its inner part is columns 72..88 and rows
    // 8..24 from the top. Turned into v, these rows give 1 - 24/128 at the bottom and 1 - 8/128 at
    // the top.
    EXPECT_TRUE(near2(mid.uv[0], {72.0f / 256, 1 - 24.0f / 128}));
    EXPECT_TRUE(near2(mid.uv[2], {88.0f / 256, 1 - 8.0f / 128}));
}

TEST_F(DrawTest, LabelsMeasureByFixedAdvanceGrowToFitAndBecomeTextItems) {
    gui::Label& l = child(*rootObject, "label").addComponent<gui::Label>();
    l.setFontSize(20);
    // In this mode the widget takes its size from the text, so width() and height() follow each
    // setText.
    l.setOverflow(gui::LabelOverflow::ResizeFreely);
    l.setText("ab中");  // 10 + 10 + 20
    EXPECT_EQ(l.width(), 40);
    EXPECT_EQ(l.height(), 20);
    l.setText("[ff0000]ab[-]\nx");  // markup is not measured; two lines
    // The printed text has the colour tags removed, and the size is measured from it: "ab" is the
    // widest line at 10 + 10, and two lines of 20 make 40.
    EXPECT_EQ(l.printedText(), "ab\nx");
    EXPECT_EQ(l.width(), 20);
    EXPECT_EQ(l.height(), 40);
    // The shadow is a text item of its own, which makes two items for one label. It comes first in
    // the list because items run from back to front.
    l.effect = gui::LabelEffect::Shadow;
    builder.build(*rootObject, list);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[1].kind, gui::DrawKind::text);
    // The draw item keeps the tags, unlike printedText, so the colour changes are still there for
    // whatever draws the text.
    EXPECT_EQ(list.items[1].text.text, "[ff0000]ab[-]\nx");
    EXPECT_EQ(list.items[1].text.fontSize, 20);
    EXPECT_EQ(list.items[0].color.r, 0.0f);  // the shadow, behind
}

}  // namespace
}  // namespace guitest
