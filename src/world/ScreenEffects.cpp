// Support check and effect materials.
#include "world/ScreenEffects.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/RenderSystem.h"

namespace world {

bool checkScreenEffectSupport(engine::Component& component) {
    render::RenderSystem& rs = render::RenderSystem::of(component.engine());
    if (rs.supportsImageEffects && rs.supportsRenderTextures) return true;
    component.engine().log().warning(
        "This platform does not support image effects or render textures.");
    component.setEnabled(false);
    return false;
}

engine::Material* screenEffectMaterial(engine::Component& component, engine::Shader* shader,
                                       engine::Ref<engine::Material>& held) {
    if (!shader) return nullptr;
    render::RenderSystem& rs = render::RenderSystem::of(component.engine());
    const bool supported = rs.isSupported(shader);
    if (supported && held && held->shader() == shader) return held.get();
    if (!supported) return nullptr;
    if (engine::Material* old = held.get()) rs.destroy(*old);
    // Made at run time and owned by the render system, so never saved with a scene.
    engine::Material& m = rs.createMaterial(*shader);
    held = engine::Ref<engine::Material>(m);
    return &m;
}

int downsampled(int side, int divisor) {
    // A divisor of 0 would divide by zero and a negative one give negative sizes; either way
    // the target keeps at least a pixel.
    return std::max(side / std::max(divisor, 1), 1);
}

}  // namespace world
