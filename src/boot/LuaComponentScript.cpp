/*
 * Publishes LuaComponent to scripts as "Tavrin.LuaComponent". Add attaches a table and Get finds
 * it again through its metatable; the table variable is the same member from which the life calls
 * take their functions.
 */
#include "boot/LuaComponent.h"

#include "boot/BootScript.h"
#include "platform/script/Registry.h"

namespace boot {

void registerLuaComponent(script::Registry& r) {
    r.cls<LuaComponent>("Tavrin.LuaComponent", "A component whose behaviour is a script table")
        .base<engine::Component>()
        .component()
        .function<&LuaComponent::Add>("Add",
                                      "LuaComponent.Add(go, t): attaches t and calls t:Awake(go)")
        .function<&LuaComponent::Get>(
            "Get", "LuaComponent.Get(go, mt): the table of go's component whose metatable is mt")
        .variable<&LuaComponent::table>("table", "The component's script table")
        .end();
}

}  // namespace boot
