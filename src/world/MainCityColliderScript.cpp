// MainCityCollider for scripts: the receiver of its object's trigger contacts.
#include "platform/script/Registry.h"
#include "world/MainCityCollider.h"
#include "world/WorldScript.h"

namespace world {

void registerMainCityCollider(script::Registry& r) {
    using C = MainCityCollider;
    r.cls<C>("MainCityCollider", "Hands its object's trigger contacts to one script function")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&C::SetLuaFun_Collider>(
            "SetLuaFun_Collider",
            "c:SetLuaFun_Collider(f): f(\"OnTriggerEnter\"|..., other collider)")
        .end();
}

}  // namespace world
