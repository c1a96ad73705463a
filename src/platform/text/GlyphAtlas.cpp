// Shelf packing of glyph bitmaps with a one-texel gap, so bilinear reads never bleed.
#include "platform/text/GlyphAtlas.h"

namespace text {

namespace {
// Packs coverage bitmaps left to right on shelves, and shelves top to bottom on pages. add() tries
// only the newest page through fits(), which also advances that page's cursor, and starts another
// page when there is no room.
constexpr int kGap = 1;
}

bool GlyphAtlas::fits(Page& p, int w, int h, int& x, int& y) const {
    // On a 512 page with the cursor at 500, a width of 12 needs 513 and moves to the next shelf.
    if (p.cursorX + w + kGap > pageSize_) {  // open a new shelf below
        p.shelfY += p.shelfH;
        p.shelfH = 0;
        p.cursorX = 0;
    }
    if (p.shelfY + h + kGap > pageSize_ || p.cursorX + w + kGap > pageSize_) return false;
    x = p.cursorX + kGap;
    y = p.shelfY + kGap;
    p.cursorX += w + kGap;
    if (h + kGap > p.shelfH) p.shelfH = h + kGap;
    return true;
}

GlyphAtlas::Place GlyphAtlas::add(const std::uint8_t* coverage, int w, int h, int pitch) {
    // The gap is needed on both sides, so a 512 page takes at most 510; this also guarantees that
    // the fits() on a fresh page succeeds.
    if (w + 2 * kGap > pageSize_ || h + 2 * kGap > pageSize_) return {};
    int x = 0, y = 0;
    if (pages_.empty() || !fits(pages_.back(), w, h, x, y)) {
        engine::Image im(static_cast<std::uint32_t>(pageSize_),
                         static_cast<std::uint32_t>(pageSize_));
        for (std::size_t i = 0; i < im.pixels.size(); i += 4)
            im.pixels[i] = im.pixels[i + 1] = im.pixels[i + 2] = 255;
        pages_.push_back({std::make_shared<engine::Texture>(std::move(im))});
        fits(pages_.back(), w, h, x, y);
    }
    engine::Image& im = pages_.back().texture->image();
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            im.at(static_cast<std::uint32_t>(x + col), static_cast<std::uint32_t>(y + row))[3] =
                coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(pitch) +
                         static_cast<std::size_t>(col)];
    return {pages_.back().texture, x, y};
}

}  // namespace text
