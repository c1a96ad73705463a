// A widget showing a run of text; the text layer measures it and lays out its glyphs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Vector2.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/gui/Widget.h"

namespace gui {

enum class LabelOverflow : std::uint8_t { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
enum class LabelAlignment : std::uint8_t { Automatic, Left, Center, Right, Justified };
enum class LabelEffect : std::uint8_t { None, Shadow, Outline };
enum class FontStyle : std::uint8_t { Normal, Bold, Italic, BoldAndItalic };

class Label : public Widget {
public:
    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& font() const { return font_; }
    void setFont(std::string font);
    int fontSize() const { return fontSize_; }
    void setFontSize(int size);
    LabelOverflow overflow() const { return overflow_; }
    void setOverflow(LabelOverflow o);
    float spacingX() const { return spacingX_; }
    void setSpacingX(float s);
    float spacingY() const { return spacingY_; }
    void setSpacingY(float s);

    LabelAlignment alignment = LabelAlignment::Automatic;
    FontStyle fontStyle = FontStyle::Normal;
    bool applyGradient = false;
    engine::Color gradientTop = engine::Color::white();
    engine::Color gradientBottom{0.7f, 0.7f, 0.7f, 1.0f};
    LabelEffect effect = LabelEffect::None;
    engine::Color effectColor = engine::Color::black();
    engine::Vector2 effectDistance{1.0f, 1.0f};
    // Coloured symbols: "[rrggbb]" starts a colour, "[-]" ends it; they are not measured.
    bool supportEncoding = true;

    // The text as measured and drawn: markup removed when supportEncoding is on.
    std::string printedText() const;
    // Size of the printed text by the measurer of the root above (the fixed-advance measure
    // when there is none).
    engine::Vector2 printedSize() const;

    void fillDrawItems(DrawContext& context) const override;

private:
    // "Grow to fit": resize-freely labels take the printed size (rounded up, at least 2),
    // resize-height ones its height.
    void fitToText();
    void appendText(DrawContext& context, engine::Vector2 offset, engine::Color color) const;

    std::string text_;
    std::string font_;
    int fontSize_ = 20;
    LabelOverflow overflow_ = LabelOverflow::ShrinkContent;
    float spacingX_ = 0.0f;
    float spacingY_ = 0.0f;
};

}  // namespace gui
