// UI root for scripts.
#include "platform/gui/GuiScript.h"
#include "platform/gui/Root.h"
#include "platform/script/Registry.h"

namespace gui {

// Exposes the root to scripts, where writing contentHeight goes through the setter and so rescales
// a live root at once; scale is derived from that height and can only be read.
void registerRoot(script::Registry& r) {
    r.cls<Root>("UI.Root",
                "Top of the UI tree; scales one unit to one pixel of a fixed-height screen")
        .base<engine::Component>()
        .component()
        .addable()
        .property<&Root::contentHeight, &Root::setContentHeight>("contentHeight",
                                                                 "Screen height in units")
        .readOnly<&Root::scale>("scale", "The root object's scale, 2 / contentHeight")
        .end();
}

}  // namespace gui
