/*
 * Listens to the render system from awake until onDestroy and passes each camera's callback to the
 * script function, doing nothing while none is set.
 */
#include "world/LineScript.h"

#include "platform/engine/Engine.h"
#include "platform/render/RenderSystem.h"

namespace world {

void LineScript::awake() {
    render::RenderSystem::of(engine()).addListener(*this, *this);
}

void LineScript::onDestroy() {
    if (auto* system = engine().service<render::RenderSystem>()) system->removeListener(*this);
    Lua_DrawLine = {};
}

void LineScript::OnRenderObject() {
    if (Lua_DrawLine) Lua_DrawLine.call();
}

}  // namespace world
