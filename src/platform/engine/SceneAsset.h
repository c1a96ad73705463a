// A scene asset: the JSON description of a scene's objects, built by the scene manager when
// the scene is loaded by name while its bundle is loaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ObjectTreeAsset.h"

namespace engine {

class Engine;
class SceneObject;

class SceneAsset : public ObjectTreeAsset {
public:
    static constexpr AssetType kType = AssetType::scene;

    explicit SceneAsset(ObjectTree tree) : ObjectTreeAsset(kType, std::move(tree)) {}

    // Creates the scene's root objects (and their trees) where Engine::createObject puts new
    // objects: the scene being built during a scene load.
    std::vector<SceneObject*> build(Engine& engine) const;

    static std::unique_ptr<SceneAsset> decode(Bytes bytes, std::string& error);
    Bytes encode() const;
};

}  // namespace engine
