// Behaviour attached to a scene object: the lifecycle hooks the frame loop calls, and routines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace engine {

class Collider;
class Engine;
class SceneObject;
class Transform;

// The per-frame hooks a component type can take part in. The engine only calls a component in a
// phase its type overrides the hook for (found at compile time by addComponent<T>), so empty
// hooks cost nothing per frame.
enum class Hook : std::uint8_t {
    FixedUpdate,
    Update,
    LateUpdate,
    PreRender,
    RenderObject,
    PostRender,
    Gui,
    EndOfFrame,
    ApplicationFocus,
    ApplicationPause,
    Count
};
using HookMask = std::uint32_t;
constexpr HookMask hookBit(Hook h) {
    return HookMask(1) << static_cast<unsigned>(h);
}
constexpr HookMask kAllHooks = (HookMask(1) << static_cast<unsigned>(Hook::Count)) - 1;

enum class TriggerPhase : std::uint8_t { Enter, Stay, Exit };

// Hooks, in the order the engine calls them over a component's life:
//   awake (at once when added to an active object, else when the object first becomes active),
//   onEnable, start (before the component's first update, also when added mid-frame),
//   then per frame fixedUpdate (0..n times), update, lateUpdate, onPreRender, onRenderObject,
//   onPostRender, onGUI, onEndOfFrame; finally onDisable and onDestroy.
// Components of a scene object, and the per-frame calls across all objects, run in the order
// the components were added.
//
// Laid out for the frame loop: what it reads of a component (the vtable pointer, the flags) and
// the derived type's first field share the component's first cache line, and components start
// on a line, so a pass over many of them fetches one line per component.
class alignas(64) Component : public Object {
public:
    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    Component() = default;
    // Copies the enabled flag only; the copy is detached until added to a scene object.
    Component(const Component& other);
    ~Component() override;

    SceneObject& sceneObject() const { return *owner_; }
    // False for a detached copy (Component::clone) not yet added to a scene object.
    bool attached() const { return owner_ != nullptr; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const override;
    void setName(std::string name) override;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const { return enableNotified_ && !destroying(); }
    Ref<Component> ref() { return Ref<Component>(*this); }

    // Routines started on a component stop when its object is deactivated or it is destroyed
    // (disabling the component alone does not stop them). Starting one on a component of an
    // inactive object is refused (logged) and returns an empty handle.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    std::size_t routineCount() const { return rare_ ? rare_->routines.size() : 0; }

    // A detached copy of this component, or nullptr when the type cannot be copied. The default
    // copies the fields of the type's own field table (Engine::fields()) into a new instance
    // when there is one, else uses the copy constructor when the type has one; types that hold
    // state neither can copy override this.
    virtual std::unique_ptr<Component> clone() const;
    HookMask hooks() const { return hooks_; }

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onPreRender() {}
    virtual void onRenderObject() {}
    virtual void onPostRender() {}
    // Called by the camera system for each camera about to draw this component's object.
    virtual void onWillRenderObject() {}
    virtual void onGUI() {}
    virtual void onEndOfFrame() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Trigger contacts with another collider (Physics), delivered through
    // SceneObject::notifyTrigger.
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    // Application focus and pause changes (Engine::setApplicationFocus / setApplicationPause).
    virtual void onApplicationFocus(bool /*hasFocus*/) {}
    virtual void onApplicationPause(bool /*paused*/) {}

    // Which hooks type T overrides; addComponent<T> records this.
    template <class T>
    static constexpr HookMask hookMaskOf();
    template <class T>
    static Cloner clonerOf();

private:
    friend class SceneObject;
    friend class Engine;
    friend class RoutineScheduler;

    // State few components need, made on first use: the handles of its routines, and the name
    // of a detached copy (an attached component answers with its scene object's name).
    struct Rare {
        std::vector<RoutineHandle> routines;
        std::string name;
    };
    Rare& rare();

    // Declared first so they fill the two bytes Object leaves free after its flags.
    static_assert(static_cast<unsigned>(Hook::Count) <= 10, "hooks_ holds ten hook bits");
    std::uint16_t hooks_ : 10 = kAllHooks;
    bool enabled_ : 1 = true;
    bool awoken_ : 1 = false;
    bool enableNotified_ : 1 = false;  // onEnable ran without a matching onDisable yet
    bool started_ : 1 = false;
    bool startQueued_ : 1 = false;
    bool dead_ : 1 = false;  // destroyed; memory kept until the end of the frame
    SceneObject* owner_ = nullptr;
    Cloner cloner_ = nullptr;
    std::unique_ptr<Rare> rare_;

public:
    // The frame loop's test: started, enabled, on an active object, not being destroyed.
    bool callable() const { return hot_; }
};

// &T::hook names the class that declares it; Component's own means "not overridden". A hook
// that cannot be named from here (declared private or protected) counts as overridden.
#define TAVRIN_ENGINE_OVERRIDES(fn)                                             \
    [] {                                                                        \
        if constexpr (requires { &T::fn; })                                     \
            return !std::is_same_v<decltype(&T::fn), decltype(&Component::fn)>; \
        else                                                                    \
            return true;                                                        \
    }()

template <class T>
constexpr HookMask Component::hookMaskOf() {
    HookMask m = 0;
    auto add = [&m](bool overridden, Hook h) {
        if (overridden) m |= hookBit(h);
    };
    add(TAVRIN_ENGINE_OVERRIDES(fixedUpdate), Hook::FixedUpdate);
    add(TAVRIN_ENGINE_OVERRIDES(update), Hook::Update);
    add(TAVRIN_ENGINE_OVERRIDES(lateUpdate), Hook::LateUpdate);
    add(TAVRIN_ENGINE_OVERRIDES(onPreRender), Hook::PreRender);
    add(TAVRIN_ENGINE_OVERRIDES(onRenderObject), Hook::RenderObject);
    add(TAVRIN_ENGINE_OVERRIDES(onPostRender), Hook::PostRender);
    add(TAVRIN_ENGINE_OVERRIDES(onGUI), Hook::Gui);
    add(TAVRIN_ENGINE_OVERRIDES(onEndOfFrame), Hook::EndOfFrame);
    add(TAVRIN_ENGINE_OVERRIDES(onApplicationFocus), Hook::ApplicationFocus);
    add(TAVRIN_ENGINE_OVERRIDES(onApplicationPause), Hook::ApplicationPause);
    return m;
}
#undef TAVRIN_ENGINE_OVERRIDES

template <class T>
Component::Cloner Component::clonerOf() {
    if constexpr (std::is_copy_constructible_v<T>) {
        return [](const Component& c) -> std::unique_ptr<Component> {
            return std::make_unique<T>(static_cast<const T&>(c));
        };
    } else {
        return nullptr;
    }
}

}  // namespace engine
