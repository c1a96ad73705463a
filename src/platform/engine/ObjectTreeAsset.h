// Base of the assets holding a tree of scene objects described in JSON: prefabs and scenes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/ObjectTree.h"

namespace engine {

class ObjectTreeAsset : public Asset {
public:
    const ObjectTree& tree() const { return tree_; }
    // What the load found and skipped: unknown component types and fields, references to
    // objects the file does not hold (each with the file, the object path and the name).
    const std::vector<std::string>& problems() const { return problems_; }

    // Checks the tree against the engine's component field table; each problem is warned of.
    void resolve(AssetBundle& bundle) override;

protected:
    ObjectTreeAsset(AssetType type, ObjectTree tree) : Asset(type), tree_(std::move(tree)) {}

private:
    ObjectTree tree_;
    std::string file_;
    std::vector<std::string> problems_;
};

}  // namespace engine
