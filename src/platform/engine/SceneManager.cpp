// Scene loading and unloading, the active scene and the scene-loaded notices.
#include "platform/engine/SceneManager.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine {

// Keeps the loaded scenes, picks a builder or provider by name and runs it with the engine's build
// target pointed at the new scene. Unloading moves a scene to a retired list while its objects are
// destroyed, and sweep() frees it once no registered object is left. Loads queue a notice that
// dispatchLoaded() later delivers to the listeners. At least one scene stays loaded between calls,
// so there is an active scene to return.
SceneManager::SceneManager(Engine& engine) : engine_(engine) {
    registerScene(std::string(kEmptyScene), [](Engine&, Scene&) {});
    persistent_ = std::make_unique<Scene>("Persistent", 0);
    // Handle 0 belongs to the persistent scene and nextHandle_ starts at 1, so this scene gets 1
    // and the first load gets 2.
    loaded_.push_back(std::make_unique<Scene>(std::string(kEmptyScene), nextHandle_++));
    active_ = loaded_.back().get();
}

SceneManager::~SceneManager() = default;

void SceneManager::registerScene(std::string name, SceneBuilder builder) {
    // Registering a known name again replaces only its builder. The name keeps its place, so
    // existing build indices still mean the same scene.
    if (std::find(buildScenes_.begin(), buildScenes_.end(), name) == buildScenes_.end())
        buildScenes_.push_back(name);
    builtIn_[std::move(name)] = std::move(builder);
}

bool SceneManager::loadSceneAt(int buildIndex, SceneLoadMode mode) {
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= buildScenes_.size()) {
        engine_.log().error("scene index " + std::to_string(buildIndex) +
                            " cannot be loaded: it is not in the build list");
        return false;
    }
    return loadScene(buildScenes_[static_cast<std::size_t>(buildIndex)], mode);
}

void SceneManager::addProvider(SceneProvider& provider) {
    if (std::find(providers_.begin(), providers_.end(), &provider) == providers_.end())
        providers_.push_back(&provider);
}

void SceneManager::removeProvider(SceneProvider& provider) {
    std::erase(providers_, &provider);
}

bool SceneManager::canLoad(std::string_view name) const {
    if (builtIn_.count(std::string(name))) return true;
    return std::any_of(providers_.begin(), providers_.end(),
                       [&](SceneProvider* p) { return p->hasScene(name); });
}

bool SceneManager::build(std::string_view name, Scene& scene) {
    // A builder may itself load a scene, which nests this call. Restoring the previous target lets
    // the outer build go on filling its own scene.
    Scene* previous = engine_.buildTarget_;
    engine_.buildTarget_ = &scene;
    bool ok = false;
    if (auto it = builtIn_.find(std::string(name)); it != builtIn_.end()) {
        it->second(engine_, scene);
        ok = true;
    } else {
        // The first provider that has the name decides the result; if its build fails, later
        // providers are not tried.
        for (SceneProvider* p : providers_)
            if (p->hasScene(name)) {
                ok = p->buildScene(name, engine_, scene);
                break;
            }
    }
    engine_.buildTarget_ = previous;
    return ok;
}

bool SceneManager::loadScene(std::string_view name, SceneLoadMode mode) {
    // Checked before anything is retired, so an unknown name leaves the loaded scenes and the
    // active one as they were.
    if (!canLoad(name)) {
        engine_.log().error("scene '" + std::string(name) +
                            "' cannot be loaded: it is not registered and no provider has it");
        return false;
    }
    if (mode == SceneLoadMode::Single) {
        // Retire in reverse so indices stay valid; survivors live in the persistent scene.
        while (!loaded_.empty()) retire(loaded_.size() - 1);
        active_ = nullptr;
    }
    // Listed before it is built, so the builder can already look the scene up. The reference below
    // survives growth of loaded_ because the vector holds pointers, not scenes.
    loaded_.push_back(std::make_unique<Scene>(std::string(name), nextHandle_++));
    Scene& scene = *loaded_.back();
    if (mode == SceneLoadMode::Single) active_ = &scene;
    if (!build(name, scene)) {
        engine_.log().error("scene '" + std::string(name) + "' failed to build");
    }
    notices_.push_back({scene.handle(), mode});
    return true;
}

// Takes the scene out of loaded_ before destroying its roots, so lookups made meanwhile no longer
// find it. Inside a frame the destroys are deferred, which is why the Scene must outlive this call
// in retired_.
void SceneManager::retire(std::size_t index) {
    std::unique_ptr<Scene> scene = std::move(loaded_[index]);
    loaded_.erase(loaded_.begin() + static_cast<std::ptrdiff_t>(index));
    scene->loaded_ = false;
    for (SceneObject* root : scene->rootObjects()) {
        if (engine_.inFrame())
            engine_.destroy(*root);
        else
            engine_.destroyImmediate(*root);
    }
    retired_.push_back(std::move(scene));
}

bool SceneManager::unloadScene(std::string_view name) {
    auto it = std::find_if(loaded_.begin(), loaded_.end(),
                           [&](const auto& s) { return s->name() == name; });
    if (it == loaded_.end()) {
        engine_.log().warning("scene '" + std::string(name) + "' is not loaded");
        return false;
    }
    if (loaded_.size() == 1) {
        engine_.log().warning("scene '" + std::string(name) +
                              "' is the only loaded scene and stays");
        return false;
    }
    // Must be read before retire(), which erases the entry and invalidates `it`.
    bool wasActive = it->get() == active_;
    retire(static_cast<std::size_t>(it - loaded_.begin()));
    if (wasActive) active_ = loaded_.front().get();
    return true;
}

bool SceneManager::setActiveScene(Scene& scene) {
    for (const auto& s : loaded_)
        if (s.get() == &scene) {
            active_ = &scene;
            return true;
        }
    return false;
}

Scene* SceneManager::getSceneByName(std::string_view name) const {
    for (const auto& s : loaded_)
        if (s->name() == name) return s.get();
    return nullptr;
}

int SceneManager::addSceneLoadedListener(LoadedListener listener) {
    int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void SceneManager::removeSceneLoadedListener(int id) {
    // Clears the function instead of erasing the entry, because a listener may call this during
    // dispatchLoaded(), whose loop depends on stable positions. The empty entry is dropped at the
    // end of that dispatch.
    for (auto& [lid, fn] : listeners_)
        if (lid == id) fn = nullptr;
}

void SceneManager::dispatchLoaded() {
    std::vector<PendingNotice> notices;
    // Emptying notices_ first means a load started by a listener is announced by the next
    // dispatch, not this one.
    notices.swap(notices_);
    for (const PendingNotice& n : notices) {
        Scene* scene = nullptr;
        // Matched by handle because two loads can share a name, and each notice must reach
        // listeners with its own scene.
        for (const auto& s : loaded_)
            if (s->handle() == n.handle) scene = s.get();
        if (!scene) continue;  // unloaded again before its notice was due
        // Listeners added during the dispatch hear the next notice.
        std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Called through a copy, since a listener may add others and reallocate listeners_, or
            // remove itself and clear the function being run.
            auto fn = listeners_[i].second;
            if (fn) fn(*scene, n.mode);
        }
    }
    std::erase_if(listeners_, [](const auto& l) { return !l.second; });
}

void SceneManager::sweep() {
    for (const auto& s : loaded_) s->compact();
    persistent_->compact();
    // Objects of retired scenes are gone once the deferred destroys ran.
    std::erase_if(retired_, [](const auto& s) { return s->objectCount() == 0; });
    for (const auto& s : retired_) s->compact();
}

}  // namespace engine
