// HUDObject for scripts: Add and the template, amplitude, stacking factor and curves.
#include "platform/script/Registry.h"
#include "ui/HUDObject.h"
#include "ui/UiScript.h"

namespace ui {

// Makes HUDObject available to scripts as a component they can add, with its Add method, template
// and tuning variables.
void registerHUDObject(script::Registry& r) {
    using H = HUDObject;
    // The curves run on seconds since Add. Changing one after the shared lifetime is set alters
    // the motion but not how long a copy lives.
    r.cls<H>("HUDObject", "Effect objects floating over a character")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&H::Add>("Add", "Shows one copy of obj for the shared lifetime")
        .variable<&H::yDis>("yDis", "Stacking factor (times scale and widget height)")
        .variable<&H::postionYMax>("postionYMax", "Rise amplitude in UI units")
        .variable<&H::obj>("obj", "Template object with a widget")
        .variable<&H::offsetCurve>("offsetCurve", "Rise over seconds")
        .variable<&H::alphaCurve>("alphaCurve", "Opacity over seconds")
        .variable<&H::scaleCurve>("scaleCurve", "Size over seconds")
        .end();
}

}  // namespace ui
