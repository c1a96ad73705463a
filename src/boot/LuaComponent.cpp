// Script-table components: attaching, finding by metatable identity, and the life calls.
#include "boot/LuaComponent.h"

#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Value.h"

namespace boot {

script::TableRef LuaComponent::Add(engine::SceneObject* go, script::TableRef tableClass) {
    if (!go) throw std::invalid_argument("LuaComponent.Add: no scene object");
    if (!tableClass) {
        go->engine().log().error("注册的组队Lua表是空");
        return {};
    }
    auto& component = go->addComponent<LuaComponent>();
    // The table must be set before the call, since CallFunc returns silently without one. An error
    // in Awake reaches the caller of Add, and the component stays attached.
    component.table = tableClass;
    component.CallFunc("Awake");
    return tableClass;
}

script::TableRef LuaComponent::Get(engine::SceneObject* go, script::TableRef table) {
    if (!go || !table) return {};
    for (LuaComponent* c : go->getComponents<LuaComponent>()) {
        if (!c->table) continue;
        // Compares the direct metatable only. For t = setmetatable({}, Class), Get(go, Class)
        // finds t; a class further up the chain does not match.
        script::TableRef meta = c->table.metatable();
        if (meta && meta.identity() == table.identity()) return c->table;
    }
    return {};
}

void LuaComponent::CallFunc(const std::string& funcName) {
    if (!table) return;
    script::FunctionRef func = table.getFunction(funcName);
    if (!func) return;
    func.call({script::Value(table), script::Value::object(&sceneObject())});
    func.release();
}

void LuaComponent::start() {
    // Taken once, so a later renaming of the object is not followed.
    goName = sceneObject().name();
    try {
        CallFunc("Start");
    } catch (const std::exception& e) {
        engine().log().error(e.what());
    }
}

void LuaComponent::onDestroy() {
    try {
        CallFunc("OnDestroy");
    } catch (const std::exception& e) {
        engine().log().error(e.what());
    }
    // Outside the try block, so the table is let go even when OnDestroy failed.
    table.release();
}

}  // namespace boot
