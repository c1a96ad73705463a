// The pull-to-refresh interface for scripts (framework components derive from it).
#include "platform/gui/DragToRefresh.h"
#include "platform/gui/GuiScript.h"
#include "platform/script/Registry.h"

namespace gui {

void registerDragToRefresh(script::Registry& r) {
    r.cls<DragToRefresh>("UI.DragToRefresh", "What a scroll view's _dragToRefresh field holds")
        .base<engine::Component>()
        .component()
        .end();
}

}  // namespace gui
