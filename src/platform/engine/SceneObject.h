// A node of the scene: name, layer, tag, activation, its Transform and its components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace engine {

class Engine;
class Scene;

// Scene objects are made by Engine::createObject / Engine::instantiate and owned by their scene;
// keep Ref<SceneObject> to them. Destroying one destroys its children and components.
class SceneObject : public Object {
public:
    // Use Engine::createObject; public only so the scene can own it through unique_ptr.
    SceneObject(Engine& engine, std::string name);
    SceneObject(const SceneObject&) = delete;
    ~SceneObject() override;

    const std::string& name() const override { return name_; }
    void setName(std::string name) override { name_ = std::move(name); }

    Engine& engine() const { return *engine_; }
    // The scene that owns this object (its root's scene).
    Scene& scene() const { return *scene_; }
    Ref<SceneObject> ref() { return Ref<SceneObject>(*this); }

    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Adds a component built from `args`; its awake (and onEnable) run before this returns when
    // the object is active in the hierarchy.
    template <class T, class... Args>
    T& addComponent(Args&&... args);
    // Adds a detached component (from Component::clone or a factory). Hooks: all of them are
    // considered overridden unless the component already carries a hook mask.
    Component& addComponent(std::unique_ptr<Component> component);
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // Depth-first over this object and its descendants; inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // Live components, in the order they were added.
    std::vector<Component*> components() const;
    // Calls fn(Component&) for each live component in that order, without making a list.
    // Components added by fn are not visited; fn may add or destroy components.
    template <class Fn>
    void forEachComponent(Fn&& fn) const {
        const std::size_t n = components_.size();
        for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c && !c->dead_) fn(*c);
        }
    }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Propagates to the children: components get onEnable / onDisable, and deactivation stops
    // the routines of every component that goes inactive.
    void setActive(bool active);

    // Child path "a/b/c" below this object (direct children first at each level).
    SceneObject* find(std::string_view path) const;

    // Marks this object's whole tree (from its root) to survive scene loads.
    void keepAcrossSceneLoads();
    bool survivesSceneChanges() const;

    // Delivers a trigger contact with `other` to the active, enabled components.
    void notifyTrigger(TriggerPhase phase, Collider& other);

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    friend class SceneManager;

    void attach(Component& c, HookMask hooks, Component::Cloner cloner);
    void updateActivation(bool parentActive);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    Engine* engine_;
    std::string name_;
    Scene* scene_ = nullptr;
    std::size_t sceneIndex_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;  // nulls until the end-of-frame sweep
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
};

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "addComponent<T> needs a Component type");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& c = *owned;
    components_.push_back(std::move(owned));
    attach(c, Component::hookMaskOf<T>(), Component::clonerOf<T>());
    return c;
}

template <class T>
T* SceneObject::getComponent() const {
    for (const auto& c : components_)
        if (c && !c->dead_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (c && !c->dead_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
void SceneObject::collectInChildren(std::vector<T*>& out, bool includeInactive,
                                    bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
        if (!c || c->dead_) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (std::size_t i = 0; i < transform_.childCount(); ++i) {
        transform_.child(i)->sceneObject().collectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive, false);
    return out;
}

}  // namespace engine
