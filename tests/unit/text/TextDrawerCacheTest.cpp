// Glyph quads kept per run: a frame that changes nothing writes nothing, and every change a
// label can make (or a font starting its atlas over) gives the quads a fresh drawer would.
#include <gtest/gtest.h>

#include <functional>

#include "TextFixture.h"
#include "platform/gui/DrawList.h"
#include "platform/text/TextDrawer.h"

namespace texttest {
namespace {

gui::DrawItem label(std::string s, float x, float y, int w = 60, int h = 12) {
    gui::DrawItem it;
    it.kind = gui::DrawKind::text;
    it.corners = {engine::Vector3{x, y - float(h), 0}, engine::Vector3{x, y, 0},
                  engine::Vector3{x + float(w), y, 0},
                  engine::Vector3{x + float(w), y - float(h), 0}};
    it.color = {1, 1, 1, 1};
    it.text.text = std::move(s);
    it.text.font = "Pixel";
    it.text.fontSize = 12;
    it.text.width = w;
    it.text.height = h;
    it.text.overflow = 3;
    it.text.symbols = true;
    return it;
}

void expectSameLists(const gui::DrawList& a, const gui::DrawList& b) {
    ASSERT_EQ(a.items.size(), b.items.size());
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        const gui::DrawItem &x = a.items[i], &y = b.items[i];
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(x.kind, y.kind);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_TRUE(x.corners[k].exactlyEquals(y.corners[k])) << "corner " << k;
            EXPECT_TRUE(x.uv[k].exactlyEquals(y.uv[k])) << "uv " << k;
        }
        EXPECT_EQ(x.texture, y.texture);
        EXPECT_TRUE(x.color == y.color);
        EXPECT_EQ(x.clipped, y.clipped);
        EXPECT_TRUE(x.clipMin.exactlyEquals(y.clipMin));
        EXPECT_TRUE(x.clipMax.exactlyEquals(y.clipMax));
        EXPECT_EQ(x.panelDepth, y.panelDepth);
        EXPECT_EQ(x.widgetDepth, y.widgetDepth);
    }
}

class DrawerCacheTest : public ::testing::Test {
protected:
    DrawerCacheTest() {
        e.log().clearSinks();
        std::string error;
        EXPECT_TRUE(pixel = packedPixelFont(e, error)) << error;
        EXPECT_TRUE(other = packedPixelFont(e, error)) << error;
        fonts.add("Pixel", pixel);
        fonts.add("Other", other);
    }
    // `in` through `drawer` into `out` equals `in` through a drawer that never saw it.
    void expectFresh(text::TextDrawer& drawer, const gui::DrawList& in, gui::DrawList& out) {
        drawer.expand(in, out);
        text::TextDrawer fresh(fonts);
        gui::DrawList expected;
        fresh.expand(in, expected);
        expectSameLists(out, expected);
    }
    engine::Engine e;
    std::shared_ptr<text::BitmapFont> pixel, other;
    text::FontLibrary fonts;
};

TEST_F(DrawerCacheTest, EveryChangeGivesTheQuadsOfAFreshLayout) {
    using Item = gui::DrawItem;
    enum Cost { nothing, placing, layout };
    struct Case {
        const char* what;
        std::function<void(gui::DrawList&)> change;
        Cost cost;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](gui::DrawList&) {}, nothing},
        {"text", [](gui::DrawList& l) { l.items[0].text.text = "技能ID = 4"; }, layout},
        {"font", [](gui::DrawList& l) { l.items[0].text.font = "Other"; }, layout},
        {"size", [](gui::DrawList& l) { l.items[0].text.fontSize = 10; }, layout},
        {"colour symbol", [](gui::DrawList& l) { l.items[0].text.text = "[ff0000]技能[-]ID = 3"; },
         layout},
        {"alignment", [](gui::DrawList& l) { l.items[0].text.alignment = 3; }, layout},
        {"overflow", [](gui::DrawList& l) { l.items[0].text.overflow = 1; }, layout},
        {"width and height",
         [](gui::DrawList& l) { l.items[0] = label(l.items[0].text.text, 0, 0, 40, 24); }, layout},
        {"colour",
         [](gui::DrawList& l) {
             l.items[0].color = {1, 0, 0, 0.5f};
         },
         placing},
        {"moved", [](gui::DrawList& l) { l.items[0] = label(l.items[0].text.text, 3, -7); },
         placing},
        {"clip box",
         [](gui::DrawList& l) {
             Item& it = l.items[0];
             it.clipped = true;
             it.clipMin = {0, -6};
             it.clipMax = {30, 0};
         },
         placing},
        {"depth", [](gui::DrawList& l) { l.items[0].widgetDepth = 4; }, placing},
        // The second label keeps its run, but its quads now start later in the list.
        {"an earlier label grows", [](gui::DrawList& l) { l.items[0].text.text = "技能ID = 33"; },
         layout},
        {"a quad between them", [](gui::DrawList& l) { l.items[1].color = engine::Color::red(); },
         nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text::TextDrawer drawer(fonts);
        gui::DrawList in, out;
        in.items.push_back(label("技能ID = 3", 0, 0));
        in.items.emplace_back();  // a solid quad
        in.items.push_back(label("能I", 0, -20));
        drawer.expand(in, out);
        drawer.expand(in, out);
        const std::size_t layouts = drawer.layoutsMade(), written = drawer.quadsWritten();
        c.change(in);
        expectFresh(drawer, in, out);
        EXPECT_EQ(drawer.layoutsMade() > layouts, c.cost == layout);
        EXPECT_EQ(drawer.quadsWritten() > written, c.cost != nothing);
        // And the frame after the change writes nothing again.
        const std::size_t after = drawer.quadsWritten();
        expectFresh(drawer, in, out);
        EXPECT_EQ(drawer.quadsWritten(), after);
    }
}

TEST_F(DrawerCacheTest, AListChangedBehindTheDrawersBackIsWrittenAfresh) {
    text::TextDrawer drawer(fonts);
    gui::DrawList in, out;
    in.items.push_back(label("技能", 0, 0));
    drawer.expand(in, out);
    out.items.pop_back();
    expectFresh(drawer, in, out);
    gui::DrawList elsewhere;
    expectFresh(drawer, in, elsewhere);
    EXPECT_EQ(drawer.layoutsMade(), 1u);
}

TEST_F(DrawerCacheTest, AnAtlasStartedOverLaysEveryRunOutAgain) {
    std::string error;
    std::shared_ptr<text::DynamicFont> font =
        text::DynamicFont::open(text::FontLibrary::kDefaultFontPath, error);
    ASSERT_TRUE(font) << error;
    font->setAtlasPageSize(64);  // about sixteen 12-pixel glyphs a page
    fonts.add("Dyn", font);
    text::TextDrawer drawer(fonts);
    gui::DrawList in, out;
    in.items.push_back(label("技能", 0, 0));
    in.items.back().text.font = "Dyn";
    drawer.expand(in, out);
    ASSERT_EQ(out.items.size(), 2u);
    const auto firstPage = out.items[0].texture;
    const std::uint64_t generation = font->generation();
    // A second label with many more glyphs grows the atlas by pages; the first label's glyphs
    // stay where they are, so its quads stand.
    in.items.push_back(
        label("天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳", 0, -20, 400, 12));
    in.items.back().text.font = "Dyn";
    expectFresh(drawer, in, out);
    EXPECT_GT(font->atlas().pageCount(), 1u);
    EXPECT_EQ(font->generation(), generation);
    EXPECT_EQ(out.items[0].texture, firstPage);
    // Past its page limit, the next frame's trim starts the atlas over: every run is laid out
    // again on new pages.
    font->setMaxAtlasPages(1);
    const std::size_t layouts = drawer.layoutsMade();
    drawer.expand(in, out);
    font->setMaxAtlasPages(100);  // or every trim below would start it over again
    EXPECT_NE(font->generation(), generation);
    EXPECT_EQ(drawer.layoutsMade(), layouts + 2);
    EXPECT_NE(out.items[0].texture, firstPage);
    EXPECT_EQ(out.items[0].texture, font->glyph(U'技', 12)->page);
    text::TextDrawer fresh(fonts);
    gui::DrawList expected;
    fresh.expand(in, expected);
    expectSameLists(out, expected);
    // A release asked for outside a frame (low memory) does the same at the next frame.
    font->releaseGlyphs();
    EXPECT_EQ(font->cachedGlyphs(12), 0u);
    expectFresh(drawer, in, out);
    EXPECT_EQ(drawer.layoutsMade(), layouts + 4);
}

}  // namespace
}  // namespace texttest
