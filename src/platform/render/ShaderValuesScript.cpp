// The global shader values for scripts, as statics of Shader. This registration replaces the
// engine's plain one of the same class (same name and base), adding the statics that need the
// renderer.
#include <string>

#include "platform/engine/Shader.h"
#include "platform/render/RenderScripts.h"
#include "platform/render/RenderSystem.h"
#include "platform/script/Registry.h"

namespace render {

namespace {

void setGlobalFloat(lua_State* L, const std::string& n, float v) {
    renderSystemFor(L).globals().setFloat(n, v);
}
float getGlobalFloat(lua_State* L, const std::string& n) {
    return renderSystemFor(L).globals().getFloat(n);
}
void setGlobalColor(lua_State* L, const std::string& n, engine::Color c) {
    renderSystemFor(L).globals().setColor(n, c);
}
void setGlobalTexture(lua_State* L, const std::string& n, engine::Texture* t) {
    renderSystemFor(L).globals().setTexture(n, t);
}
int globalLod(lua_State* L) {
    return renderSystemFor(L).maximumLOD;
}
void setGlobalLod(lua_State* L, int lod) {
    renderSystemFor(L).maximumLOD = lod;
}

}  // namespace

void registerShaderValues(script::Registry& r) {
    r.cls<engine::Shader>("Shader", "A shader program; its statics hold the global shader values")
        .base<engine::Asset>()
        .function<&setGlobalFloat>("SetGlobalFloat", "Sets a global float")
        .function<&getGlobalFloat>("GetGlobalFloat", "A global float (0 when missing)")
        .function<&setGlobalColor>("SetGlobalColor", "Sets a global colour")
        .function<&setGlobalTexture>("SetGlobalTexture", "Sets (nil clears) a global texture")
        .function<&globalLod>("GetGlobalMaximumLOD", "The shaders' global maximum level of detail")
        .function<&setGlobalLod>("SetGlobalMaximumLOD",
                                 "Sets the shaders' global maximum level of detail")
        .end();
}

}  // namespace render
