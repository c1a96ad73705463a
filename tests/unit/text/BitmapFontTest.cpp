// Bitmap fonts: glyph tables, scaled sizes, and the font packed and loaded as assets.
#include <gtest/gtest.h>

#include "TextFixture.h"
#include "platform/text/TextLayout.h"

namespace texttest {
namespace {

// Checks bitmap fonts from both ends: glyph tables parsed from JSON text against a blank atlas,
// and a font that went through the package tool and back. The parsing tests need only the atlas
// size, so the 16 by 16 image from this helper stays empty. Failures are matched by a fragment of
// the error text, which ties these tests to its wording.
std::shared_ptr<const engine::Texture> atlas16() {
    return std::make_shared<engine::Texture>(engine::Image(16, 16));
}

// Each table is meant to break one rule. With the 16-pixel atlas, x 10 plus width 8 reaches 18 and
// falls outside; id 65 is the code of "A", so that table defines one character twice.
TEST(BitmapFont, RefusesMalformedGlyphTables) {
    const struct {
        const char* table;
        const char* reason;
    } cases[] = {
        {"[]", "not an object"},
        {R"({"glyphs": []})", "\"size\""},
        {R"({"size": 0, "glyphs": []})", "below 1"},
        {R"({"size": 8})", "\"glyphs\""},
        {R"({"size": 8, "glyphs": [{"char": "a", "x": 10, "y": 0, "width": 8, "height": 8}]})",
         "outside the atlas"},
        {R"({"size": 8, "glyphs": [{"char": "ab", "x": 0, "y": 0, "width": 1, "height": 1}]})",
         "more than one"},
        {R"({"size": 8, "glyphs": [{"id": 65, "x": 0, "y": 0, "width": 1, "height": 1},
                                   {"char": "A", "x": 0, "y": 0, "width": 1, "height": 1}]})",
         "twice"},
        {R"({"size": 8, "glyphs": [{"char": "a", "x": 0.5, "y": 0, "width": 1, "height": 1}]})",
         "not an integer"},
        {"{", "bad glyph table"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(text::BitmapFont::parse(c.table, atlas16(), error)) << c.table;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.table << ": " << error;
    }
}

TEST(BitmapFont, ScalesItsGlyphsToOtherSizes) {
    std::string error;
    auto f = text::BitmapFont::parse(
        R"({"size": 8, "base": 7, "glyphs": [{"char": "技", "x": 2, "y": 1, "width": 8,
            "height": 8, "xoffset": 1, "yoffset": 2, "xadvance": 9}]})",
        atlas16(), error);
    ASSERT_TRUE(f) << error;
    const text::Glyph* own = f->glyph(U'技', 8);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->advance, 9.0f);
    // Distance from the baseline up to the glyph's top edge: base 7 minus yoffset 2.
    EXPECT_EQ(own->top, 5);
    EXPECT_EQ(own->left, 1);
    const text::Glyph* twice = f->glyph(U'技', 16);
    ASSERT_NE(twice, nullptr);
    // Size 16 is twice the font's own 8, so the advance 9 becomes 18. The ascent below follows the
    // same way from base 7.
    EXPECT_EQ(twice->advance, 18.0f);
    EXPECT_EQ(twice->scale, 2.0f);
    EXPECT_EQ(f->metrics(16).ascent, 14.0f);
    EXPECT_EQ(f->glyph(U'x', 8), nullptr);
    // Missing characters fall back to '?' or nothing; the layout still measures the rest.
    text::TextLayout L;
    text::layoutText(*f, "技x技", {8}, L);
    // Two glyphs of advance 9. The x adds nothing, as this font has no '?' to stand in for it.
    EXPECT_EQ(L.width, 18.0f);
}

TEST(BitmapFont, PackedByThePackageToolWithItsAtlas) {
    engine::Engine e;
    e.log().clearSinks();
    std::string error;
    auto font = packedPixelFont(e, error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->glyphCount(), pixelArt().size() + 1);
    EXPECT_EQ(font->ownSize(), 12);
    const text::Glyph* g = font->glyph(U'技', 12);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->width, 12);
    // The atlas survived the bundle's unload: the font keeps its own copy.
    EXPECT_EQ(g->page->image().at(std::uint32_t(g->atlasX + 2), 0)[3], 255);
}

TEST(BitmapFont, PackageToolRefusesAGlyphTableWithoutItsAtlas) {
    restest::TempDir dir;
    // Names an atlas that is never written to the directory. The table lacks "glyphs" too, so the
    // check for "Lost.png" in the message shows that the atlas was the reason.
    restest::writeText(dir / "src/res/Fonts/Lost.fnt", R"({"size": 8, "texture": "Lost.png"})");
    restest::writeText(dir / "src/lua/Main.lua", "return {}\n");
    pack::PackOptions o;
    o.source = dir / "src";
    o.out = dir / "out";
    try {
        pack::makePackage(o);
        ADD_FAILURE() << "packed a font without its atlas";
    } catch (const pack::PackError& err) {
        EXPECT_NE(std::string(err.what()).find("Lost.png"), std::string::npos) << err.what();
    }
}

}  // namespace
}  // namespace texttest
