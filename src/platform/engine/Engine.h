// The one runtime context: clock, scenes, input, log, app identity, routines and the frame loop.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/GuiEvent.h"
#include "platform/engine/Object.h"
#include "platform/engine/Random.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/ServiceSlots.h"

namespace engine {

class AppInfo;
class AssetSystem;
class AsyncOperation;
class FieldRegistry;
class FullScreenVideo;
class Input;
class Log;
class Physics;
class Screen;

// Points of the frame at which frame callbacks run (each after the component hooks of the
// same phase). Order of one frame:
//   FrameStart (posted tasks, scene-loaded notices) → Input → fixed steps (FixedUpdate each)
//   → Update → routines → LateUpdate → Render → Gui → EndOfFrame → AfterFrame
//   → deferred destroys.
enum class FramePhase : std::uint8_t {
    FrameStart,
    Input,
    FixedUpdate,
    Update,
    LateUpdate,
    Render,
    Gui,
    EndOfFrame,
    AfterFrame,  // releases of script handles and other end-of-frame cleanups
    Count
};

// Nothing in the engine is global: everything hangs off one Engine, which the framework and
// the tests create and pass around. Only the main thread may call it, except post().
class Engine {
public:
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // Services.
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    SceneManager& scenes() { return *scenes_; }
    Input& input() { return *input_; }
    Log& log() { return *log_; }
    AppInfo& app() { return *app_; }
    Screen& screen() { return *screen_; }
    RoutineScheduler& routines() { return routines_; }
    ObjectRegistry& objects() { return registry_; }
    AssetSystem& assets() { return *assets_; }
    // Component field tables, filled at start-up by each library's registration function.
    FieldRegistry& fields() { return *fields_; }
    // The seedable random source of effects and game-play jitter.
    Random& random() { return random_; }
    // Full-screen video playback (a stand-in that plays for the file's declared duration).
    FullScreenVideo& video() { return *video_; }
    // Colliders, trigger contacts (stepped after each fixed step's updates) and picking rays.
    Physics& physics() { return *physics_; }
    // Services by type: those of the layers above (tweening, the network thread, ...), owned
    // and destroyed after the scene objects, before the asset system; and those the host
    // program provides (native SDK sides), which it keeps alive.
    ServiceSlots& services() { return services_; }
    template <class T>
    T* service() const {
        return services_.find<T>();
    }

    // Scene objects. createObject puts the object into the scene being built, else the
    // active scene.
    SceneObject& createObject(std::string name = "New Object");
    // An active object by name, or by path "root/child/grandchild" ("/name": roots only),
    // searched through the loaded scenes in order, then the surviving objects.
    SceneObject* findObject(std::string_view nameOrPath) const;
    // Every live object whose name matches, active or not.
    std::vector<SceneObject*> findAllObjects(std::string_view name) const;
    // Copies a whole tree with its components (awake/onEnable run for the copies once the
    // whole tree exists). The copy's root is named "<name>(Clone)"; without a parent it gets
    // the original's world position and rotation, with a parent the original's local values.
    SceneObject& instantiate(const SceneObject& original, Transform* parent = nullptr);

    // Destroys a scene object (with its children) or a component at the end of the frame;
    // from this call on it is no longer called by the frame loop. Handles empty when it goes.
    void destroy(Object& object);
    // As destroy(), once `delaySeconds` of game time have passed (nothing if it is gone by then).
    void destroy(Object& object, double delaySeconds);
    // Destroys at once: onDisable / onDestroy run before this returns and handles empty.
    void destroyImmediate(Object& object);

    // Routines that belong to the engine rather than a component (stopped only by hand).
    RoutineHandle startRoutine(Routine routine) {
        return routines_.start(nullptr, std::move(routine));
    }

    // Per-frame callbacks for services that have no scene object (HTTP polling, tweens,
    // the script looper). Callbacks of one phase run in the order added; one added during
    // its own phase first runs in the next frame.
    int addFrameCallback(FramePhase phase, std::function<void()> fn);
    void removeFrameCallback(int id);
    // Thread-safe: runs `task` on the main thread at the start of the next frame.
    void post(std::function<void()> task);

    // Application state changes, delivered to every active component at once.
    void setApplicationFocus(bool hasFocus);
    void setApplicationPause(bool paused);
    bool hasFocus() const { return hasFocus_; }
    bool isPaused() const { return paused_; }

    // GUI passes (GuiEvent.h): the event of the pass now running (nullptr outside onGUI calls),
    // and the observers told about every pass (not owned; remove before destroying one).
    GuiEvent* currentGuiEvent() const { return guiEvent_; }
    Component* currentGuiComponent() const { return guiComponent_; }
    void addGuiPassObserver(GuiPassObserver& observer);
    void removeGuiPassObserver(GuiPassObserver& observer);

    // The frame loop.
    void runFrame();
    // Runs n frames, or fewer when quit is requested.
    void runFrames(std::int64_t n);
    // Runs frames until `seconds` of unscaled time have passed, or quit is requested.
    void runFor(double seconds);
    bool inFrame() const { return inFrame_; }
    void requestQuit(int exitCode = 0);
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }

private:
    friend class SceneObject;
    friend class Component;
    friend class SceneManager;
    friend class AsyncOperation;
    friend class Transform;

    void registerComponent(Component& c);
    void awakeAndEnable(Component& c);
    void enable(Component& c);
    void disable(Component& c);
    void markDestroying(SceneObject& object);
    void destroyObjectNow(SceneObject& object);
    void destroyComponentNow(Component& c);
    void collectTree(SceneObject& object, std::vector<SceneObject*>& out);
    // Original -> copy, for every object a clone made (scene objects, transforms, components).
    using CloneMap = std::unordered_map<const Object*, Object*>;
    SceneObject& cloneTree(const SceneObject& src, Scene& scene, Transform* parent, CloneMap& map);
    void remapReferences(const CloneMap& map);
    Scene& targetScene();
    void queueCompletion(std::shared_ptr<AsyncOperation> op);

    template <class Fn>
    void dispatch(Hook hook, Fn&& call);
    void runStarts();
    void runCallbacks(FramePhase phase);
    void runGuiPasses();
    void runGuiEventPasses();
    void runGuiPass(GuiEvent event);
    void runPosted();
    void runCompletions();
    void flushDestroys();
    void sweep();
    void reportHookError(std::string_view hook, const char* what);
    template <class Fn>
    void guarded(std::string_view what, Fn&& fn);

    // Service members: keep one line each so new services slot in beside them.
    Clock clock_;
    ObjectRegistry registry_;
    std::unique_ptr<Log> log_;
    std::unique_ptr<AppInfo> app_;
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<FieldRegistry> fields_;
    std::unique_ptr<Physics> physics_;  // before the scenes: their colliders leave it last
    RoutineScheduler routines_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<AssetSystem> assets_;  // made in the constructor body: it adds a frame callback
    Random random_;
    std::unique_ptr<FullScreenVideo> video_;  // made in the constructor body, like assets_
    ServiceSlots services_;                   // emptied in the destructor body

    std::array<std::vector<Component*>, static_cast<std::size_t>(Hook::Count)> hookLists_;
    std::vector<Component*> pendingStart_;
    std::vector<Ref<Object>> pendingDestroy_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    std::vector<std::unique_ptr<SceneObject>> deadObjects_;
    std::vector<Ref<SceneObject>> needsCompaction_;
    Scene* buildTarget_ = nullptr;

    struct FrameCallback {
        int id;
        std::function<void()> fn;
    };
    std::array<std::vector<FrameCallback>, static_cast<std::size_t>(FramePhase::Count)> callbacks_;
    int nextCallbackId_ = 1;
    bool callbacksDirty_ = false;

    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::shared_ptr<AsyncOperation>> completions_;

    std::vector<GuiPassObserver*> guiObservers_;
    GuiEvent* guiEvent_ = nullptr;
    Component* guiComponent_ = nullptr;

    bool inFrame_ = false;
    bool hasFocus_ = true;
    bool paused_ = false;
    bool quitRequested_ = false;
    int exitCode_ = 0;
};

}  // namespace engine
