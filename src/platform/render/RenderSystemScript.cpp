// The render system's quality level for scripts.
#include "platform/render/RenderScripts.h"
#include "platform/render/RenderSystem.h"
#include "platform/script/Registry.h"

namespace render {

namespace {

// Lets scripts read and select the quality level of the render system that belongs to their Lua
// state. Both functions look that system up on each call, so nothing is cached here between calls.
int qualityLevel(lua_State* L) {
    return renderSystemFor(L).qualityLevel();
}
void setQualityLevel(lua_State* L, int level) {
    renderSystemFor(L).setQualityLevel(level);
}

}  // namespace

void registerRenderSystem(script::Registry& r) {
    r.library("QualitySettings", "The graphics quality level")
        .function<&qualityLevel>("GetQualityLevel", "The current quality level")
        .function<&setQualityLevel>("SetQualityLevel", "Selects a quality level")
        .end();
}

}  // namespace render
