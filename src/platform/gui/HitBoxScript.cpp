// Hit box for scripts.
#include "platform/gui/GuiScript.h"
#include "platform/gui/HitBox.h"
#include "platform/script/Registry.h"

namespace gui {

// Exposes the hit box to scripts as a component they can add. Contains is bound to the same C++
// test, and the base class engine::Component has to be in the registry before this runs.
void registerHitBox(script::Registry& r) {
    using H = HitBox;
    r.cls<H>("UI.HitBox", "Where the UI camera's pointer tests hit an object")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&H::autoSize>("autoSize", "Uses the object's widget rectangle")
        .variable<&H::center>("center", "Box centre without a widget")
        .variable<&H::size>("size", "Box size without a widget")
        .function<&H::contains>("Contains", "Whether a world point is inside")
        .end();
}

}  // namespace gui
