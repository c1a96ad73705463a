// A scalable font file rendered through FreeType, with one glyph cache per pixel size.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/Font.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/GlyphCache.h"

namespace text {

class DynamicFont final : public Font {
public:
    // Opens face 0 of a font file (TrueType, OpenType, collections); nullptr plus a reason in
    // `error` when it cannot be read.
    static std::unique_ptr<DynamicFont> open(const std::string& path, std::string& error);
    ~DynamicFont() override;
    DynamicFont(const DynamicFont&) = delete;
    DynamicFont& operator=(const DynamicFont&) = delete;

    Kind kind() const override { return Kind::dynamic; }
    const Glyph* glyph(char32_t cp, int size) override;
    LineMetrics metrics(int size) const override;
    const std::string& familyName() const { return family_; }

    // Renders `cp` at `size` without touching the cache: its metrics into `out` and its
    // coverage (out.width x out.height, tightly packed) into `coverage`. False when the font
    // has no such glyph. The cost a cache hit saves.
    bool render(char32_t cp, int size, Glyph& out, std::vector<std::uint8_t>& coverage) const;
    std::size_t cachedGlyphs(int size) const;
    const GlyphAtlas& atlas() const { return atlas_; }

    // The atlas's page size (starts the atlas over now), and the page count past which trim()
    // starts it over (every cached glyph of every size is dropped, made again when asked for).
    void setAtlasPageSize(int pageSize);
    void setMaxAtlasPages(std::size_t pages) { maxPages_ = pages; }
    // Drops every cached glyph and atlas page (a low-memory hook, or trim() past the limit).
    void releaseGlyphs();
    std::uint64_t generation() const override { return generation_; }
    void trim() override;

    static constexpr int kPageSize = 512;
    static constexpr std::size_t kMaxPages = 8;

private:
    struct Face;
    explicit DynamicFont(std::unique_ptr<Face> face);
    void useSize(int size) const;

    std::unique_ptr<Face> face_;
    std::string family_;
    std::map<int, GlyphCache> caches_;
    GlyphAtlas atlas_{kPageSize};
    std::size_t maxPages_ = kMaxPages;
    std::uint64_t generation_ = 0;
    std::vector<std::uint8_t> scratch_;
};

}  // namespace text
