// Acceleration for scripts: the jolt receiver and its threshold.
#include "platform/script/Registry.h"
#include "world/Acceleration.h"
#include "world/WorldScript.h"

namespace world {

// SetLuaFun replaces the previous receiver, as the component holds a single function. Until it is
// called a jolt does nothing, and without a SetAccelerationValue call the threshold stays at 0.8.
void registerAcceleration(script::Registry& r) {
    r.cls<Acceleration>("Acceleration", "Calls a script function when the phone is jolted")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&Acceleration::SetLuaFun>(
            "SetLuaFun", "a:SetLuaFun(f): f() is called on every frame an axis jumps up")
        .function<&Acceleration::SetAccelerationValue>(
            "SetAccelerationValue", "a:SetAccelerationValue(v): the jump that counts, in g")
        .end();
}

}  // namespace world
