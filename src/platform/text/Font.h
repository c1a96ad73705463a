// A font as layout sees it: per-size line metrics and glyphs placed in atlas textures.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Texture.h"

namespace text {

// One glyph at one size, in pixels (= toolkit units at scale 1). The bitmap sits `left` right
// of the pen and `top` above the baseline; y grows downwards inside the atlas page.
struct Glyph {
    float advance = 0.0f;
    int left = 0;
    int top = 0;
    int width = 0;  // 0: nothing to draw (a space)
    int height = 0;
    int atlasX = 0;  // top-left of the bitmap in the page, in texels
    int atlasY = 0;
    // Bitmap fonts drawn at another size than their own scale their glyphs by this factor.
    float scale = 1.0f;
    std::shared_ptr<const engine::Texture> page;
};

struct LineMetrics {
    float lineHeight = 0.0f;  // distance between baselines before spacing
    float ascent = 0.0f;      // baseline below the top of a line
};

class Font {
public:
    enum class Kind { dynamic, bitmap };
    virtual ~Font() = default;
    virtual Kind kind() const = 0;
    // The glyph of `cp` at pixel size `size`, or nullptr when the font has none (layout then
    // tries U+FFFD and '?'). Pointers stay valid while the font lives.
    virtual const Glyph* glyph(char32_t cp, int size) = 0;
    virtual LineMetrics metrics(int size) const = 0;
    // Changes whenever glyphs handed out earlier stop being valid (their atlas was started
    // over): whoever keeps glyph pointers or texture coordinates across calls checks it.
    virtual std::uint64_t generation() const { return 0; }
    // Lets the font drop what it has grown past its limits. Only between layouts: glyph
    // pointers from before may be invalid afterwards (generation() tells).
    virtual void trim() {}
};

}  // namespace text
