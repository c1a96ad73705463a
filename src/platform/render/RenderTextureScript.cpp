// RenderTexture for scripts: targets made at run time, their size and storage.
#include "platform/render/RenderScripts.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/script/Registry.h"

namespace render {

namespace {

// Gives scripts render targets as a kind of engine texture. New has the render system of the
// calling Lua state make the target, so that system owns it and the script is handed only a
// pointer.
RenderTexture* newTarget(lua_State* L, int w, int h, int depth) {
    return &renderSystemFor(L).createTarget(w, h, depth);
}

}  // namespace

// Release keeps the size, so width and height read the same afterwards.
void registerRenderTexture(script::Registry& r) {
    r.cls<RenderTexture>("RenderTexture", "A texture cameras and blits draw into")
        .base<engine::Texture>()
        .factory<&newTarget>("RenderTexture.New(width, height, depth): a render target")
        .readOnly<&RenderTexture::widthPx>("width", "Width in pixels")
        .readOnly<&RenderTexture::heightPx>("height", "Height in pixels")
        .function<&RenderTexture::release>("Release",
                                           "Gives up the storage; it is made again when drawn into")
        .end();
}

}  // namespace render
