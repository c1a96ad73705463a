// The UI components' types in the engine's field table.
#pragma once

namespace engine {
class FieldRegistry;
}

namespace ui {

// Defines the framework's UI component types; after gui::registerFields, once per engine.
void registerFields(engine::FieldRegistry& fields);

}  // namespace ui
