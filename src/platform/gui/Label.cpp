// Label measuring, "grow to fit" and its text draw items.
#include "platform/gui/Label.h"

#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/gui/DrawList.h"
#include "platform/gui/Root.h"

namespace gui {

namespace {

// Keeps a label's size in step with its text and turns that text into draw items. The setters
// store a value and call fitToText, which in the two growing modes measures through printedSize
// and printedText and then resizes the widget. Drawing is separate: fillDrawItems appends the
// shadow or outline copies first and the text itself last, each built by appendText from the same
// stored fields.
bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Length of a colour symbol at text[i] ("[rrggbb]", "[rrggbbaa]" or "[-]"), or 0.
std::size_t symbolLength(const std::string& t, std::size_t i) {
    if (t[i] != '[') return 0;
    if (t.compare(i, 3, "[-]") == 0) return 3;
    for (std::size_t n : {std::size_t(6), std::size_t(8)}) {
        // The closing bracket must sit at i + n + 1: for "[ff0000]" at i = 0 and n = 6 that is
        // index 7, within size 8, and the result is 8. Anything else falls through to 0 and stays
        // ordinary text.
        if (i + n + 1 >= t.size() || t[i + n + 1] != ']') continue;
        bool hex = true;
        for (std::size_t k = 1; k <= n; ++k) hex = hex && isHex(t[i + k]);
        if (hex) return n + 2;
    }
    return 0;
}

}  // namespace

void Label::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    fitToText();
}

void Label::setFont(std::string font) {
    font_ = std::move(font);
    fitToText();
}

void Label::setFontSize(int size) {
    // Zero and negative sizes become 1, so the measurer gets a positive font size.
    fontSize_ = size > 0 ? size : 1;
    fitToText();
}

void Label::setOverflow(LabelOverflow o) {
    overflow_ = o;
    fitToText();
}

void Label::setSpacingX(float s) {
    spacingX_ = s;
    fitToText();
}

void Label::setSpacingY(float s) {
    spacingY_ = s;
    fitToText();
}

std::string Label::printedText() const {
    if (!supportEncoding) return text_;
    std::string out;
    out.reserve(text_.size());
    for (std::size_t i = 0; i < text_.size();) {
        if (std::size_t n = symbolLength(text_, i)) {
            i += n;
            continue;
        }
        // Copying single bytes keeps UTF-8 intact, because '[' cannot occur inside a multi-byte
        // sequence.
        out += text_[i++];
    }
    return out;
}

engine::Vector2 Label::printedSize() const {
    const TextMeasurer* m = &FixedAdvanceMeasurer::standard();
    // The search for a root climbs transforms, so it is tried only when attached; a root without a
    // measurer also leaves the fixed-advance one in use.
    if (const Root* root = attached() ? Root::above(*this) : nullptr; root && root->textMeasurer())
        m = root->textMeasurer();
    // Every mode but "resize freely" keeps the label's width and wraps inside it.
    const float wrap = overflow_ == LabelOverflow::ResizeFreely ? 0.0f : float(width());
    return m->measure(printedText(), TextStyle{font_, fontSize_, spacingX_, spacingY_, wrap});
}

void Label::fitToText() {
    if (overflow_ != LabelOverflow::ResizeFreely && overflow_ != LabelOverflow::ResizeHeight)
        return;
    // Resize-height text is wrapped at the current width, so its height depends on the width set
    // beforehand.
    const engine::Vector2 size = printedSize();
    // Rounding up keeps the last glyph inside: a measured 40.2 gives 41, where plain truncation
    // would give 40.
    if (overflow_ == LabelOverflow::ResizeFreely) setWidth(int(std::ceil(size.x)));
    setHeight(int(std::ceil(size.y)));
}

void Label::appendText(DrawContext& context, engine::Vector2 offset, engine::Color color) const {
    const auto c = localCorners();
    DrawItem& item = appendQuad(context, c[0].x + offset.x, c[0].y + offset.y, c[2].x + offset.x,
                                c[2].y + offset.y, 0, 0, 1, 1);
    item.kind = DrawKind::text;
    item.color = color;
    // The raw text is passed on, colour symbols included, since printedText would lose the
    // colours; the symbols flag tells whether to read them.
    item.text.text = text_;
    item.text.font = font_;
    item.text.fontSize = fontSize_;
    item.text.alignment = static_cast<int>(alignment);
    item.text.spacingX = spacingX_;
    item.text.spacingY = spacingY_;
    item.text.width = width();
    item.text.height = height();
    item.text.overflow = static_cast<int>(overflow_);
    item.text.symbols = supportEncoding;
    item.text.fontStyle = static_cast<int>(fontStyle);
}

void Label::fillDrawItems(DrawContext& context) const {
    if (text_.empty()) return;
    engine::Color shade = effectColor;
    // The effect fades with the label: an effect alpha of 0.5 on a label drawn at 0.5 gives 0.25.
    shade.a *= drawColor(context).a;
    if (effect == LabelEffect::Shadow) {
        // Local y runs upwards, so the distance (1, 1) becomes the offset (1, -1), right and down.
        appendText(context, {effectDistance.x, -effectDistance.y}, shade);
    } else if (effect == LabelEffect::Outline) {
        const float dx = effectDistance.x, dy = effectDistance.y;
        for (engine::Vector2 d : {engine::Vector2(dx, dy), engine::Vector2(-dx, dy),
                                  engine::Vector2(dx, -dy), engine::Vector2(-dx, -dy)})
            appendText(context, d, shade);
    }
    // This must remain the last append, because the gradient below is written to the list's final
    // item.
    appendText(context, {0, 0}, drawColor(context));
    // The gradient shades the text itself, not its shadow or outline.
    DrawText& main = context.list->items.back().text;
    main.gradient = applyGradient;
    main.gradientTop = gradientTop;
    main.gradientBottom = gradientBottom;
}

}  // namespace gui
