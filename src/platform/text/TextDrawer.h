// Turns the toolkit's text runs into glyph quads the renderer draws like any textured quad.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gui/DrawList.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/TextLayout.h"

namespace text {

// Lays each run out once: a run whose text, font, size, spacing, box and overflow are the same
// as in an earlier frame reuses that layout (so unchanged labels are not laid out again).
// Layouts unused for a frame are dropped once more than kKeptLayouts are held. Main thread.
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
    std::size_t cachedLayouts() const { return cache_.size(); }

private:
    struct Run {
        std::uint32_t offset;  // in the printed text
        engine::Color color;
        bool coloured;
    };
    struct Entry {
        const Font* font = nullptr;
        gui::DrawText key;
        std::string printed;
        std::vector<Run> runs;
        TextLayout layout;
        std::size_t shownLines = 0;
        std::uint64_t lastUse = 0;
    };
    Entry& entryFor(const gui::DrawText& t, Font& font);
    void build(Entry& e, Font& font);

    FontLibrary& fonts_;
    std::unordered_map<std::uint64_t, Entry> cache_;
    std::uint64_t frame_ = 0;
    std::size_t made_ = 0;
};

}  // namespace text
