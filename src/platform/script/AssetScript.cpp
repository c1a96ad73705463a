// Assets cross as engine objects: a destroyed or unloaded asset reads as nil, like any other.
#include "platform/engine/Asset.h"

#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

void registerAsset(Registry& r) {
    r.cls<engine::Asset>("Asset", "Something loaded from an asset bundle")
        .base<engine::Object>()
        .readOnly<&engine::Asset::name>("name", "The asset's name in its bundle")
        .end();
}

}  // namespace script
