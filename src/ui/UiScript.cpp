// The UI components' registrations, in the order of the script API listing.
#include "ui/UiScript.h"

namespace ui {

void registerScriptClasses(script::Registry& registry) {
    registerClickEffect(registry);
    registerMyUIDragDropItem(registry);
    registerMyUIInputListener(registry);
    registerNotifyMessage(registry);
    registerTextureExpression(registry);
    registerUIEventDelegateListener(registry);
    registerUIScrollViewDragToRefresh(registry);
    registerUIWrapItem(registry);
    registerUIWrapList(registry);
}

}  // namespace ui
