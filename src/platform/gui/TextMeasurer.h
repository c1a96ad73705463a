// How big a run of text is: the one question layout asks the text layer.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Vector2.h"

namespace gui {

struct TextStyle {
    std::string_view font;  // "" = the default font
    int fontSize = 20;
    float spacingX = 0.0f;
    float spacingY = 0.0f;
    float maxWidth = 0.0f;  // > 0: lines wrap to stay within it (measurers that can)
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width of the widest line and height of all lines, in toolkit units. `text` is UTF-8 with
    // '\n' between lines and no markup.
    virtual engine::Vector2 measure(std::string_view text, const TextStyle& style) const = 0;
};

// Until the text layer lays out real glyphs: every code point below U+1100 advances half the
// font size, every other (CJK, symbols) the full size, plus spacingX between glyphs; each line
// is fontSize high, with spacingY between lines.
class FixedAdvanceMeasurer final : public TextMeasurer {
public:
    engine::Vector2 measure(std::string_view text, const TextStyle& style) const override;
    // The measurer labels use when no root hands them another.
    static const FixedAdvanceMeasurer& standard();
};

// Decodes one UTF-8 code point at text[i], advancing i; malformed bytes count as U+FFFD.
char32_t nextCodePoint(std::string_view text, std::size_t& i);

}  // namespace gui
