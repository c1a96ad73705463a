// Base of everything loaded from an asset bundle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/BundleIndex.h"
#include "platform/engine/Object.h"

namespace engine {

using Bytes = std::vector<std::uint8_t>;

// Assets are owned by the AssetSystem; callers keep Ref<T> handles, which read as empty once
// the asset is destroyed (by AssetSystem::destroy, or by unloading its bundle with
// destruction of the assets taken from it).
class AssetBundle;

class Asset : public Object {
public:
    explicit Asset(AssetType type) : type_(type) {}
    AssetType assetType() const { return type_; }
    const std::string& name() const override { return name_; }
    void setName(std::string name) override { name_ = std::move(name); }

    // Main thread, once, right after the asset was taken from `bundle`: binds what the asset
    // names by name (a material's textures and shader) and reports what it cannot bind.
    virtual void resolve(AssetBundle& /*bundle*/) {}

private:
    AssetType type_;
    std::string name_;
};

}  // namespace engine
