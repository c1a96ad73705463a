// Prefab reading, writing and instantiation.
#include "platform/engine/Prefab.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ObjectBuilder.h"
#include "platform/engine/SceneObject.h"

namespace engine {

// Turns prefab bytes into an object tree and back through ObjectTree's text form, and builds live
// objects from that tree. A failed parse gives null, with "prefab: " put in front of the parser's
// message.
std::unique_ptr<Prefab> Prefab::decode(Bytes bytes, std::string& error) {
    auto tree = ObjectTree::parsePrefab(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    if (!tree) {
        error = "prefab: " + error;
        return nullptr;
    }
    return std::make_unique<Prefab>(std::move(*tree));
}

Bytes Prefab::encode() const {
    std::string text = tree().writePrefab();
    return Bytes(text.begin(), text.end());
}

SceneObject* Prefab::instantiate(Engine& engine, Transform* parent) const {
    if (tree().roots.empty()) return nullptr;
    // With several roots only the first is built, from a temporary one-root tree.
    ObjectTree first;
    first.roots.push_back(tree().roots.front());
    return buildObjectTree(engine, tree().roots.size() == 1 ? tree() : first, parent, true).front();
}

}  // namespace engine
