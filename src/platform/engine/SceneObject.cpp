// Scene object state: components, activation propagation, paths and survival across loads.
#include "platform/engine/SceneObject.h"

#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

namespace engine {

// Holds an object's components and derives its effective active state from its own flag and its
// parent's. A change in that state runs the engine's enable or disable step on each live
// component, then passes down the transform tree. Survival across loads is a matter of ownership:
// the whole tree moves to the persistent scene, which is never retired.
SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

Component& SceneObject::addComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    components_.push_back(std::move(component));
    attach(c, c.hooks_, c.cloner_);
    return c;
}

// The owner and hooks are set before registration and awakening, so both see a complete component.
// On an inactive object awakening waits until updateActivation() turns it on.
void SceneObject::attach(Component& c, HookMask hooks, Component::Cloner cloner) {
    c.owner_ = this;
    c.hooks_ = hooks;
    c.cloner_ = cloner;
    engine_->registerComponent(c);
    if (activeInHierarchy_) engine_->awakeAndEnable(c);
}

std::vector<Component*> SceneObject::components() const {
    std::vector<Component*> out;
    out.reserve(components_.size());
    for (const auto& c : components_)
        if (c && !c->dead_) out.push_back(c.get());
    return out;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active || !registered()) return;
    activeSelf_ = active;
    Transform* parent = transform_.parent();
    // A root has no parent to hold it back, so it counts as having an active one.
    updateActivation(parent ? parent->sceneObject().activeInHierarchy() : true);
}

void SceneObject::updateActivation(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // With no change here the children's inherited state is unchanged too, so the whole subtree is
    // skipped. For example, an object switched on under an inactive parent stays inactive, and
    // nothing runs.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Hooks may add components or children; indices and copies keep the walk valid.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c || c->dead_) continue;
        if (now) {
            engine_->awakeAndEnable(*c);
        } else {
            engine_->disable(*c);
            c->stopAllRoutines();
        }
        if (activeInHierarchy_ != now) return;  // a hook flipped us back; that call finished
    }
    std::vector<Transform*> children = transform_.children_;
    for (Transform* child : children)
        if (child->parent_ == &transform_)
            child->sceneObject().updateActivation(activeInHierarchy_);
}

SceneObject* SceneObject::find(std::string_view path) const {
    Transform* t = transform_.find(path);
    return t ? &t->sceneObject() : nullptr;
}

void SceneObject::keepAcrossSceneLoads() {
    // Called on a child, this still moves the whole tree from its root, because a tree belongs to
    // one scene.
    SceneObject& root = transform_.root().sceneObject();
    Scene& persistent = engine_->scenes().persistentScene();
    if (root.scene_ == &persistent) return;
    std::vector<SceneObject*> tree;
    engine_->collectTree(root, tree);
    // take() needs the old scene and index, which adopt() then overwrites. Only ownership moves,
    // so pointers to the objects stay valid.
    for (SceneObject* o : tree) persistent.adopt(o->scene_->take(*o));
}

bool SceneObject::survivesSceneChanges() const {
    return scene_ == &engine_->scenes().persistentScene();
}

void SceneObject::notifyTrigger(TriggerPhase phase, Collider& other) {
    if (!activeInHierarchy_) return;
    // A handler may destroy the other collider. Once this reference reads as empty, the remaining
    // components are not called.
    Ref<Collider> otherRef(other);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c || !c->isActiveAndEnabled() || !otherRef) continue;
        switch (phase) {
            case TriggerPhase::Enter:
                c->onTriggerEnter(other);
                break;
            case TriggerPhase::Stay:
                c->onTriggerStay(other);
                break;
            case TriggerPhase::Exit:
                c->onTriggerExit(other);
                break;
        }
    }
}

}  // namespace engine
