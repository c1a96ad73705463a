/*
 * Lets scripts read the size of a texture: both properties bind straight to the engine getters and
 * have no setter.
 */
#include "platform/engine/Texture.h"

#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

void registerTexture(Registry& r) {
    r.cls<engine::Texture>("Texture", "An image from a bundle")
        .base<engine::Asset>()
        .readOnly<&engine::Texture::width>("width", "The width in pixels")
        .readOnly<&engine::Texture::height>("height", "The height in pixels")
        .end();
}

}  // namespace script
