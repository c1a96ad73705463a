// HUDSkill for scripts: Add and the template, amplitude, stacking factor and curves.
#include "platform/script/Registry.h"
#include "ui/HUDSkill.h"
#include "ui/UiScript.h"

namespace ui {

// Makes HUDSkill available to scripts as a component they can add, with its Add method, template
// and tuning variables.
void registerHUDSkill(script::Registry& r) {
    using H = HUDSkill;
    // Curve times are fractions of the stayDuration given to Add, so one set of curves stretches
    // to fit short and long banners. A key at 0.25 is reached after 1 s of a 4 s stay.
    r.cls<H>("HUDSkill", "Skill banners floating over a character")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&H::Add>("Add", "Shows (mat, skillName, stayDuration): icon material and name")
        .variable<&H::yDis>("yDis", "Stacking factor (times scale and the name's font size)")
        .variable<&H::postionYMax>("postionYMax", "Rise amplitude in UI units")
        .variable<&H::skill>("skill", "Template with children Icon and Name")
        .variable<&H::offsetCurve>("offsetCurve", "Rise over normalised time")
        .variable<&H::alphaCurve>("alphaCurve", "Opacity over normalised time")
        .variable<&H::scaleCurve>("scaleCurve", "Size over normalised time")
        .end();
}

}  // namespace ui
