// LineScript for scripts: the drawing function and the material to draw with.
#include "platform/script/Registry.h"
#include "world/LineScript.h"
#include "world/WorldScript.h"

namespace world {

// OnRenderObject is also what the camera callback runs, so a script calling it gets an extra run
// besides the one per camera. lineMaterial is merely stored by LineScript; the drawing function
// has to apply it itself.
void registerLineScript(script::Registry& r) {
    r.cls<LineScript>("LineScript", "Calls a script function after the scene has been rendered")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&LineScript::SetLuaFun>(
            "SetLuaFun", "l:SetLuaFun(f): f() is called after each camera has drawn")
        .function<&LineScript::OnRenderObject>("OnRenderObject",
                                               "l:OnRenderObject(): calls the function now")
        .variable<&LineScript::lineMaterial>("lineMaterial", "The material scripts draw lines with")
        .end();
}

}  // namespace world
