// Hands the trigger contacts of its object's colliders to one script function.
#pragma once

#include "platform/engine/Collider.h"
#include "platform/engine/Component.h"
#include "platform/script/Reference.h"

namespace world {

class MainCityCollider : public engine::Component {
public:
    // Receives ("OnTriggerEnter" | "OnTriggerStay" | "OnTriggerExit", the other collider).
    script::FunctionRef Lua_Collider;

    MainCityCollider() = default;
    MainCityCollider(const MainCityCollider& other) : Component(other) {}

    void SetLuaFun_Collider(script::FunctionRef fn) { Lua_Collider = std::move(fn); }

    void onTriggerEnter(engine::Collider& other) override { forward("OnTriggerEnter", other); }
    void onTriggerStay(engine::Collider& other) override { forward("OnTriggerStay", other); }
    void onTriggerExit(engine::Collider& other) override { forward("OnTriggerExit", other); }

private:
    void forward(const char* name, engine::Collider& other) {
        if (Lua_Collider.valid()) Lua_Collider.tryInvoke(name, &other);
    }
};

}  // namespace world
