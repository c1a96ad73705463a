// Registration of the UI components for scripts (all at the global level).
#pragma once

namespace script {
class Registry;
}

namespace ui {

// After the toolkit's registration (the components derive from its classes).
void registerScriptClasses(script::Registry& registry);

// One per class, beside the class; registerScriptClasses runs them in the listing's order.
void registerHUDIconName(script::Registry& registry);
void registerHUDObject(script::Registry& registry);
void registerHUDSkill(script::Registry& registry);
void registerHUDText2(script::Registry& registry);
void registerHUDText(script::Registry& registry);
void registerUIFollowTarget(script::Registry& registry);
void registerUIScrollViewDragToRefresh(script::Registry& registry);
void registerUIWrapItem(script::Registry& registry);
void registerUIWrapList(script::Registry& registry);

}  // namespace ui
