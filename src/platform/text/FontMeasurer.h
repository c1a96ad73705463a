// The toolkit's text measure over real fonts.
#pragma once

#include "platform/gui/TextMeasurer.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/TextLayout.h"

namespace text {

// Measures by laying the text out in the label's font (the default font for unknown names);
// without any font it falls back to the fixed-advance measure. Main thread.
class FontMeasurer final : public gui::TextMeasurer {
public:
    explicit FontMeasurer(FontLibrary& fonts) : fonts_(fonts) {}
    engine::Vector2 measure(std::string_view text, const gui::TextStyle& style) const override;

private:
    FontLibrary& fonts_;
    mutable TextLayout scratch_;
};

}  // namespace text
