// Scroll drag relay for scripts.
#include "platform/gui/GuiScript.h"
#include "platform/gui/ScrollDragRelay.h"
#include "platform/script/Registry.h"

namespace gui {

// Registers the relay with the script registry as an addable component. The view it feeds is the
// one field scripts can set; target() and the pointer methods are not bound, so forwarding runs on
// the C++ side.
void registerScrollDragRelay(script::Registry& r) {
    r.cls<ScrollDragRelay>("UI.ScrollDragRelay",
                           "Passes an item's presses and drags to its scroll view")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&ScrollDragRelay::scrollView>("scrollView",
                                                "The scroll view (nil: the nearest above)")
        .end();
}

}  // namespace gui
