// A prefab asset: a tree of scene objects described in JSON; instantiating it builds a copy.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ObjectTreeAsset.h"

namespace engine {

class Engine;
class SceneObject;
class Transform;

class Prefab : public ObjectTreeAsset {
public:
    static constexpr AssetType kType = AssetType::prefab;

    explicit Prefab(ObjectTree tree) : ObjectTreeAsset(kType, std::move(tree)) {}

    // Builds a copy of the prefab's objects, named "<root>(Clone)" like every instantiated
    // copy, in the active scene or under `parent` (local pose from the file). Awake and
    // onEnable run once the whole copy exists and its fields are set.
    // Null only for a prefab made in code without a root.
    SceneObject* instantiate(Engine& engine, Transform* parent = nullptr) const;

    static std::unique_ptr<Prefab> decode(Bytes bytes, std::string& error);
    Bytes encode() const;
};

}  // namespace engine
