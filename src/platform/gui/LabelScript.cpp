// Label for scripts.
#include "platform/gui/GuiScript.h"
#include "platform/gui/Label.h"
#include "platform/script/Registry.h"

namespace gui {

// Binds the label for scripts in two ways. Properties go through the C++ setters, so writing text,
// font, size, overflow or spacing also refits a growing label, while variables touch the fields
// directly and are picked up when draw items are next filled.
void registerLabel(script::Registry& r) {
    using L = Label;
    // The numbers in the descriptions follow the declaration order of the enums, counted from 0:
    // ResizeFreely is third in LabelOverflow, hence 2. Reordering an enum would change what
    // existing scripts mean. printedText and printedSize are computed on each read, so they have
    // no setter.
    r.cls<L>("UI.Label", "A widget showing text")
        .base<Widget>()
        .component()
        .addable()
        .property<&L::text, &L::setText>("text", "The text, colour symbols included")
        .property<&L::font, &L::setFont>("font", "Font name (empty: the default font)")
        .property<&L::fontSize, &L::setFontSize>("fontSize", "Font size in units")
        .property<&L::overflow, &L::setOverflow>(
            "overflow", "0 shrink, 1 clamp, 2 grow to fit, 3 grow in height")
        .property<&L::spacingX, &L::setSpacingX>("spacingX", "Extra space between glyphs")
        .property<&L::spacingY, &L::setSpacingY>("spacingY", "Extra space between lines")
        .variable<&L::alignment>("alignment", "0 automatic, 1 left, 2 centre, 3 right, 4 justified")
        .variable<&L::fontStyle>("fontStyle", "0 normal, 1 bold, 2 italic, 3 both")
        .variable<&L::applyGradient>("applyGradient", "Whether the gradient colours apply")
        .variable<&L::gradientTop>("gradientTop", "Gradient colour at the top")
        .variable<&L::gradientBottom>("gradientBottom", "Gradient colour at the bottom")
        .variable<&L::effect>("effect", "0 none, 1 shadow, 2 outline")
        .variable<&L::effectColor>("effectColor", "Colour of the shadow or outline")
        .variable<&L::effectDistance>("effectDistance", "Offset of the shadow or outline")
        .variable<&L::supportEncoding>("supportEncoding",
                                       "Whether [rrggbb] colour symbols are read")
        .readOnly<&L::printedText>("printedText", "The text without colour symbols")
        .readOnly<&L::printedSize>("printedSize", "Measured size of the printed text")
        .end();
}

}  // namespace gui
