// Text runs into glyph quads: layouts made once per unchanged run, colour symbols, overflow.
#include <gtest/gtest.h>

#include "TextFixture.h"
#include "platform/gui/DrawList.h"
#include "platform/text/TextDrawer.h"

namespace texttest {
namespace {

class DrawerTest : public ::testing::Test {
protected:
    DrawerTest() {
        e.log().clearSinks();
        std::string error;
        font = packedPixelFont(e, error);
        EXPECT_TRUE(font) << error;
        fonts.add("Pixel", font);
    }
    // A label-like run at the world origin, one unit per world unit.
    gui::DrawItem run(std::string s, int w, int h, int overflow = 2, int size = 12) const {
        gui::DrawItem it;
        it.kind = gui::DrawKind::text;
        it.corners = {engine::Vector3{0, float(-h), 0}, engine::Vector3{0, 0, 0},
                      engine::Vector3{float(w), 0, 0}, engine::Vector3{float(w), float(-h), 0}};
        it.color = {1, 1, 1, 0.5f};
        it.text.text = std::move(s);
        it.text.font = "Pixel";
        it.text.fontSize = size;
        it.text.width = w;
        it.text.height = h;
        it.text.overflow = overflow;
        it.text.symbols = true;
        return it;
    }
    engine::Engine e;
    std::shared_ptr<text::BitmapFont> font;
    text::FontLibrary fonts;
};

TEST_F(DrawerTest, UnchangedRunsAreNotLaidOutAgain) {
    text::TextDrawer drawer(fonts);
    gui::DrawList in, out;
    in.items.push_back(run("技能ID = 3", 60, 12));
    gui::DrawItem quad;
    in.items.push_back(quad);
    drawer.expand(in, out);
    EXPECT_EQ(drawer.layoutsMade(), 1u);
    ASSERT_EQ(out.items.size(), 7u);  // six visible glyphs (the spaces draw nothing), the quad
    EXPECT_EQ(out.items.back().kind, gui::DrawKind::quad);
    for (int frame = 0; frame < 5; ++frame) drawer.expand(in, out);
    EXPECT_EQ(drawer.layoutsMade(), 1u);
    in.items[0].text.text = "技能ID = 4";
    drawer.expand(in, out);
    EXPECT_EQ(drawer.layoutsMade(), 2u);
    // The first glyph sits at the run's top-left, a glyph cell high, with the run's colour.
    const gui::DrawItem& g = out.items[0];
    EXPECT_EQ(g.corners[1].x, 0.0f);
    EXPECT_EQ(g.corners[1].y, 0.0f);  // the glyph cell (top 10 above base 10) fills the line
    EXPECT_EQ(g.corners[0].y, -12.0f);
    EXPECT_EQ(g.color.a, 0.5f);
    EXPECT_EQ(g.texture, font->glyph(U'技', 12)->page);
}

TEST_F(DrawerTest, ColourSymbolsTintTheirGlyphs) {
    text::TextDrawer drawer(fonts);
    gui::DrawList in, out;
    in.items.push_back(run("I[ff0000]D[-]3", 60, 12));
    drawer.expand(in, out);
    ASSERT_EQ(out.items.size(), 3u);
    EXPECT_EQ(out.items[0].color.g, 1.0f);
    EXPECT_EQ(out.items[1].color.r, 1.0f);
    EXPECT_EQ(out.items[1].color.g, 0.0f);
    EXPECT_EQ(out.items[1].color.a, 0.5f);
    EXPECT_EQ(out.items[2].color.g, 1.0f);
    // The symbols take no room: D follows I directly.
    EXPECT_EQ(out.items[1].corners[1].x - out.items[0].corners[1].x, 7.0f);
}

TEST_F(DrawerTest, OverflowModesClampShrinkOrWrap) {
    text::TextDrawer drawer(fonts);
    gui::DrawList in, out;
    // Clamp: a box one line high shows only the first of two wrapped lines.
    in.items.push_back(run("技能 技能", 30, 12, 1));
    drawer.expand(in, out);
    EXPECT_EQ(out.items.size(), 2u);
    // Shrink: the same text in a one-line box is drawn smaller until it fits on one line.
    in.items[0] = run("技能技能", 30, 12, 0);
    drawer.expand(in, out);
    ASSERT_EQ(out.items.size(), 4u);
    const float right = out.items[3].corners[2].x;
    EXPECT_LE(right, 30.0f);
    EXPECT_LT(out.items[0].corners[2].x - out.items[0].corners[1].x, 12.0f);
    // Resize height: wrapped onto two lines, 12 apart.
    in.items[0] = run("技能 技能", 30, 24, 3);
    drawer.expand(in, out);
    ASSERT_EQ(out.items.size(), 4u);
    EXPECT_EQ(out.items[0].corners[1].y - out.items[2].corners[1].y, 12.0f);
}

TEST_F(DrawerTest, CentredAndRightAlignedLines) {
    text::TextDrawer drawer(fonts);
    gui::DrawList in, out;
    in.items.push_back(run("ID", 40, 12));
    in.items[0].text.alignment = 2;  // centre: 40 - 14 = 26, 13 on each side
    in.items.push_back(run("ID", 40, 12));
    in.items[1].text.alignment = 3;  // right
    drawer.expand(in, out);
    ASSERT_EQ(out.items.size(), 4u);
    EXPECT_EQ(out.items[0].corners[1].x, 13.0f);
    EXPECT_EQ(out.items[2].corners[1].x, 26.0f);
}

}  // namespace
}  // namespace texttest
