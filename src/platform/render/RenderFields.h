// The renderer's component types in the engine's field table (prefabs, scenes and scripts).
#pragma once

namespace engine {
class FieldRegistry;
}

namespace render {

// Defines Camera, Renderer, MeshRenderer, SpriteRenderer and BillboardRenderer with their
// fields; once per engine.
void registerFields(engine::FieldRegistry& fields);

}  // namespace render
