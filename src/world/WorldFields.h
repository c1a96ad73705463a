// The world components' types in the engine's field table (what scenes and prefabs preset).
#pragma once

namespace engine {
class FieldRegistry;
}

namespace world {

// Defines the world components a scene or prefab may carry; after render::registerFields,
// once per engine.
void registerFields(engine::FieldRegistry& fields);

}  // namespace world
