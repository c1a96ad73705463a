// The fixed-advance text measure and a small UTF-8 reader.
#include "platform/gui/TextMeasurer.h"

#include <algorithm>

namespace gui {

// Estimates text size without a font by decoding UTF-8 one code point at a time and adding a fixed
// advance for each. The reader moves the index past what it consumed, which drives the loop in
// measure().
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload bits: E4 BD A0 gives 4, then 3D and 20 are shifted in for
    // U+4F60.
    char32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so it is read next as a start of its own.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

engine::Vector2 FixedAdvanceMeasurer::measure(std::string_view text, const TextStyle& style) const {
    const float size = static_cast<float>(style.fontSize);
    float widest = 0.0f, line = 0.0f;
    int glyphs = 0, lines = 1;
    auto endLine = [&] {
        // Spacing lies between glyphs only, so one glyph adds none.
        if (glyphs > 1) line += style.spacingX * float(glyphs - 1);
        widest = std::max(widest, line);
        line = 0.0f;
        glyphs = 0;
    };
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = nextCodePoint(text, i);
        if (cp == U'\n') {
            endLine();
            ++lines;
            continue;
        }
        line += cp < 0x1100 ? size * 0.5f : size;
        ++glyphs;
    }
    endLine();
    // Empty text still has the height of one line.
    return {widest, size * float(lines) + style.spacingY * float(lines - 1)};
}

const FixedAdvanceMeasurer& FixedAdvanceMeasurer::standard() {
    static const FixedAdvanceMeasurer measurer;
    return measurer;
}

}  // namespace gui
