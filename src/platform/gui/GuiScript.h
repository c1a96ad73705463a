// Registration of the widget toolkit for scripts, in the module table `UI`.
#pragma once

namespace script {
class Registry;
}

namespace gui {

// Registers every toolkit class and its callback types; the engine's classes must be
// registered first (toolkit components derive from Component).
void registerScriptClasses(script::Registry& registry);

// One per class, beside the class; registerScriptClasses runs them, bases first.
void registerWidget(script::Registry& registry);
void registerAtlas(script::Registry& registry);
void registerSprite(script::Registry& registry);
void registerLabel(script::Registry& registry);
void registerTexture(script::Registry& registry);
void registerRoot(script::Registry& registry);
void registerPanel(script::Registry& registry);
void registerDragToRefresh(script::Registry& registry);
void registerScrollView(script::Registry& registry);
void registerSpring(script::Registry& registry);
void registerGrid(script::Registry& registry);
void registerTable(script::Registry& registry);
void registerTweens(script::Registry& registry);
void registerHitBox(script::Registry& registry);
void registerEventListener(script::Registry& registry);
void registerUiCamera(script::Registry& registry);
void registerDragDropItem(script::Registry& registry);
void registerScrollDragRelay(script::Registry& registry);
void registerWrapContent(script::Registry& registry);
void registerCenterOnChild(script::Registry& registry);
void registerInputField(script::Registry& registry);
void registerBounds(script::Registry& registry);
void registerPointer(script::Registry& registry);

}  // namespace gui
