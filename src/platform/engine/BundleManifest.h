// The bundle manifest asset: for each bundle file name, every bundle it depends on, directly
// or indirectly, in load order (a bundle's own dependencies come before it).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Asset.h"

namespace engine {

class BundleManifest : public Asset {
public:
    static constexpr AssetType kType = AssetType::manifest;
    // The manifest's asset name inside its bundle.
    static constexpr std::string_view kAssetName = "AssetBundleManifest";

    using DependencyMap = std::map<std::string, std::vector<std::string>>;

    explicit BundleManifest(DependencyMap all);

    // From direct dependencies: computes each bundle's closure. Cycles are cut (a bundle never
    // lists itself) rather than refused; missing names become bundles without dependencies.
    static std::unique_ptr<BundleManifest> fromDirect(const DependencyMap& direct);

    // All dependencies of `bundle`; empty for a bundle the manifest does not know.
    const std::vector<std::string>& allDependencies(std::string_view bundle) const;
    std::vector<std::string> allBundles() const;
    bool contains(std::string_view bundle) const { return all_.find(bundle) != all_.end(); }
    const std::map<std::string, std::vector<std::string>, std::less<>>& entries() const {
        return all_;
    }

    static std::unique_ptr<BundleManifest> decode(Bytes bytes, std::string& error);
    Bytes encode() const;

private:
    BundleManifest(std::map<std::string, std::vector<std::string>, std::less<>> all)
        : Asset(kType), all_(std::move(all)) {}
    std::map<std::string, std::vector<std::string>, std::less<>> all_;
};

}  // namespace engine
