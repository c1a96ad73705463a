/*
 * Registers the component base class for scripts, on top of the engine object class. Only enabled
 * has a setter; the scene object, transform and name are read-only, and GetComponent is bound as a
 * raw Lua function rather than a typed member.
 */
#include "platform/engine/Component.h"

#include "platform/engine/SceneObject.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

void registerComponent(Registry& r) {
    using engine::Component;
    r.cls<Component>("Component", "A behaviour attached to a scene object")
        .base<engine::Object>()
        .component()
        .property<&Component::enabled, &Component::setEnabled>("enabled", "Whether its updates run")
        .readOnly<&Component::sceneObject>("sceneObject", "The scene object it is attached to")
        .readOnly<&Component::transform>("transform", "The scene object's Transform")
        .readOnly<&Component::name>("name", "The scene object's name")
        .rawFunction("GetComponent", &getComponentEntry,
                     "c:GetComponent(type): the object's first component of type, or nil")
        .end();
}

}  // namespace script
