// Prefab reading, writing, checking and instantiation.
#include "platform/engine/Prefab.h"

#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ObjectBuilder.h"
#include "platform/engine/SceneObject.h"

namespace engine {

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
    std::string text = tree_.writePrefab();
    return Bytes(text.begin(), text.end());
}

void Prefab::resolve(AssetBundle& bundle) {
    file_ = bundle.label() + ":" + name();
    problems_ = checkObjectTree(tree_, bundle.system().engine().fields(), file_);
    for (const auto& p : problems_) bundle.system().warn(p);
}

SceneObject* Prefab::instantiate(Engine& engine, Transform* parent) const {
    if (tree_.roots.empty()) return nullptr;
    ObjectTree first;
    first.roots.push_back(tree_.roots.front());
    return buildObjectTree(engine, tree_.roots.size() == 1 ? tree_ : first, parent, true).front();
}

}  // namespace engine
