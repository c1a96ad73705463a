#include "platform/engine/Material.h"

#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

void registerMaterial(Registry& r) {
    r.cls<engine::Material>("Material", "A material from a bundle").base<engine::Asset>().end();
}

}  // namespace script
