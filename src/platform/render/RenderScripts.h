// The renderer's registration functions, one per class in <Class>Script.cpp beside the class;
// registerScriptClasses runs them in the order listed here.
#pragma once

#include "platform/script/LuaApi.h"

namespace engine {
class Engine;
}

namespace script {
class Registry;
}

namespace render {

class RenderSystem;

// The engine of the calling script state; a Lua error without one.
engine::Engine& engineFor(lua_State* L);
RenderSystem& renderSystemFor(lua_State* L);

void registerCamera(script::Registry& r);
void registerRenderTexture(script::Registry& r);
void registerShaderValues(script::Registry& r);
void registerRenderSystem(script::Registry& r);
void registerRenderer(script::Registry& r);

}  // namespace render
