// Taking assets out of an open bundle, now or through the worker pool.
#include "platform/engine/AssetBundle.h"

#include <exception>

#include "platform/engine/AssetOperations.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/BundleManifest.h"
#include "platform/engine/ControllerAsset.h"
#include "platform/engine/CurveAsset.h"
#include "platform/engine/Material.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/SceneAsset.h"
#include "platform/engine/Shader.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture.h"
#include "platform/engine/ZipArchive.h"

namespace engine {

// Called by load() on the caller's thread and by decodeOnWorker() on a worker, so decoding has to
// do without the bundle; binding to other assets waits for resolve().
std::unique_ptr<Asset> decodeAsset(AssetType type, Bytes bytes, std::string& reason) {
    switch (type) {
        case AssetType::text:
            return TextAsset::decode(std::move(bytes), reason);
        case AssetType::texture:
            return Texture::decode(std::move(bytes), reason);
        case AssetType::shader:
            return Shader::decode(std::move(bytes), reason);
        case AssetType::manifest:
            return BundleManifest::decode(std::move(bytes), reason);
        case AssetType::material:
            return Material::decode(std::move(bytes), reason);
        case AssetType::curve:
            return CurveAsset::decode(std::move(bytes), reason);
        case AssetType::prefab:
            return Prefab::decode(std::move(bytes), reason);
        case AssetType::scene:
            return SceneAsset::decode(std::move(bytes), reason);
        case AssetType::controller:
            return ControllerAsset::decode(std::move(bytes), reason);
    }
    reason = "unknown asset type";
    return nullptr;
}

AssetBundle::AssetBundle(AssetSystem& system, std::string source,
                         std::shared_ptr<const ZipArchive> archive, BundleIndex index)
    : system_(system),
      source_(std::move(source)),
      archive_(std::move(archive)),
      index_(std::move(index)) {}

AssetBundle::~AssetBundle() = default;

std::vector<std::string> AssetBundle::assetNames() const {
    std::vector<std::string> names;
    names.reserve(index_.assets.size());
    for (const auto& e : index_.assets) names.push_back(e.name);
    return names;
}

// The entry returned points into index_, so it is usable only while the bundle exists. Without a
// type, whatever type the entry has is accepted.
const BundleIndex::Entry* AssetBundle::check(std::string_view name, std::optional<AssetType> type,
                                             std::string& reason) const {
    const BundleIndex::Entry* entry = index_.find(name);
    if (entry == nullptr) {
        reason = "no asset named '" + std::string(name) + "'";
        return nullptr;
    }
    if (type && *type != entry->type) {
        reason = "asset '" + entry->name + "' is a " + std::string(assetTypeName(entry->type)) +
                 ", not a " + std::string(assetTypeName(*type));
        return nullptr;
    }
    return entry;
}

// A destroyed asset leaves an empty Ref in the map, which gives null here just like a name never
// taken, so the caller decodes the entry again.
Asset* AssetBundle::cached(const std::string& name) const {
    auto it = taken_.find(name);
    return it == taken_.end() ? nullptr : it->second.get();
}

Asset* AssetBundle::adopt(const std::string& name, std::unique_ptr<Asset> fresh) {
    // Two async loads of one name can both decode before either is handed over. The second finds
    // the first's asset here and its own copy is dropped, which keeps one live object per name.
    if (Asset* existing = cached(name)) return existing;
    fresh->setName(name);
    Asset* asset = system_.own(std::move(fresh));
    // Recorded before resolve(), so a load of the same name made while resolving finds this asset
    // instead of decoding another.
    taken_[name] = Ref<Asset>(asset);
    asset->resolve(*this);
    return asset;
}

// Goes through index check, cache, archive read, decoding and adopt(), stopping at the first that
// fails with its explanation in `why`. Exceptions derived from std::exception end the same way, as
// null plus a reason.
Asset* AssetBundle::load(std::string_view name, std::optional<AssetType> type,
                         std::string* reason) {
    std::string why;
    Asset* asset = nullptr;
    try {
        if (const BundleIndex::Entry* entry = check(name, type, why)) {
            asset = cached(entry->name);
            if (asset == nullptr) {
                if (auto bytes = archive_->read(entry->name, why)) {
                    if (auto fresh = decodeAsset(entry->type, std::move(*bytes), why))
                        asset = adopt(entry->name, std::move(fresh));
                }
            }
        }
    } catch (const std::exception& e) {
        why = e.what();
        asset = nullptr;
    }
    // `reason` is written only on failure; after a success it still holds whatever the caller had
    // in it.
    if (asset == nullptr && reason != nullptr)
        *reason = "cannot load '" + std::string(name) + "' from bundle '" + source_ + "': " + why;
    return asset;
}

// A refused request or an asset already taken completes the operation before it is returned, so
// callers must be ready for one that is done at once. Otherwise the worker decodes into the
// operation and the completion adopts the result.
std::shared_ptr<AssetLoadOperation> AssetBundle::loadAsync(std::string_view name,
                                                           std::optional<AssetType> type) {
    auto op = std::make_shared<AssetLoadOperation>(system_.engine());
    std::string why;
    const BundleIndex::Entry* entry = check(name, type, why);
    if (entry == nullptr) {
        op->complete("cannot load '" + std::string(name) + "' from bundle '" + source_ +
                     "': " + why);
        return op;
    }
    if (Asset* asset = cached(entry->name)) {
        op->asset_ = Ref<Asset>(asset);
        op->complete({});
        return op;
    }
    // The worker gets its own copies of what it needs, because the bundle and its index may be
    // gone before it runs.
    op->archive_ = archive_;
    op->entryName_ = entry->name;
    op->entryType_ = entry->type;
    op->source_ = source_;
    // The work holds a plain pointer: the completion, queued with it, owns the operation until
    // both have run (or both are dropped).
    auto work = [raw = op.get(), pool = &system_.workers()] { decodeOnWorker(*raw, *pool); };
    // Holds a Ref instead of `this`: the bundle may be destroyed before the completion runs, and
    // the Ref then reads as empty.
    auto done = [self = Ref<AssetBundle>(this), op] {
        std::string failure = std::move(op->reason_);
        // Lets go of the archive now, so that a caller who keeps the finished operation does not
        // keep the archive alive too.
        op->archive_.reset();
        if (AssetBundle* bundle = self.get()) {
            // Null means that reading or decoding failed, and `failure` already holds the worker's
            // reason.
            if (op->fresh_) {
                try {
                    // adopt() may return an asset that another load delivered meanwhile. If it
                    // throws, control falls through to the error completion below.
                    op->asset_ = Ref<Asset>(bundle->adopt(op->entryName_, std::move(op->fresh_)));
                    op->complete({});
                    return;
                } catch (const std::exception& e) {
                    failure = e.what();
                }
            }
        } else {
            failure = "the bundle was unloaded first";
        }
        // Drops an asset that was decoded but has no bundle left to adopt it.
        op->fresh_.reset();
        op->complete("cannot load '" + op->entryName_ + "' from bundle '" + op->source_ +
                     "': " + failure);
    };
    system_.workers().submit(std::move(work), std::move(done));
    return op;
}

void AssetBundle::decodeOnWorker(AssetLoadOperation& op, WorkerPool& pool) {
    // Shares the ownership that shared_from_this() gives while pointing at `op` as an
    // AssetOperation, the type reportWork() takes. Its queued report holds a copy, so the
    // operation outlives the report.
    const std::shared_ptr<AssetOperation> self(op.shared_from_this(), &op);
    try {
        if (auto bytes = op.archive_->read(op.entryName_, op.reason_)) {
            AssetOperation::reportWork(self, pool, 0.5f);
            op.fresh_ = decodeAsset(op.entryType_, std::move(*bytes), op.reason_);
            AssetOperation::reportWork(self, pool, 0.9f);
        }
    } catch (const std::exception& e) {
        // The completion takes a non-null fresh_ as success, so it must be empty whenever a reason
        // is reported.
        op.fresh_.reset();
        op.reason_ = e.what();
    }
}

void AssetBundle::unload(bool destroyTakenAssets) {
    // This object is destroyed by the removal, so no member may be touched after the call.
    system_.remove(*this, destroyTakenAssets);
}

std::vector<Ref<Asset>> AssetBundle::takenAssets() const {
    std::vector<Ref<Asset>> live;
    // Entries of destroyed assets stay in taken_ with an empty Ref and are skipped here. The map
    // is unordered, so callers cannot rely on the order of the result.
    for (const auto& [name, ref] : taken_)
        if (ref) live.push_back(ref);
    return live;
}

}  // namespace engine
