// An open asset bundle: a zip archive with a `bundle.json` index, from which named assets are
// taken (decoded on first request, the same asset object on later ones).
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/BundleIndex.h"
#include "platform/engine/Ref.h"

namespace engine {

class AssetSystem;
class AssetLoadOperation;
class WorkerPool;
class ZipArchive;

class AssetBundle : public Object {
public:
    using List = std::list<std::unique_ptr<AssetBundle>>;

    ~AssetBundle() override;

    const std::string& name() const override { return name_; }
    void setName(std::string name) override { name_ = std::move(name); }

    // Where the bundle came from: its file path, or "memory".
    const std::string& source() const { return source_; }
    // How messages name the bundle: its path, or for a memory bundle its name.
    const std::string& label() const {
        return source_ == "memory" && !name().empty() ? name() : source_;
    }
    const BundleIndex& index() const { return index_; }
    std::vector<std::string> assetNames() const;
    // Names of the scenes this bundle provides (loadable through the scene manager while the
    // bundle is loaded).
    const std::vector<std::string>& sceneNames() const { return index_.scenes; }
    bool contains(std::string_view name) const { return index_.find(name) != nullptr; }

    // Takes the asset `name`, of type `type` if given (any type otherwise). Returns null when
    // there is no such asset, it has another type, or its entry cannot be decoded; `reason`
    // (if given) then says why.
    Asset* load(std::string_view name, std::optional<AssetType> type = {},
                std::string* reason = nullptr);
    template <class T>
    T* load(std::string_view name, std::string* reason = nullptr) {
        return static_cast<T*>(load(name, T::kType, reason));
    }
    // The same, reading and decoding on a worker thread; the result is handed over in the
    // frame loop (AssetSystem::update).
    std::shared_ptr<AssetLoadOperation> loadAsync(std::string_view name,
                                                  std::optional<AssetType> type = {});

    // Closes the bundle; this object is destroyed, so handles to it read as empty. With
    // `destroyTakenAssets` the assets taken from it are destroyed too; otherwise they stay
    // alive (until AssetSystem::destroy). Loads still in flight complete with an error.
    void unload(bool destroyTakenAssets);
    // The assets taken from this bundle that are still alive.
    std::vector<Ref<Asset>> takenAssets() const;

    AssetSystem& system() const { return system_; }

private:
    friend class AssetSystem;
    AssetBundle(AssetSystem& system, std::string source, std::shared_ptr<const ZipArchive> archive,
                BundleIndex index);

    // Checks the request against the index; the entry or null plus a reason.
    const BundleIndex::Entry* check(std::string_view name, std::optional<AssetType> type,
                                    std::string& reason) const;
    // Main thread: takes ownership of a freshly decoded asset, unless an earlier load of the
    // same name is still alive (then that one is returned and `fresh` dropped).
    Asset* adopt(const std::string& name, std::unique_ptr<Asset> fresh);
    Asset* cached(const std::string& name) const;
    // Reads and decodes the entry `op` names (a worker's part of loadAsync).
    static void decodeOnWorker(AssetLoadOperation& op, WorkerPool& pool);

    AssetSystem& system_;
    std::string name_;
    std::string source_;
    std::shared_ptr<const ZipArchive> archive_;  // shared with loads in flight
    BundleIndex index_;
    std::unordered_map<std::string, Ref<Asset>> taken_;
    List::iterator place_;  // in the asset system's list of loaded bundles
    bool listed_ = false;
};

// Decodes the bytes of an entry of the given type (any thread). Null plus a reason on failure.
std::unique_ptr<Asset> decodeAsset(AssetType type, Bytes bytes, std::string& reason);

}  // namespace engine
