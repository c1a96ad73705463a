// HUDIconName for scripts: Set and the rise amplitude with the three curves.
#include "platform/script/Registry.h"
#include "ui/HUDIconName.h"
#include "ui/UiScript.h"

namespace ui {

// Makes HUDIconName available to scripts as a component they can add, with its Set method and
// tuning variables.
void registerHUDIconName(script::Registry& r) {
    using H = HUDIconName;
    // The quoted names are what scripts use, so the spelling postionYMax has to stay. A curve key
    // at 0.5 is reached after 1 s of a 2 s stay.
    r.cls<H>("HUDIconName", "An icon with a name floating over a character")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&H::Set>("Set", "Shows (spriteIcon, skillName, stayDuration) on the own object")
        .variable<&H::postionYMax>("postionYMax", "Rise amplitude in UI units")
        .variable<&H::offsetCurve>("offsetCurve", "Rise over normalised time")
        .variable<&H::alphaCurve>("alphaCurve", "Opacity over normalised time")
        .variable<&H::scaleCurve>("scaleCurve", "Size over normalised time")
        .end();
}

}  // namespace ui
