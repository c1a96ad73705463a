// A prefab asset: a tree of scene objects described in JSON; instantiating it builds a copy.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/ObjectTree.h"

namespace engine {

class Engine;
class SceneObject;
class Transform;

class Prefab : public Asset {
public:
    static constexpr AssetType kType = AssetType::prefab;

    explicit Prefab(ObjectTree tree) : Asset(kType), tree_(std::move(tree)) {}

    const ObjectTree& tree() const { return tree_; }
    // What the load found and skipped: unknown component types and fields, references to
    // objects the file does not hold (each with the file, the object path and the name).
    const std::vector<std::string>& problems() const { return problems_; }

    // Builds a copy of the prefab's objects, named "<root>(Clone)" like every instantiated
    // copy, in the active scene or under `parent` (local pose from the file). Awake and
    // onEnable run once the whole copy exists and its fields are set.
    // Null only for a prefab made in code without a root.
    SceneObject* instantiate(Engine& engine, Transform* parent = nullptr) const;

    static std::unique_ptr<Prefab> decode(Bytes bytes, std::string& error);
    Bytes encode() const;
    void resolve(AssetBundle& bundle) override;

private:
    ObjectTree tree_;
    std::string file_;
    std::vector<std::string> problems_;
};

}  // namespace engine
