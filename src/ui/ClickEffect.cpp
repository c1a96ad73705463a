// ClickEffect's per-frame check of the touches and the mouse.
#include "ui/ClickEffect.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"

namespace ui {

// Polls the input every frame and hands the position of a new touch or left click to the script
// function.
void ClickEffect::update() {
    const engine::Input& in = engine().input();
    // A held touch also ends in this branch, so a mouse press emulated from it is not reported.
    if (in.touchCount() == 1) {
        const engine::Touch& t = in.getTouch(0);
        if (t.phase == engine::TouchPhase::Began && Lua_TouchBegan.valid())
            Lua_TouchBegan.tryInvoke(t.position);
    } else if (in.getMouseButtonDown(0) && Lua_TouchBegan.valid()) {
        Lua_TouchBegan.tryInvoke(engine::Vector3(in.mousePosition(), 0.0f));
    }
}

}  // namespace ui
