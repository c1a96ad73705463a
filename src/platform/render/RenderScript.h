// Script registration of the renderer: Camera, RenderTexture, Material and shader globals.
#pragma once

namespace script {
class Registry;
}

namespace render {

// Registers the renderer's classes at the global level (Camera, RenderTexture, Material,
// Shader, QualitySettings). The engine's own classes must be registered first.
void registerScriptClasses(script::Registry& registry);

}  // namespace render
