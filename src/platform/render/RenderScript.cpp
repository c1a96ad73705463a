// The renderer for scripts: cameras (Camera.main, by name through Util2 and the like), their
// conversions, render textures, renderers and the shader globals.
#include "platform/render/RenderScript.h"

#include <stdexcept>

#include "platform/render/RenderScripts.h"
#include "platform/render/RenderSystem.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Registry.h"

namespace render {

engine::Engine& engineFor(lua_State* L) {
    engine::Engine* e = script::engineOf(L);
    if (!e) throw std::runtime_error("render: the script state has no engine");
    return *e;
}

RenderSystem& renderSystemFor(lua_State* L) {
    return RenderSystem::of(engineFor(L));
}

void registerScriptClasses(script::Registry& r) {
    registerCamera(r);
    registerRenderTexture(r);
    registerShaderValues(r);
    registerRenderSystem(r);
    registerRenderer(r);
}

}  // namespace render
