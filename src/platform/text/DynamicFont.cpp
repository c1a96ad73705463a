// FreeType behind the dynamic font: one library and face per font, 8-bit anti-aliased glyphs.
#include "platform/text/DynamicFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>

namespace text {

// Glyphs are rasterised by FreeType on first request and kept per pixel size, with one atlas
// shared by all sizes. glyph() looks in the size's cache, then goes through render() into scratch_
// and on into atlas_; a failure is stored as a missing glyph. The face has a single current size,
// so render() and metrics() call useSize() before reading from it. releaseGlyphs() empties caches
// and atlas together and raises generation_, which tells holders of old pointers to ask again.
struct DynamicFont::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    mutable int size = 0;
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {
// FreeType gives these distances in 1/64 pixel, so 416 becomes 6.5.
float from26_6(long v) {
    return static_cast<float>(v) / 64.0f;
}
}  // namespace

std::unique_ptr<DynamicFont> DynamicFont::open(const std::string& path, std::string& error) {
    auto f = std::make_unique<Face>();
    if (FT_Init_FreeType(&f->library)) {
        error = "cannot start the font renderer";
        return nullptr;
    }
    if (FT_New_Face(f->library, path.c_str(), 0, &f->face)) {
        error = "cannot read font file " + path;
        return nullptr;
    }
    if (!FT_IS_SCALABLE(f->face)) {
        error = "font file " + path + " is not scalable";
        return nullptr;
    }
    return std::unique_ptr<DynamicFont>(new DynamicFont(std::move(f)));
}

DynamicFont::DynamicFont(std::unique_ptr<Face> face) : face_(std::move(face)) {
    if (face_->face->family_name) family_ = face_->face->family_name;
}

DynamicFont::~DynamicFont() = default;

void DynamicFont::useSize(int size) const {
    if (face_->size == size) return;
    FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(size));
    face_->size = size;
}

bool DynamicFont::render(char32_t cp, int size, Glyph& out,
                         std::vector<std::uint8_t>& coverage) const {
    useSize(size);
    const FT_UInt index = FT_Get_Char_Index(face_->face, cp);
    // Index 0 means the face has no glyph for `cp`.
    if (index == 0 || FT_Load_Glyph(face_->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL))
        return false;
    const FT_GlyphSlot slot = face_->face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    out.advance = std::round(from26_6(slot->advance.x));
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    coverage.resize(std::size_t(bm.width) * bm.rows);
    // Copied row by row because `pitch` may exceed the width: a bitmap 5 wide with pitch 8 drops 3
    // padding bytes per row.
    for (unsigned row = 0; row < bm.rows; ++row)
        std::memcpy(coverage.data() + std::size_t(row) * bm.width,
                    bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch, bm.width);
    return true;
}

const Glyph* DynamicFont::glyph(char32_t cp, int size) {
    if (size < 1) size = 1;
    GlyphCache& cache = caches_[size];
    bool found = false;
    if (const Glyph* g = cache.find(cp, found); found) return g;
    Glyph g;
    if (!render(cp, size, g, scratch_)) return cache.put(cp, std::nullopt);
    // A space has an advance but no pixels, so it takes no atlas room and keeps a null page.
    if (g.width > 0 && g.height > 0) {
        GlyphAtlas::Place place = atlas_.add(scratch_.data(), g.width, g.height, g.width);
        // A bitmap too large for a page is cached as missing too, so it is not rendered again on
        // each request.
        if (!place.page) return cache.put(cp, std::nullopt);
        g.page = std::move(place.page);
        g.atlasX = place.x;
        g.atlasY = place.y;
    } else {
        g.width = g.height = 0;
    }
    return cache.put(cp, std::move(g));
}

LineMetrics DynamicFont::metrics(int size) const {
    if (size < 1) size = 1;
    useSize(size);
    const FT_Size_Metrics& m = face_->face->size->metrics;
    const float asc = from26_6(m.ascender), desc = -from26_6(m.descender);
    // Lines are `size` apart as the toolkit measures them; the baseline sits where the face's
    // ascent puts it within that height.
    const float total = asc + desc > 0 ? asc + desc : static_cast<float>(size);
    // With size 20, ascent 18 and descent 6, the baseline sits at 18 * 20 / 24 = 15.
    return {static_cast<float>(size), std::round(asc * static_cast<float>(size) / total)};
}

std::size_t DynamicFont::cachedGlyphs(int size) const {
    auto it = caches_.find(size);
    return it == caches_.end() ? 0 : it->second.size();
}

void DynamicFont::setAtlasPageSize(int pageSize) {
    atlas_ = GlyphAtlas(pageSize);
    releaseGlyphs();
}

void DynamicFont::releaseGlyphs() {
    caches_.clear();
    // Pages still referenced by quads outlive this through their shared pointers.
    atlas_ = GlyphAtlas(atlas_.pageSize());
    ++generation_;
}

void DynamicFont::trim() {
    if (atlas_.pageCount() > maxPages_) releaseGlyphs();
}

}  // namespace text
