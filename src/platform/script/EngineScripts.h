// The engine classes' registration functions, one per class in <Class>Script.cpp beside the
// binder; bindEngine runs them in the order listed here (bases before the classes on them).
#pragma once

#include "platform/script/LuaApi.h"

#include <string>

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace script {

class Registry;

void registerVector2(Registry& r);
void registerVector3(Registry& r);
void registerVector4(Registry& r);
void registerQuaternion(Registry& r);
void registerColor(Registry& r);
void registerRect(Registry& r);
void registerAnimationCurve(Registry& r);
void registerAsyncOperation(Registry& r);
void registerObject(Registry& r);
void registerSceneObject(Registry& r);
void registerTransform(Registry& r);
void registerComponent(Registry& r);
void registerClock(Registry& r);
void registerLog(Registry& r);
void registerScenes(Registry& r);
void registerInput(Registry& r);
void registerEngineLibrary(Registry& r);
void registerAsset(Registry& r);
void registerTextAsset(Registry& r);
void registerTexture(Registry& r);
void registerShader(Registry& r);
void registerMaterial(Registry& r);
void registerPrefab(Registry& r);
void registerAnimator(Registry& r);
void registerControllerAsset(Registry& r);
void registerParticleSystem(Registry& r);
void registerCollider(Registry& r);

// The engine bound to L's State; throws when there is none (a Lua error at the boundary).
engine::Engine& boundEngine(lua_State* L);

// SceneObject.New([name]) and Engine.CreateObject([name]): an object in the active scene.
engine::SceneObject& createObjectNamed(lua_State* L, std::string name);
engine::SceneObject& createObjectUnnamed(lua_State* L);

// obj:GetComponent(type) for scene objects and components alike (ComponentScript.cpp).
int getComponentEntry(lua_State* L);

}  // namespace script
