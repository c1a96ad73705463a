// Lines and glyph positions of a run of text: advances, spacing, wrapping at a width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text/Font.h"

namespace text {

struct LayoutRequest {
    int fontSize = 20;
    float spacingX = 0.0f;  // between glyphs of a line
    float spacingY = 0.0f;  // between lines
    float maxWidth = 0.0f;  // > 0: lines wrap to stay within it
};

struct PlacedGlyph {
    const Glyph* glyph = nullptr;
    float x = 0.0f;  // pen position from the start of its line
    int line = 0;
    std::uint32_t offset = 0;  // byte offset of its character in the text
};

struct TextLine {
    std::size_t first = 0;  // index into glyphs
    std::size_t count = 0;
    float width = 0.0f;  // up to the end of the last glyph that is not a space
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    float width = 0.0f;   // of the widest line
    float height = 0.0f;  // lines × line height plus spacingY between them
    float lineHeight = 0.0f;
    float ascent = 0.0f;
    int fontSize = 0;
    // Baseline of line `i` below the top of the text.
    float baseline(int i) const { return static_cast<float>(i) * (lineHeight + spacingY) + ascent; }
    float spacingY = 0.0f;
};

// Lays `text` (UTF-8, '\n' between lines, no markup) out in `font`, reusing `out`'s storage.
// Lines wrap after spaces and around CJK characters; a word longer than the width is cut
// between characters. Characters the font lacks show its U+FFFD or '?' glyph, or nothing.
void layoutText(Font& font, std::string_view text, const LayoutRequest& request, TextLayout& out);

}  // namespace text
