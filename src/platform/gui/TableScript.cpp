// Table for scripts.
#include "platform/gui/GuiScript.h"
#include "platform/gui/Table.h"
#include "platform/script/Registry.h"

namespace gui {

// Registers Table for scripts as an addable component with its layout settings and callback.
void registerTable(script::Registry& r) {
    using T = Table;
    // Changing columns or padding does not lay anything out by itself: a script then calls
    // Reposition, or sets repositionNow to have several changes handled by one layout in the late
    // update.
    r.cls<T>("UI.Table", "Stacks children in rows and columns sized by their contents")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&T::columns>("columns", "Columns (0: one row)")
        .variable<&T::padding>("padding", "Space between columns and rows")
        .variable<&T::hideInactive>("hideInactive", "Skips inactive children")
        .variable<&T::repositionNow>("repositionNow", "Lays out at the next late update")
        .variable<&T::onReposition>("onReposition", "Called after each layout")
        .function<&T::reposition>("Reposition", "Lays the children out now")
        .end();
}

}  // namespace gui
