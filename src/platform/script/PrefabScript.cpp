/*
 * Lets scripts copy a prefab into the scene through p:Instantiate, a raw Lua function that reads
 * its own arguments. It resolves the prefab and the bound engine before copying, then pushes the
 * new scene object, or nil for a null result.
 */
#include "platform/engine/Prefab.h"

#include "platform/engine/SceneObject.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

namespace {

// prefab:Instantiate([parent transform]) -> the new scene object.
int instantiatePrefab(lua_State* L) {
    const auto* prefab = toPointer<engine::Prefab>(L, 1);
    if (!prefab) detail::raiseVariable(L, kNilSelf);
    engine::Transform* parent =
        lua_isnoneornil(L, 2) ? nullptr : toPointer<engine::Transform>(L, 2);
    engine::Engine* engine = engineOf(L);
    if (!engine) raiseError(L, "Instantiate: no engine bound to this state");
    engine::SceneObject* copy = nullptr;
    int status = 0;
    try {
        copy = prefab->instantiate(*engine, parent);
    } catch (const std::exception& e) {
        // The error is stored here and raised only after the block, because a Lua error may leave
        // by longjmp and would skip the destruction of e.
        setPendingError(e.what());
        status = kException;
    }
    if (status) raiseStatus(L, status);
    pushPointer(L, copy);
    return 1;
}

}  // namespace

void registerPrefab(Registry& r) {
    r.cls<engine::Prefab>("Prefab", "A scene object tree from a bundle, copied on use")
        .base<engine::Asset>()
        .rawFunction("Instantiate", &instantiatePrefab,
                     "p:Instantiate([parent]): a new scene object tree copied from the prefab")
        .end();
}

}  // namespace script
