// Turns the toolkit's text runs into glyph quads the renderer draws like any textured quad.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gui/DrawList.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/TextLayout.h"

namespace text {

// Lays each run out once and keeps its finished glyph quads in the label's own units: a run
// whose text, font, size, spacing, alignment, box and overflow are the same as in an earlier
// frame reuses them (so unchanged labels are not laid out again), only placed again through
// the label's corners when those, its colour, clip box or depths changed. A font that starts
// its atlas over (Font::generation) has its runs laid out again.
//
// Filling the list `expand` filled the frame before (and nobody changed since) writes only
// what differs: a label whose run and placement are those it had at the same place in the
// list is left as it stands. Layouts unused for a frame are dropped once more than
// kKeptLayouts are held. Main thread.
class TextDrawer {
public:
    static constexpr std::size_t kKeptLayouts = 1024;

    explicit TextDrawer(FontLibrary& fonts) : fonts_(fonts) {}

    // `out` = `in` with every text item replaced by its glyph quads (same clip box and depths).
    void expand(const gui::DrawList& in, gui::DrawList& out);
    // Appends the glyph quads of one text item.
    void appendText(const gui::DrawItem& item, gui::DrawList& out);

    // Layouts made so far (a cache miss makes one, or several while shrinking to fit).
    std::size_t layoutsMade() const { return made_; }
    // Glyph quads written into lists so far (those left standing in a kept list not counted).
    std::size_t quadsWritten() const { return written_; }
    std::size_t cachedLayouts() const { return cache_.size(); }

private:
    struct Run {
        std::uint32_t offset;  // in the printed text
        engine::Color color;
        bool coloured;
    };
    // A glyph quad in the label's units (x right, y down from its top-left); a slanted one has
    // its top and bottom edges moved right by dxTop and dxBottom.
    struct Quad {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v0 at y1 (the bottom)
        float dxTop = 0, dxBottom = 0;
        std::shared_ptr<const engine::Texture> page;
        engine::Color color;  // the colour symbol's, when `coloured`
        bool coloured = false;
        engine::Color shade;  // the gradient's, times the colour, when `shaded`
        bool shaded = false;
    };
    struct Entry {
        const Font* font = nullptr;
        std::uint64_t generation = 0;  // the font's when laid out
        std::uint64_t serial = 0;      // changes with every layout
        gui::DrawText key;
        std::string printed;
        std::vector<Run> runs;
        TextLayout layout;
        std::size_t shownLines = 0;
        std::vector<Quad> quads;
        std::uint64_t lastUse = 0;
    };
    // Where a text item's quads went in the list the last expand filled.
    struct Placement {
        Entry* entry = nullptr;
        std::uint64_t serial = 0;
        std::size_t begin = 0;
        std::array<engine::Vector3, 4> corners{};
        engine::Color color;
        engine::Vector2 clipMin{}, clipMax{};
        bool clipped = false;
        int panelDepth = 0, widgetDepth = 0;
        bool same(const gui::DrawItem& item) const;
        void take(const gui::DrawItem& item);
    };
    Entry* entryFor(const gui::DrawText& t, Font& font, Entry* last);
    void build(Entry& e, Font& font);
    void makeQuads(Entry& e);
    // `q`, or with a gradient its strips of one unit row each, onto `out`.
    static void emit(std::vector<Quad>& out, const Quad& q, const gui::DrawText& t, float lineTop,
                     float lineHeight);
    // The quads of `e` placed through `item` into out.items[at...], writing over what is there.
    void write(const Entry& e, const gui::DrawItem& item, gui::DrawList& out, std::size_t at);
    void place(const gui::DrawItem& item, gui::DrawList& out, std::size_t& at, std::size_t index,
               bool kept);

    FontLibrary& fonts_;
    std::unordered_map<std::uint64_t, Entry> cache_;
    std::vector<Placement> placed_;  // per text item of the last expand, in order
    const gui::DrawList* lastOut_ = nullptr;
    const gui::DrawItem* lastData_ = nullptr;
    std::size_t lastSize_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t serials_ = 0;
    std::size_t made_ = 0;
    std::size_t written_ = 0;
};

}  // namespace text
