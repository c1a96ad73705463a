/*
 * Gives scripts the Input table, whose functions and read-only fields are member functions of
 * engine::Input bound by pointer. The Registry is given inputOf instead of an object, so the Input
 * is found through the engine bound to the Lua state in use, and nothing is stored here. Key and
 * button queries are called with an argument, while mousePosition, touchCount, acceleration and
 * anyKey read like plain fields.
 */
#include "platform/engine/Input.h"

#include "platform/engine/Engine.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

namespace {

using engine::Input;

Input& inputOf(lua_State* L) {
    return boundEngine(L).input();
}
// Mouse buttons are numbers for scripts (0 left, 1 right, 2 middle).
using ButtonQuery = bool (Input::*)(int) const;
// The cast picks the int signature, so the template argument names one exact function even when
// the name is overloaded.
constexpr auto kButton = static_cast<ButtonQuery>(&Input::getMouseButton);
constexpr auto kButtonDown = static_cast<ButtonQuery>(&Input::getMouseButtonDown);
constexpr auto kButtonUp = static_cast<ButtonQuery>(&Input::getMouseButtonUp);

}  // namespace

void registerInput(Registry& r) {
    r.service<&inputOf>("Input", "Keys, mouse buttons, touches and the accelerometer")
        .function<&Input::getKey>("GetKey", "Input.GetKey(key): the key is held")
        .function<&Input::getKeyDown>("GetKeyDown", "Input.GetKeyDown(key): pressed this frame")
        .function<&Input::getKeyUp>("GetKeyUp", "Input.GetKeyUp(key): released this frame")
        .function<kButton>("GetMouseButton", "Input.GetMouseButton(b): the button is held")
        .function<kButtonDown>("GetMouseButtonDown",
                               "Input.GetMouseButtonDown(b): pressed this frame")
        .function<kButtonUp>("GetMouseButtonUp", "Input.GetMouseButtonUp(b): released this frame")
        .staticReadOnly<&Input::mousePosition>("mousePosition", "The pointer in screen pixels")
        .staticReadOnly<&Input::touchCount>("touchCount", "The number of touches down")
        .staticReadOnly<&Input::acceleration>("acceleration", "The accelerometer reading")
        .staticReadOnly<&Input::anyKey>("anyKey", "Some key or button is held")
        .end();
}

}  // namespace script
