// The engine's script names: each class registers itself in its <Class>Script.cpp.
#include "platform/script/EngineBindings.h"

#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/State.h"

namespace script {

// Ties an engine to a script state and lets bindings find it again. bindEngine stores the engine's
// address in the StateCore, routes the State's log to it and then registers the script classes;
// engineOf and boundEngine read that pointer back. The State does not own the engine.
engine::Engine* engineOf(lua_State* L) {
    return StateCore::of(L)->engine;
}

engine::Engine& boundEngine(lua_State* L) {
    engine::Engine* e = engineOf(L);
    // Throwing spares callers a null check; those that can do without an engine use engineOf.
    if (!e) throw std::runtime_error("no engine bound to this script state");
    return *e;
}

void bindEngine(State& state, engine::Engine& e) {
    state.core().engine = &e;
    // The hook captures the engine by reference, so the engine must outlive its use.
    state.setLog([&e](int level, std::string_view text, std::string_view source) {
        e.log().write(static_cast<engine::LogLevel>(level), text, source);
    });
    Registry r = state.registry();
    registerVector2(r);
    registerVector3(r);
    registerVector4(r);
    registerQuaternion(r);
    registerColor(r);
    registerRect(r);
    registerAnimationCurve(r);
    registerAsyncOperation(r);
    registerObject(r);
    registerSceneObject(r);
    registerTransform(r);
    registerComponent(r);
    registerClock(r);
    registerLog(r);
    registerScenes(r);
    registerInput(r);
    registerEngineLibrary(r);
    registerAsset(r);
    registerTextAsset(r);
    registerTexture(r);
    registerShader(r);
    registerMaterial(r);
    registerPrefab(r);
    registerControllerAsset(r);
    registerAnimator(r);
    registerParticleSystem(r);
    registerCollider(r);
}

}  // namespace script
