// Fixed-size atlas pages that glyph bitmaps are packed into, shelf by shelf.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Texture.h"

namespace text {

// Pages are white RGBA with the glyph's coverage in alpha, so a tinted draw gives the label's
// colour. A page never moves or grows: glyphs keep their place once packed.
class GlyphAtlas {
public:
    explicit GlyphAtlas(int pageSize = 512) : pageSize_(pageSize) {}

    struct Place {
        std::shared_ptr<engine::Texture> page;
        int x = 0;
        int y = 0;
    };
    // Copies a `w` x `h` coverage bitmap (rows `pitch` bytes apart, top to bottom) into a
    // page. Bitmaps larger than a page are refused (empty place).
    Place add(const std::uint8_t* coverage, int w, int h, int pitch);
    std::size_t pageCount() const { return pages_.size(); }
    int pageSize() const { return pageSize_; }

private:
    struct Page {
        std::shared_ptr<engine::Texture> texture;
        int shelfY = 0;  // top of the open shelf
        int shelfH = 0;  // its height so far
        int cursorX = 0;
    };
    bool fits(Page& p, int w, int h, int& x, int& y) const;

    int pageSize_;
    std::vector<Page> pages_;
};

}  // namespace text
