// Script bindings of the engine's asset types: what a resource load hands to scripts.
#pragma once

namespace script {

class Registry;

/// Registers Asset, TextAsset, Texture, Shader, Material and Prefab. Engine types first.
void bindAssets(Registry& r);

}  // namespace script
