// The label features drawn as effects of the glyph quads: justified lines, synthetic bold and
// italic, and the gradient (one strip per unit row), measured on the pixel font.
#include <gtest/gtest.h>

#include "TextFixture.h"
#include "platform/gui/DrawList.h"
#include "platform/gui/DrawListBuilder.h"
#include "platform/gui/Label.h"
#include "platform/text/TextDrawer.h"
#include "platform/text/TextSystem.h"

namespace texttest {
namespace {

class StyleTest : public ::testing::Test {
protected:
    StyleTest() {
        e.log().clearSinks();
        std::string error;
        EXPECT_TRUE(font = packedPixelFont(e, error)) << error;
        fonts.add("Pixel", font);
    }
    // A run at the world origin, one unit per world unit, drawn alone.
    gui::DrawList draw(const std::string& s, int w, int h, int alignment = 1, int style = 0) {
        gui::DrawItem it;
        it.kind = gui::DrawKind::text;
        it.corners = {engine::Vector3{0, float(-h), 0}, engine::Vector3{0, 0, 0},
                      engine::Vector3{float(w), 0, 0}, engine::Vector3{float(w), float(-h), 0}};
        it.color = {1, 1, 1, 0.5f};
        it.text.text = s;
        it.text.font = "Pixel";
        it.text.fontSize = 12;
        it.text.width = w;
        it.text.height = h;
        it.text.overflow = 3;
        it.text.alignment = alignment;
        it.text.fontStyle = style;
        it.text.gradient = gradient;
        it.text.gradientTop = {1, 0, 0, 1};
        it.text.gradientBottom = {0, 0, 1, 1};
        gui::DrawList in, out;
        in.items.push_back(it);
        text::TextDrawer(fonts).expand(in, out);
        return out;
    }
    engine::Engine e;
    std::shared_ptr<text::BitmapFont> font;
    text::FontLibrary fonts;
    bool gradient = false;
};

float left(const gui::DrawItem& q) {
    return q.corners[1].x;
}
float right(const gui::DrawItem& q) {
    return q.corners[2].x;
}
float top(const gui::DrawItem& q) {
    return q.corners[1].y;
}

TEST_F(StyleTest, JustifiedLinesThatWrapSpanTheWidth) {
    // "ID ID " then "ID ID": the first line is 31 wide (I 7, D 6 drawn + 1, a space 4).
    const gui::DrawList j = draw("ID ID ID ID", 40, 24, 4), l = draw("ID ID ID ID", 40, 24, 1);
    ASSERT_EQ(j.items.size(), 8u);
    ASSERT_EQ(l.items.size(), 8u);
    EXPECT_EQ(left(j.items[0]), 0.0f);
    EXPECT_EQ(right(l.items[3]), 31.0f);
    EXPECT_EQ(right(j.items[3]), 40.0f);
    EXPECT_LT(left(j.items[1]), left(j.items[2]) - 4.0f);  // the room spread between glyphs
    // The last line stays as left alignment puts it, and so does a line ended by a break.
    for (std::size_t i = 4; i < 8; ++i) EXPECT_EQ(left(j.items[i]), left(l.items[i])) << i;
    const gui::DrawList broken = draw("ID I\nID", 40, 24, 4);
    const gui::DrawList plain = draw("ID I\nID", 40, 24, 1);
    ASSERT_EQ(broken.items.size(), plain.items.size());
    for (std::size_t i = 0; i < plain.items.size(); ++i)
        EXPECT_EQ(left(broken.items[i]), left(plain.items[i])) << i;
}

TEST_F(StyleTest, BoldDrawsEachGlyphTwiceAndItalicLeansAboveTheBaseline) {
    const gui::DrawList plain = draw("ID", 40, 12);
    const gui::DrawList bold = draw("ID", 40, 12, 1, 1);
    ASSERT_EQ(plain.items.size(), 2u);
    ASSERT_EQ(bold.items.size(), 4u);
    EXPECT_EQ(left(bold.items[0]), left(plain.items[0]));
    EXPECT_EQ(left(bold.items[1]), left(plain.items[0]) + 1.0f);
    EXPECT_EQ(bold.items[1].texture, plain.items[0].texture);
    // The cell's top is 10 above the baseline, its bottom 2 below: x moves 0.2 per unit.
    const gui::DrawList italic = draw("ID", 40, 12, 1, 2);
    ASSERT_EQ(italic.items.size(), 2u);
    const gui::DrawItem& q = italic.items[0];
    EXPECT_FLOAT_EQ(q.corners[1].x - left(plain.items[0]), 2.0f);
    EXPECT_FLOAT_EQ(q.corners[0].x - left(plain.items[0]), -0.4f);
    EXPECT_FLOAT_EQ(q.corners[2].x - q.corners[3].x, 2.4f);
    EXPECT_EQ(draw("ID", 40, 12, 1, 3).items.size(), 4u);
}

TEST_F(StyleTest, GradientShadesUnitRowsFromTopToBottomTimesTheColour) {
    gradient = true;
    const gui::DrawList plain = [&] {
        gradient = false;
        auto l = draw("I", 20, 12);
        gradient = true;
        return l;
    }();
    const gui::DrawList g = draw("I", 20, 12);
    ASSERT_EQ(plain.items.size(), 1u);
    ASSERT_EQ(g.items.size(), 12u);  // the glyph cell is 12 rows
    const gui::DrawItem& whole = plain.items[0];
    for (std::size_t i = 0; i < g.items.size(); ++i) {
        const gui::DrawItem& s = g.items[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(top(s), top(whole) - float(i));
        EXPECT_EQ(s.corners[0].y, top(s) - 1.0f);
        EXPECT_EQ(left(s), left(whole));
        EXPECT_EQ(right(s), right(whole));
        // Texture rows follow the strip: the first starts at the glyph's top texel row.
        const float texel = whole.uv[1].y - whole.uv[0].y;
        EXPECT_NEAR(s.uv[1].y, whole.uv[1].y - texel * float(i) / 12.0f, 1e-6f);
        const float k = (float(i) + 0.5f) / 12.0f;  // the row's centre down the 12-unit line
        EXPECT_NEAR(s.color.r, 1.0f - k, 1e-5f);
        EXPECT_NEAR(s.color.b, k, 1e-5f);
        EXPECT_NEAR(s.color.a, 0.5f, 1e-6f);
    }
}

TEST_F(StyleTest, ALabelShadesItsTextButNotItsShadow) {
    engine::SceneObject& o = e.createObject("label");
    auto& l = o.addComponent<gui::Label>();
    l.setText("ID");
    l.applyGradient = true;
    l.fontStyle = gui::FontStyle::Italic;
    l.effect = gui::LabelEffect::Shadow;
    gui::DrawList list;
    gui::DrawListBuilder().build(o, list);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_FALSE(list.items[0].text.gradient);
    EXPECT_TRUE(list.items[1].text.gradient);
    EXPECT_TRUE(list.items[1].text.gradientTop == l.gradientTop);
    EXPECT_TRUE(list.items[1].text.gradientBottom == l.gradientBottom);
    EXPECT_EQ(list.items[0].text.fontStyle, 2);
    EXPECT_EQ(list.items[1].text.fontStyle, 2);
}

}  // namespace
}  // namespace texttest

namespace texttest {
namespace {

TEST(FontNames, AnUnknownNameIsWarnedOnceAndDrawnWithTheDefault) {
    engine::Engine e;
    e.log().clearSinks();
    auto log = e.log().capture();
    text::FontLibrary& fonts = text::TextSystem::of(e).fonts();
    std::string error;
    auto pixel = packedPixelFont(e, error);
    ASSERT_TRUE(pixel) << error;
    fonts.add("Pixel", pixel);
    EXPECT_EQ(fonts.resolve("Pixel"), pixel.get());
    EXPECT_EQ(fonts.resolve(""), fonts.defaultFont());
    EXPECT_TRUE(log->lines().empty());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fonts.resolve("Fancy"), fonts.defaultFont());
    EXPECT_EQ(log->lines(),
              std::vector<std::string>{"[W] unknown font \"Fancy\": drawn with the default font"});
}

}  // namespace
}  // namespace texttest
