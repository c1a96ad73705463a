// UIFollowTarget for scripts: the static ToView and the four settings.
#include "platform/script/Registry.h"
#include "ui/UIFollowTarget.h"
#include "ui/UiScript.h"

namespace ui {

// Registers ToView as a plain static call, so a script can place an object once without adding the
// component. The four variables are the inputs that update reads anew each time, so a script's
// change to them takes effect at the next update.
void registerUIFollowTarget(script::Registry& r) {
    using F = UIFollowTarget;
    r.cls<F>("UIFollowTarget", "Holds a UI object over a world object")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&F::ToView>("ToView",
                              "Static: places transform over target (gameCamera, uiCamera, "
                              "target, transform, offset)")
        .variable<&F::offset>("offset", "Added to the target's world position")
        .variable<&F::target>("target", "The world object to follow")
        .variable<&F::gameCamera>("gameCamera", "The camera that renders the world")
        .variable<&F::uiCamera>("uiCamera", "The camera that renders the UI")
        .end();
}

}  // namespace ui
