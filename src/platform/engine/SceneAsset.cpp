// Scene asset reading, writing and building.
#include "platform/engine/SceneAsset.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ObjectBuilder.h"

namespace engine {

// Converts a scene's object tree to and from its text bytes and builds live objects from it.
// Decoding returns null on a parse failure, leaving the reason in `error`; building delegates to
// the shared object-tree builder.
std::unique_ptr<SceneAsset> SceneAsset::decode(Bytes bytes, std::string& error) {
    auto tree = ObjectTree::parseScene(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    if (!tree) {
        // The prefix tells the caller which kind of asset failed.
        error = "scene: " + error;
        return nullptr;
    }
    return std::make_unique<SceneAsset>(std::move(*tree));
}

Bytes SceneAsset::encode() const {
    std::string text = tree().writeScene();
    return Bytes(text.begin(), text.end());
}

std::vector<SceneObject*> SceneAsset::build(Engine& engine) const {
    return buildObjectTree(engine, tree(), nullptr, false);
}

}  // namespace engine
