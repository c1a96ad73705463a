// The toolkit's script registrations, bases before the classes deriving from them.
#include "platform/gui/GuiScript.h"

#include "platform/engine/SceneObject.h"
#include "platform/script/Delegate.h"
#include "platform/script/Registry.h"

namespace gui {

// Fills the script registry with the toolkit, running the per-class functions in a fixed sequence
// after the two callback types. Widget comes before Sprite, Label and Texture, which the field
// tables also list as inheriting from it. A new class needs its own line here, placed below the
// class it derives from.
void registerScriptClasses(script::Registry& r) {
    r.callbackType<void()>("UI.Callback", "A toolkit notification without arguments");
    r.callbackType<void(engine::SceneObject*)>("UI.ObjectCallback",
                                               "A toolkit notification about one object");
    registerWidget(r);
    registerAtlas(r);
    registerSprite(r);
    registerLabel(r);
    registerTexture(r);
    registerRoot(r);
    registerPanel(r);
    registerDragToRefresh(r);
    registerScrollView(r);
    registerSpring(r);
    registerGrid(r);
    registerTable(r);
    registerTweens(r);
    registerHitBox(r);
    registerEventListener(r);
    registerUiCamera(r);
    registerDragDropItem(r);
    registerScrollDragRelay(r);
    registerWrapContent(r);
    registerCenterOnChild(r);
    registerInputField(r);
    registerBounds(r);
    registerPointer(r);
}

}  // namespace gui
