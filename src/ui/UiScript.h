// Registration of the UI components for scripts (all at the global level).
#pragma once

namespace script {
class Registry;
}

namespace ui {

// After the toolkit's registration (the components derive from its classes).
void registerScriptClasses(script::Registry& registry);

// One per class, beside the class; registerScriptClasses runs them in the listing's order.
void registerClickEffect(script::Registry& registry);
void registerHUDIconName(script::Registry& registry);
void registerHUDObject(script::Registry& registry);
void registerHUDSkill(script::Registry& registry);
void registerHUDText2(script::Registry& registry);
void registerHUDText(script::Registry& registry);
void registerMyUIDragDropItem(script::Registry& registry);
void registerMyUIInputListener(script::Registry& registry);
void registerNotifyMessage(script::Registry& registry);
void registerTextureExpression(script::Registry& registry);
void registerUIEventDelegateListener(script::Registry& registry);
void registerUIFollowTarget(script::Registry& registry);
void registerUIScrollViewDragToRefresh(script::Registry& registry);
void registerUIWrapItem(script::Registry& registry);
void registerUIWrapList(script::Registry& registry);

}  // namespace ui
