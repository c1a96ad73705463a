/*
 * Registers the shader class with its asset base and no script members of its own.
 */
#include "platform/engine/Shader.h"

#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

void registerShader(Registry& r) {
    r.cls<engine::Shader>("Shader", "A shader from a bundle").base<engine::Asset>().end();
}

}  // namespace script
