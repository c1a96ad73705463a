// Opening bundles and owning assets; the frame hand-over of async work.
#include "platform/engine/AssetSystem.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneAsset.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Texture.h"
#include "platform/engine/ZipArchive.h"

namespace engine {
namespace {

// What follows the last '/', as a path's file name is on this system; cheaper than building a
// path object on every open.
std::string fileNameOf(const std::string& path) {
    // With no '/' rfind gives npos, and npos + 1 wraps to 0, so the whole string comes back:
    // "ui.bundle" stays as it is and "data/ui.bundle" gives "ui.bundle". A path that ends in '/'
    // gives an empty name.
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

// Blocking and worker opens both come through here, so they accept the same bundles and give the
// same reasons. The archive is taken over: a failure destroys it on return.
std::optional<OpenedBundle> openBundleArchive(std::unique_ptr<ZipArchive> archive,
                                              std::string& reason) {
    if (!archive->contains(BundleIndex::kEntryName)) {
        reason = "not an asset bundle: no " + std::string(BundleIndex::kEntryName);
        return std::nullopt;
    }
    auto text = archive->read(BundleIndex::kEntryName, reason);
    if (!text) return std::nullopt;
    // The view points into `text`, which must stay alive until the parse is over.
    auto index = BundleIndex::parse(
        std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), reason);
    if (!index) return std::nullopt;
    // Checked up front so that an incomplete bundle fails to open instead of failing at some later
    // load. The reverse passes: an archive entry that the index does not name is no error.
    for (const auto& e : index->assets) {
        if (!archive->contains(e.name)) {
            reason = "bundle index names '" + e.name + "', which the archive does not hold";
            return std::nullopt;
        }
    }
    return OpenedBundle{std::shared_ptr<const ZipArchive>(std::move(archive)), std::move(*index)};
}

// Both hooks are set in the body, when all members including workers_ exist, because update() uses
// the pool.
AssetSystem::AssetSystem(Engine& engine, std::size_t workerThreads)
    : engine_(engine), workers_(workerThreads) {
    frameCallback_ = engine_.addFrameCallback(FramePhase::FrameStart, [this] { update(); });
    engine_.scenes().addProvider(*this);
}

// Unhooks first, so neither the scene manager nor the frame loop can call into a half-destroyed
// system. workers_ outlives this body, so work may still be running here; openOnWorker() therefore
// touches only its operation and the pool, not bundles_ or assets_.
AssetSystem::~AssetSystem() {
    engine_.scenes().removeProvider(*this);
    engine_.removeFrameCallback(frameCallback_);
    // Bundles and assets go before the registry does; Refs to them read as empty from here.
    bundles_.clear();
    assets_.clear();
}

ObjectRegistry& AssetSystem::registry() const {
    return engine_.objects();
}

// The last step of every open, blocking or async. It changes the registry and bundles_ without a
// lock, so it belongs on the main thread; adding at the back is what keeps the list oldest first.
AssetBundle* AssetSystem::open(std::string source, std::string name,
                               std::shared_ptr<const ZipArchive> archive, BundleIndex index) {
    std::unique_ptr<AssetBundle> bundle(
        new AssetBundle(*this, std::move(source), std::move(archive), std::move(index)));
    bundle->setName(std::move(name));
    registry().add(*bundle);
    AssetBundle* raw = bundle.get();
    // remove() erases through this stored iterator, so the list type must keep iterators valid
    // while other bundles come and go.
    raw->place_ = bundles_.insert(bundles_.end(), std::move(bundle));
    raw->listed_ = true;
    return raw;
}

// A step that fails leaves its reason in `why` and falls through to the single exit at the bottom;
// an exception is turned into the same kind of reason.
AssetBundle* AssetSystem::loadFromFile(const std::string& path, std::string* reason) {
    std::string why;
    try {
        if (auto archive = ZipArchive::openFile(path, why)) {
            if (auto opened = openBundleArchive(std::move(archive), why))
                return open(path, fileNameOf(path), std::move(opened->archive),
                            std::move(opened->index));
        }
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (reason) *reason = "cannot open bundle '" + path + "': " + why;
    return nullptr;
}

// There is no path to take a name from, so the source is the fixed word "memory" and the bundle's
// name is whatever the caller gave.
AssetBundle* AssetSystem::loadFromMemory(Bytes bytes, std::string* reason, std::string name) {
    std::string why;
    try {
        if (auto archive = ZipArchive::openMemory(std::move(bytes), why)) {
            if (auto opened = openBundleArchive(std::move(archive), why))
                return open("memory", std::move(name), std::move(opened->archive),
                            std::move(opened->index));
        }
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (reason) *reason = "cannot open bundle from memory: " + why;
    return nullptr;
}

// Leaves its result in `op`: archive_ set means success, otherwise reason_ says why not. The
// completion in startOpen() reads those fields only after this has run.
void AssetSystem::openOnWorker(BundleLoadOperation& op, WorkerPool& pool) {
    const bool fromFile = op.fromFile_;
    try {
        // The bytes are moved out of the operation, so an operation can be opened only once.
        auto zip = fromFile ? ZipArchive::openFile(op.source_, op.reason_)
                            : ZipArchive::openMemory(std::move(op.bytes_), op.reason_);
        if (!zip) return;
        // The aliasing shared_ptr points at `op` as an AssetOperation but shares ownership with
        // shared_from_this(), so the report can keep the operation alive. That needs an operation
        // made by std::make_shared, as both async loads do.
        AssetOperation::reportWork(std::shared_ptr<AssetOperation>(op.shared_from_this(), &op),
                                   pool, 0.5f);
        if (auto opened = openBundleArchive(std::move(zip), op.reason_)) {
            op.archive_ = std::move(opened->archive);
            op.index_ = std::move(opened->index);
            // A memory load already has its label from the caller; deriving one here would replace
            // it with "memory".
            if (fromFile) op.label_ = fileNameOf(op.source_);
        }
    } catch (const std::exception& e) {
        // A throw can come after archive_ was set, for instance while the label is made. The
        // completion looks at archive_ alone, so it must be empty for the failure to be seen.
        op.archive_.reset();
        op.reason_ = e.what();
    }
}

std::shared_ptr<BundleLoadOperation> AssetSystem::startOpen(
    std::shared_ptr<BundleLoadOperation> op) {
    // The work holds plain pointers (small enough to need no allocation of their own): the
    // completion, queued with it, owns the operation until both have run (or both are
    // dropped), so the work never outlives it.
    auto work = [raw = op.get(), pool = &workers_] { openOnWorker(*raw, *pool); };
    // Runs when the pool is drained, by update() or finishPending(), which is why it may call
    // open().
    auto done = [this, op] {
        if (op->archive_) {
            // Set before complete(), so whoever is told of the completion finds the bundle in
            // place. The moves are fine because only the failure branches still need source_.
            op->bundle_ = Ref<AssetBundle>(open(std::move(op->source_), std::move(op->label_),
                                                std::move(op->archive_), std::move(op->index_)));
            op->complete({});
        } else if (op->fromFile_) {
            op->complete("cannot open bundle '" + op->source_ + "': " + op->reason_);
        } else {
            op->complete("cannot open bundle from memory: " + op->reason_);
        }
    };
    workers_.submit(std::move(work), std::move(done));
    return op;
}

// All fields must be filled in before startOpen(), since a worker may read them as soon as the
// work is queued.
std::shared_ptr<BundleLoadOperation> AssetSystem::loadFromFileAsync(std::string path) {
    auto op = std::make_shared<BundleLoadOperation>(engine_);
    op->source_ = std::move(path);
    op->fromFile_ = true;
    return startOpen(std::move(op));
}

std::shared_ptr<BundleLoadOperation> AssetSystem::loadFromMemoryAsync(Bytes bytes,
                                                                      std::string name) {
    auto op = std::make_shared<BundleLoadOperation>(engine_);
    op->source_ = "memory";
    op->label_ = std::move(name);
    op->bytes_ = std::move(bytes);
    return startOpen(std::move(op));
}

void AssetSystem::update() {
    // In fixed-step runs, work submitted in one frame is handed over at the start of the next,
    // however long it takes: the same script then sees the same frames on every machine.
    if (engine_.clock().mode() == ClockMode::FixedStep)
        workers_.drainAllInOrder();
    else
        workers_.drainCompletions();
}

// The count is read again on each pass, so loads started by a completion are waited for too.
void AssetSystem::finishPending() {
    while (workers_.pending() > 0) {
        // Sleeps only when nothing was handed over, so finished work is drained without pauses.
        if (workers_.drainCompletions() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// A snapshot of plain pointers: unloading a bundle afterwards leaves its entry in the returned
// list dangling.
std::vector<AssetBundle*> AssetSystem::bundles() const {
    std::vector<AssetBundle*> list;
    list.reserve(bundles_.size());
    for (const auto& b : bundles_) list.push_back(b.get());
    return list;
}

// Goes from newest to oldest and reads back() afresh each time, because remove() erases from this
// same list.
void AssetSystem::unloadAllBundles(bool destroyTakenAssets) {
    while (!bundles_.empty()) remove(*bundles_.back(), destroyTakenAssets);
}

// The map is keyed by the asset's address, so destroy() can find the owning pointer from a mere
// reference.
Asset* AssetSystem::own(std::unique_ptr<Asset> asset) {
    registry().add(*asset);
    Asset* raw = asset.get();
    assets_.emplace(raw, std::move(asset));
    return raw;
}

// When decoding fails nothing is registered or owned, and `error` keeps the decoder's reason.
Texture* AssetSystem::loadTexture(const Bytes& bytes, std::string& error) {
    std::unique_ptr<Texture> texture = Texture::decode(bytes, error);
    return texture ? adopt(std::move(texture)) : nullptr;
}

// Erasing the entry deletes the asset, so the reference is dead on return. An asset that is not in
// the map is left alone.
void AssetSystem::destroy(Asset& asset) {
    assets_.erase(&asset);
}

bool AssetSystem::destroyObject(Object& object) {
    if (auto* asset = dynamic_cast<Asset*>(&object)) {
        // destroy() would silently ignore an asset it does not own; this check lets the caller
        // hear false instead.
        if (!assets_.count(asset)) return false;
        destroy(*asset);
        return true;
    }
    if (auto* bundle = dynamic_cast<AssetBundle*>(&object)) {
        if (&bundle->system() != this) return false;
        remove(*bundle, false);
        return true;
    }
    return false;
}

void AssetSystem::remove(AssetBundle& bundle, bool destroyTakenAssets) {
    // The list of taken assets belongs to the bundle, so it has to be walked before the erase
    // below destroys it.
    if (destroyTakenAssets)
        for (const Ref<Asset>& ref : bundle.takenAssets()) destroy(*ref);
    if (!bundle.listed_ || &bundle.system() != this) return;
    // Cleared before the erase, so a second remove() reached while the bundle is being destroyed
    // returns early instead of using place_ again.
    bundle.listed_ = false;
    bundles_.erase(bundle.place_);  // destroys the bundle
}

Shader* AssetSystem::findShader(std::string_view programName) const {
    for (const auto& [ptr, asset] : assets_) {
        // This test is what makes the static_cast below valid.
        if (asset->assetType() != AssetType::shader) continue;
        auto* shader = static_cast<Shader*>(asset.get());
        if (shader->programName() == programName) return shader;
    }
    return nullptr;
}

}  // namespace engine

namespace engine {

// Walks from the back so the newest bundle wins: if two bundles hold "Level1", the one opened last
// provides it. The binary search needs sorted scene names, which both ways of parsing an index
// deliver.
AssetBundle* AssetSystem::bundleWithScene(std::string_view name) const {
    for (auto it = bundles_.rbegin(); it != bundles_.rend(); ++it) {
        const auto& scenes = (*it)->sceneNames();
        if (std::binary_search(scenes.begin(), scenes.end(), name)) return it->get();
    }
    return nullptr;
}

bool AssetSystem::hasScene(std::string_view name) const {
    return bundleWithScene(name) != nullptr;
}

// Puts back the suffix that sceneNameOf() strips: scene "Level1" is loaded as asset
// "Level1.scene".
bool AssetSystem::buildScene(std::string_view name, Engine& engine, Scene& scene) {
    AssetBundle* bundle = bundleWithScene(name);
    if (bundle == nullptr) return false;
    std::string why;
    auto* asset =
        bundle->load<SceneAsset>(std::string(name) + std::string(BundleIndex::kSceneSuffix), &why);
    // The provider interface returns only a bool, so the reason goes to the warning sink.
    if (asset == nullptr) {
        warn(why);
        return false;
    }
    asset->build(engine);
    return true;
}

}  // namespace engine
