// A font drawn from a prepared glyph atlas: a texture plus a glyph table (see docs/formats.md).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/text/Font.h"
#include "platform/text/GlyphCache.h"

namespace engine {
class AssetBundle;
}

namespace text {

class BitmapFont final : public Font {
public:
    // Reads a glyph table (JSON) whose glyphs lie in `atlas`; nullptr plus a reason in `error`
    // for a malformed table or a glyph outside the atlas.
    static std::unique_ptr<BitmapFont> parse(std::string_view table,
                                             std::shared_ptr<const engine::Texture> atlas,
                                             std::string& error);
    // Loads the glyph table asset `tableName` of `bundle` and the texture it names from the
    // same bundle.
    static std::unique_ptr<BitmapFont> load(engine::AssetBundle& bundle, std::string_view tableName,
                                            std::string& error);

    Kind kind() const override { return Kind::bitmap; }
    // Glyphs at another size than the font's own are its glyphs scaled by size / ownSize.
    const Glyph* glyph(char32_t cp, int size) override;
    LineMetrics metrics(int size) const override;
    int ownSize() const { return size_; }
    std::size_t glyphCount() const { return glyphs_.size(); }

private:
    BitmapFont() = default;
    float scaleFor(int size) const { return static_cast<float>(size) / static_cast<float>(size_); }

    int size_ = 0;
    int lineHeight_ = 0;
    int base_ = 0;
    std::shared_ptr<const engine::Texture> atlas_;
    std::unordered_map<char32_t, Glyph> glyphs_;  // at the font's own size
    std::map<int, GlyphCache> scaled_;
};

}  // namespace text
