// The engine's asset system: opens asset bundles (from files or memory, now or on worker
// threads), owns every asset taken from them, and hands finished async work over to the main
// thread once per frame.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"  // Scene.h needs it complete
#include "platform/engine/WorkerPool.h"

namespace engine {

class Engine;
class ObjectRegistry;
class Shader;
class Texture;

// Also the scene provider for the scenes of loaded bundles: while a bundle is loaded, the
// scene manager can load its scenes by name.
class AssetSystem : public SceneProvider {
public:
    // Hooks itself into `engine`'s frame loop (start of frame) and scene manager.
    explicit AssetSystem(Engine& engine, std::size_t workerThreads = 0);
    ~AssetSystem() override;
    AssetSystem(const AssetSystem&) = delete;
    AssetSystem& operator=(const AssetSystem&) = delete;

    // Opens a bundle file. Null when it is missing, not a zip, truncated, or has no valid
    // index; `reason` (if given) then says why. Never throws.
    AssetBundle* loadFromFile(const std::string& path, std::string* reason = nullptr);
    // Opens a bundle held in memory (the bundle keeps the bytes). `name` names the bundle.
    AssetBundle* loadFromMemory(Bytes bytes, std::string* reason = nullptr, std::string name = {});
    // The same on a worker thread; the bundle is handed over at a later update().
    std::shared_ptr<BundleLoadOperation> loadFromFileAsync(std::string path);
    std::shared_ptr<BundleLoadOperation> loadFromMemoryAsync(Bytes bytes, std::string name = {});

    // Main thread, once per frame (the engine calls it at frame start): completes the async
    // operations whose work has finished and publishes the progress the others reported. With
    // the clock in fixed-step mode it first waits for all work submitted so far and completes
    // it in the order it was submitted.
    void update();
    // Blocks until every async operation started so far has been handed over (tests, tools,
    // shutdown). Runs update() while it waits.
    void finishPending();
    std::size_t pendingOperations() const { return workers_.pending(); }

    // Loaded bundles, oldest first.
    std::vector<AssetBundle*> bundles() const;
    void unloadAllBundles(bool destroyTakenAssets);

    // Takes ownership of an asset made at run time (a texture filled from bytes, a material
    // made by code); it lives until destroyed, like a loaded one.
    template <class T>
    T* adopt(std::unique_ptr<T> asset) {
        return static_cast<T*>(own(std::move(asset)));
    }
    // A texture decoded from image bytes (PNG) at the image's own size; nullptr plus a reason
    // in `error` when the bytes are not an image.
    Texture* loadTexture(const Bytes& bytes, std::string& error);

    // Destroys an asset at once: every handle to it reads as empty.
    void destroy(Asset& asset);
    // Engine::destroy's route for objects of this system: an asset is destroyed, a bundle
    // unloaded (keeping its assets). False for any other object.
    bool destroyObject(Object& object);
    std::size_t assetCount() const { return assets_.size(); }
    // A live shader by its program name ("Tavrin/Unlit"); materials bind theirs through it.
    Shader* findShader(std::string_view programName) const;

    // Where problems that do not fail a load go (unknown component types and fields, material
    // textures that are missing). Defaults to nowhere.
    void setWarningSink(std::function<void(const std::string&)> sink) { warn_ = std::move(sink); }
    void warn(const std::string& text) const {
        if (warn_) warn_(text);
    }

    // SceneProvider: scenes of the loaded bundles (the newest bundle wins a name clash).
    bool hasScene(std::string_view name) const override;
    bool buildScene(std::string_view name, Engine& engine, Scene& scene) override;

    Engine& engine() const { return engine_; }
    ObjectRegistry& registry() const;
    WorkerPool& workers() { return workers_; }

private:
    friend class AssetBundle;
    AssetBundle* bundleWithScene(std::string_view name) const;
    // Queues the opening of the bundle `op` describes: on a worker, then handed over.
    std::shared_ptr<BundleLoadOperation> startOpen(std::shared_ptr<BundleLoadOperation> op);
    static void openOnWorker(BundleLoadOperation& op, WorkerPool& pool);
    AssetBundle* open(std::string source, std::string name,
                      std::shared_ptr<const ZipArchive> archive, BundleIndex index);
    Asset* own(std::unique_ptr<Asset> asset);
    void remove(AssetBundle& bundle, bool destroyTakenAssets);

    Engine& engine_;
    int frameCallback_ = 0;
    std::function<void(const std::string&)> warn_;
    // Loaded bundles, oldest first; each bundle keeps its own place in the list, so unloading
    // any one costs the same however many are loaded.
    AssetBundle::List bundles_;
    std::unordered_map<const Asset*, std::unique_ptr<Asset>> assets_;
    // Last: its threads are joined first, before anything their work could touch goes away.
    WorkerPool workers_;
};

// Opens an archive and reads its index (any thread): the pieces of a bundle before it is
// handed to the main thread. Empty plus a reason on failure.
struct OpenedBundle {
    std::shared_ptr<const ZipArchive> archive;
    BundleIndex index;
};
std::optional<OpenedBundle> openBundleArchive(std::unique_ptr<ZipArchive> archive,
                                              std::string& reason);

}  // namespace engine
