// HUDText2 for scripts: Add and the amplitudes, template, stacking factor and four curves.
#include "platform/script/Registry.h"
#include "ui/HUDText2.h"
#include "ui/UiScript.h"

namespace ui {

// Publishes HUDText2 as one chained declaration closed by end(), binding the component's own
// fields. The amplitudes, curves and stacking factor are read by update on each pass, so a change
// also affects entries already alive. The lists and the counter are not published.
void registerHUDText2(script::Registry& r) {
    using H = HUDText2;
    // start hides whatever hp2 holds at that moment; a template assigned later is not hidden by
    // it.
    r.cls<H>("HUDText2", "Number pairs floating over a character")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&H::Add>("Add", "Shows (hp1, hp2, bAdd, stayDuration): Hp21 or Hp22 gets hp2")
        .variable<&H::yDis>("yDis", "Stacking factor (times scale and Hp1's font size)")
        .variable<&H::positionYMaxs>("positionYMaxs", "Rise amplitudes, one picked per entry")
        .variable<&H::positionXMaxs>("positionXMaxs", "Sideways amplitudes, same index")
        .variable<&H::hp2>("hp2", "Template with children Hp1, Hp21 and Hp22")
        .variable<&H::offsetCurve>("offsetCurve", "Rise over normalised time")
        .variable<&H::horizontalCurve>("horizontalCurve", "Sideways drift over normalised time")
        .variable<&H::alphaCurve>("alphaCurve", "Opacity over normalised time")
        .variable<&H::scaleCurve>("scaleCurve", "Size over normalised time")
        .end();
}

}  // namespace ui
