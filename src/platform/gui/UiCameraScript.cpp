// UI camera for scripts.
#include "platform/gui/GuiScript.h"
#include "platform/gui/UiCamera.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Registry.h"

namespace gui {

namespace {

// Gives scripts the UI camera: its settings, the selected and hovered objects, the pixel and world
// conversions, and a picking call. The local find gets the engine from the Lua state and returns
// nullptr when there is no engine, no UI root or no camera on one of the root's children, so a
// script has to check the result.
UiCamera* find(lua_State* L) {
    engine::Engine* e = script::engineOf(L);
    return e ? UiCamera::find(*e) : nullptr;
}

}  // namespace

// The selected and hovered objects are read-only here, because they follow from the input the
// camera routes.
void registerUiCamera(script::Registry& r) {
    using C = UiCamera;
    r.cls<C>("UI.Camera", "Routes pointer input over the UI root and builds the draw list")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&C::orthographicSize>("orthographicSize", "Half the screen height in world units")
        .variable<&C::dragThreshold>("dragThreshold", "Pixels a pointer moves before a drag starts")
        .variable<&C::useMouse>("useMouse", "Routes the mouse")
        .variable<&C::useTouch>("useTouch", "Routes touches")
        .readOnly<&C::selectedObject>("selectedObject", "The object pressed last")
        .readOnly<&C::hoveredObject>("hoveredObject", "The object under the mouse")
        .function<&C::screenToWorld>("ScreenToWorld", "Pixels to a world point")
        .function<&C::worldToScreen>("WorldToScreen", "A world point to pixels")
        .function<&C::raycast>("Raycast", "The top-most object with a hit box under a pixel")
        .function<&find>("Find", "The camera of the UI root (nil when none)")
        .end();
}

}  // namespace gui
