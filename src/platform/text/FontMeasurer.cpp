// Measuring through a full layout, so measure and drawing always agree.
#include "platform/text/FontMeasurer.h"

namespace text {

engine::Vector2 FontMeasurer::measure(std::string_view text, const gui::TextStyle& style) const {
    Font* font = fonts_.resolve(style.font);
    if (!font) return gui::FixedAdvanceMeasurer::standard().measure(text, style);
    layoutText(*font, text, {style.fontSize, style.spacingX, style.spacingY, style.maxWidth},
               scratch_);
    return {scratch_.width, scratch_.height};
}

}  // namespace text
