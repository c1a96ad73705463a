// Scripts' view of the engine: scene objects, transforms, components, clock, input, log,
// scenes, curves and maths value types, plus Engine.Quit(code).
#pragma once

#include "platform/script/LuaApi.h"

namespace engine {
class Engine;
}

namespace script {

class State;

// Registers the engine types into `state`, routes the State's log to the engine's, and lets
// bindings reach `engine` (engineOf). Call before State::start().
//
// Script names (global): SceneObject, Transform, Component, Clock, Input, Log, Scenes,
// AnimationCurve, Vector2, Vector3, Vector4, Quaternion, Color, Rect, AsyncOperation and the
// table Engine (Quit, Find, CreateObject, Destroy, DestroyImmediate, Instantiate, IsNull).
void bindEngine(State& state, engine::Engine& engine);

// The engine bound to the State that `L` belongs to (nullptr before bindEngine).
engine::Engine* engineOf(lua_State* L);

}  // namespace script
