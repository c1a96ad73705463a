/*
 * Registers the base class of engine objects for scripts, offering only instanceId, which can be
 * read but not assigned.
 */
#include "platform/engine/Object.h"

#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

void registerObject(Registry& r) {
    r.cls<engine::Object>("EngineObject", "The base of everything the engine owns and names")
        .readOnly<&engine::Object::instanceId>("instanceId", "A number unique among live objects")
        .end();
}

}  // namespace script
