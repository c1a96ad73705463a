// Scenes by name: built-in scenes, scenes supplied by providers, loading, unloading, activity.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Scene.h"

namespace engine {

class Engine;

// Fills a freshly created scene with its objects (createObject lands in the scene being built).
using SceneBuilder = std::function<void(Engine&, Scene&)>;

enum class SceneLoadMode { Single, Additive };

// Supplies scenes that are not built in, e.g. scenes packed in loaded asset bundles.
class SceneProvider {
public:
    virtual ~SceneProvider() = default;
    virtual bool hasScene(std::string_view name) const = 0;
    // Creates the scene's objects; false when it cannot (the load then fails).
    virtual bool buildScene(std::string_view name, Engine& engine, Scene& scene) = 0;
};

// Loads run at once: the new scene exists, is lookup-able and its objects are awake when
// loadScene returns; the scene-loaded notification follows at the start of the next frame.
// A single load destroys every object of the loaded scenes except those marked to survive
// (during a frame they stop being called at once and are destroyed at its end).
class SceneManager {
public:
    static constexpr std::string_view kEmptyScene = "Empty";

    explicit SceneManager(Engine& engine);
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager();

    // Registers (or replaces) a built-in scene.
    void registerScene(std::string name, SceneBuilder builder);
    // Providers are asked in the order added, after the built-in scenes. Not owned.
    void addProvider(SceneProvider& provider);
    void removeProvider(SceneProvider& provider);
    bool canLoad(std::string_view name) const;

    // False (and an error logged) when no built-in scene or provider knows the name.
    bool loadScene(std::string_view name, SceneLoadMode mode = SceneLoadMode::Single);
    // Scenes by build index: the built-in scenes in the order first registered ("Empty" is 0),
    // unless a list is set. loadSceneAt(index) is false (and logs) for an index not in the list.
    void setBuildScenes(std::vector<std::string> names) { buildScenes_ = std::move(names); }
    const std::vector<std::string>& buildScenes() const { return buildScenes_; }
    bool loadSceneAt(int buildIndex, SceneLoadMode mode = SceneLoadMode::Single);
    // False when no loaded scene has that name, or it is the only loaded scene.
    bool unloadScene(std::string_view name);

    Scene& activeScene() const { return *active_; }
    // False unless `scene` is loaded.
    bool setActiveScene(Scene& scene);
    // The first loaded scene of that name, or nullptr.
    Scene* getSceneByName(std::string_view name) const;
    std::size_t sceneCount() const { return loaded_.size(); }
    Scene& sceneAt(std::size_t i) const { return *loaded_[i]; }
    // Holds the objects marked to survive scene changes; never unloaded, not counted above.
    Scene& persistentScene() const { return *persistent_; }

    using LoadedListener = std::function<void(Scene&, SceneLoadMode)>;
    int addSceneLoadedListener(LoadedListener listener);
    void removeSceneLoadedListener(int id);

    // Frame loop side: delivers the notifications of the loads done since the last call.
    void dispatchLoaded();
    // Frees scenes unloaded earlier (their objects are gone by now).
    void sweep();

private:
    bool build(std::string_view name, Scene& scene);
    void retire(std::size_t index);

    Engine& engine_;
    std::unordered_map<std::string, SceneBuilder> builtIn_;
    std::vector<SceneProvider*> providers_;
    std::vector<std::string> buildScenes_;
    std::vector<std::unique_ptr<Scene>> loaded_;
    std::vector<std::unique_ptr<Scene>> retired_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    int nextHandle_ = 1;
    struct PendingNotice {
        int handle;
        SceneLoadMode mode;
    };
    std::vector<PendingNotice> notices_;
    std::vector<std::pair<int, LoadedListener>> listeners_;
    int nextListenerId_ = 1;
};

}  // namespace engine
