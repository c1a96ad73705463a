// The UI components' registrations, in the order of the script API listing.
#include "ui/UiScript.h"

namespace ui {

void registerScriptClasses(script::Registry& registry) {
    registerClickEffect(registry);
    registerHUDIconName(registry);
    registerHUDObject(registry);
    registerHUDSkill(registry);
    registerHUDText2(registry);
    registerHUDText(registry);
    registerMyUIDragDropItem(registry);
    registerMyUIInputListener(registry);
    registerNotifyMessage(registry);
    registerTextureExpression(registry);
    registerUIEventDelegateListener(registry);
    registerUIFollowTarget(registry);
    registerUIScrollViewDragToRefresh(registry);
    registerUIWrapItem(registry);
    registerUIWrapList(registry);
}

}  // namespace ui
