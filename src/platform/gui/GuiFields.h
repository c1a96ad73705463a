// The toolkit's component types in the engine's field table (prefabs, scenes and scripts).
#pragma once

namespace engine {
class FieldRegistry;
}

namespace gui {

// Defines every toolkit component type with its fields; once per engine.
void registerFields(engine::FieldRegistry& fields);

}  // namespace gui
