// Grid for scripts.
#include "platform/gui/Grid.h"
#include "platform/gui/GuiScript.h"
#include "platform/script/Registry.h"

namespace gui {

// Registers Grid with its layout settings as writable variables. Changing a setting moves nothing
// by itself: a script calls Reposition to lay out at once, or sets repositionNow so that several
// changes share one layout at the next late update. Either way onReposition is called afterwards.
void registerGrid(script::Registry& r) {
    using G = Grid;
    r.cls<G>("UI.Grid", "Lays children out on equal cells")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&G::arrangement>("arrangement", "0 rows left to right, 1 columns top to bottom")
        .variable<&G::cellWidth>("cellWidth", "Cell width")
        .variable<&G::cellHeight>("cellHeight", "Cell height")
        .variable<&G::maxPerLine>("maxPerLine", "Cells per line (0: one line)")
        .variable<&G::hideInactive>("hideInactive", "Skips inactive children")
        .variable<&G::repositionNow>("repositionNow", "Lays out at the next late update")
        .variable<&G::onReposition>("onReposition", "Called after each layout")
        .function<&G::reposition>("Reposition", "Lays the children out now")
        .end();
}

}  // namespace gui
