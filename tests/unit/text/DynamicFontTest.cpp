// Dynamic-font metrics, glyph caching and line breaking: widths and breaks, not pixels.
#include <gtest/gtest.h>

#include "TextFixture.h"
#include "platform/engine/SceneObject.h"
#include "platform/gui/Label.h"
#include "platform/gui/Root.h"
#include "platform/text/FontMeasurer.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextSystem.h"

namespace texttest {
namespace {

// Checks dynamic fonts through numbers the font itself supplies: expected widths are sums of glyph
// advances or earlier layouts, so few pixel values are fixed here. The tests go from opening a
// font and caching its glyphs to layoutText and its line breaks, and end with a label that must
// agree with layoutText. This helper dereferences the font and the glyph unchecked, so tests
// assert defaultFont() before calling it.
float advance(char32_t cp, int size) {
    return defaultFont()->glyph(cp, size)->advance;
}

std::vector<std::string> linesOf(const text::TextLayout& L, const std::string& s) {
    // Rebuilds each line's text from the glyph offsets (spaces included).
    std::vector<std::string> out;
    for (const auto& line : L.lines) {
        std::string t;
        for (std::size_t i = line.first; i < line.first + line.count; ++i) {
            // A glyph's offset is the first byte of its character. The loop then takes in UTF-8
            // continuation bytes, those of the form 10xxxxxx: 技 is E6 8A 80, so end moves from at
            // + 1 to at + 3.
            std::size_t at = L.glyphs[i].offset, end = at + 1;
            while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
            t += s.substr(at, end - at);
        }
        out.push_back(t);
    }
    return out;
}

TEST(DynamicFont, OpensTheDefaultFontAndRefusesMissingFiles) {
    ASSERT_TRUE(defaultFont());
    EXPECT_FALSE(defaultFont()->familyName().empty());
    std::string error;
    EXPECT_FALSE(text::DynamicFont::open("no/such/font.ttf", error));
    EXPECT_NE(error.find("no/such/font.ttf"), std::string::npos);
    text::FontLibrary lib;
    lib.setDefaultFontPath("no/such/font.ttf");
    EXPECT_EQ(lib.resolve(""), nullptr);
    EXPECT_FALSE(lib.lastError().empty());
    // The same library must recover once the path is good: the earlier failure may not stick.
    lib.setDefaultFontPath(text::FontLibrary::kDefaultFontPath);
    // A name that was never added falls back to the default font instead of giving null.
    ASSERT_NE(lib.resolve("unknown"), nullptr);
    EXPECT_EQ(lib.resolve("unknown")->kind(), text::Font::Kind::dynamic);
}

TEST(DynamicFont, GlyphCacheKeepsOneGlyphPerSize) {
    auto font = defaultFont();
    ASSERT_TRUE(font);
    // Taken as a baseline, so the test holds even if the font already has glyphs cached at this
    // size.
    const std::size_t before = font->cachedGlyphs(17);
    const text::Glyph* a = font->glyph(U'技', 17);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(font->glyph(U'技', 17), a);  // a hit: the same glyph, nothing rendered again
    EXPECT_EQ(font->cachedGlyphs(17), before + 1);
    const text::Glyph* b = font->glyph(U'技', 34);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_GT(b->width, a->width);
    EXPECT_GT(a->width, 0);
    ASSERT_TRUE(a->page);
    // The atlas holds the same coverage FreeType renders.
    text::Glyph fresh;
    std::vector<std::uint8_t> cov;
    // Renders outside the cache, to have something independent to compare the atlas with.
    ASSERT_TRUE(font->render(U'技', 17, fresh, cov));
    ASSERT_EQ(fresh.width, a->width);
    const auto* texel =
        a->page->image().at(std::uint32_t(a->atlasX + 3), std::uint32_t(a->atlasY + 4));
    // Coverage is one byte per pixel, row by row, so row 4, column 3 is at 4 * width + 3. The
    // atlas texel read above is the same spot moved by the glyph's atlas position, with coverage
    // in its alpha byte.
    EXPECT_EQ(texel[3], cov[std::size_t(4 * fresh.width + 3)]);
}

TEST(DynamicFont, MeasuresAdvancesSpacingAndLines) {
    auto font = defaultFont();
    ASSERT_TRUE(font);
    text::TextLayout L;
    text::layoutText(*font, "AB", {16}, L);
    EXPECT_FLOAT_EQ(L.width, advance('A', 16) + advance('B', 16));
    EXPECT_FLOAT_EQ(L.height, 16.0f);
    text::layoutText(*font, "技能ID", {16, 2.0f, 3.0f}, L);
    // Spacing goes between glyphs only: four glyphs have three gaps, 3 * 2 = 6 pixels.
    EXPECT_FLOAT_EQ(L.width, advance(U'技', 16) + advance(U'能', 16) + advance('I', 16) +
                                 advance('D', 16) + 3 * 2.0f);
    text::layoutText(*font, "A\nBB\nC", {16, 0.0f, 3.0f}, L);
    ASSERT_EQ(L.lines.size(), 3u);
    // The layout is as wide as its widest line, here "BB".
    EXPECT_FLOAT_EQ(L.width, 2 * advance('B', 16));
    // Line spacing also counts only the gaps: 3 * 16 + 2 * 3 = 54.
    EXPECT_FLOAT_EQ(L.height, 3 * 16.0f + 2 * 3.0f);
    // CJK glyphs of this font are square: a full em each.
    EXPECT_FLOAT_EQ(advance(U'技', 16), 16.0f);
}

TEST(DynamicFont, WrapsAtSpacesAroundCjkAndInsideLongWords) {
    auto font = defaultFont();
    ASSERT_TRUE(font);
    text::TextLayout L;
    const float helloWorld = [&] {
        text::layoutText(*font, "hello world", {16}, L);
        return L.width;
    }();
    auto widthOf = [&](const char* t) {
        text::layoutText(*font, t, {16}, L);
        return L.width;
    };
    // The extra pixel here and the half pixel below keep float rounding from deciding whether the
    // text fits.
    const float cjkAfterSpace = widthOf("技能 ID=3") + 1;
    const float latinThenCjk = widthOf("ID技") + 0.5f;
    // At exactly the width of "hello world" the first line still keeps its trailing space, so that
    // space does not count against the limit; one pixel less pushes "world" down. CJK text may
    // break between characters: 48 pixels hold three of 16. An empty list means that only the
    // width limit and a count of at least two lines are checked.
    const struct {
        std::string text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"hello world again", helloWorld, {"hello world ", "again"}},
        {"hello world again", helloWorld - 1, {"hello ", "world ", "again"}},
        {"技能技能技能", 3 * 16.0f, {"技能技", "能技能"}},
        {"技能 ID=3 技能", cjkAfterSpace, {"技能 ID=3 ", "技能"}},
        {"ID技能", latinThenCjk, {"ID技", "能"}},
        {"abcdefgh", 4 * advance('a', 16) + 1, {}},
    };
    for (const auto& c : cases) {
        text::layoutText(*font, c.text, {16, 0, 0, c.width}, L);
        if (!c.lines.empty()) {
            EXPECT_EQ(linesOf(L, c.text), c.lines) << c.text;
        }
        for (const auto& line : L.lines) EXPECT_LE(line.width, c.width + 1e-3f) << c.text;
        if (c.lines.empty()) {
            EXPECT_GE(L.lines.size(), 2u) << "a long word is cut";
        }
        EXPECT_FLOAT_EQ(L.height, float(L.lines.size()) * 16.0f);
    }
}

TEST(DynamicFont, LabelsUnderARootMeasureWithTheirFont) {
    engine::Engine e;
    e.log().clearSinks();
    engine::SceneObject& rootObject = e.createObject("UI Root");
    auto& root = rootObject.addComponent<gui::Root>();
    // Attached to the root before the label exists, so the label is measured with real glyphs from
    // its first text on.
    text::TextSystem::of(e).attach(root);
    engine::SceneObject& o = e.createObject("label");
    o.transform().setParent(&rootObject.transform(), false);
    auto& label = o.addComponent<gui::Label>();
    label.setFontSize(16);
    label.setOverflow(gui::LabelOverflow::ResizeFreely);
    label.setText("hello world again");
    text::TextLayout L;
    text::layoutText(*defaultFont(), "hello world again", {16}, L);
    // Label sizes are whole pixels, so the width is rounded up; rounding down would make it
    // narrower than its text.
    EXPECT_EQ(label.width(), int(std::ceil(L.width)));
    EXPECT_EQ(label.height(), 16);
    label.setOverflow(gui::LabelOverflow::ResizeHeight);
    // About half the one-line width, so the text has to wrap and the label's height must follow.
    label.setWidth(int(std::ceil(L.width / 2)));
    label.setText("hello world again!");
    // Wraps at label.width(), the whole-pixel value the label really uses, since the unrounded
    // half could break lines elsewhere.
    text::layoutText(*defaultFont(), "hello world again!", {16, 0, 0, float(label.width())}, L);
    ASSERT_GE(L.lines.size(), 2u);
    EXPECT_EQ(label.height(), 16 * int(L.lines.size()));  // wrapped at the label's width
}

}  // namespace
}  // namespace texttest
