// The frame loop, object creation and destruction, and component lifecycle transitions.
#include "platform/engine/Engine.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <string>

#include "platform/engine/AppInfo.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/FieldRegistry.h"
#include "platform/engine/FullScreenVideo.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"

namespace engine {

Engine::Engine()
    : log_(std::make_unique<Log>()),
      app_(std::make_unique<AppInfo>()),
      screen_(std::make_unique<Screen>()),
      input_(std::make_unique<Input>()),
      fields_(std::make_unique<FieldRegistry>()),
      physics_(std::make_unique<Physics>(*this)),
      routines_(clock_),
      scenes_(std::make_unique<SceneManager>(*this)) {
    // The sinks capture this and write to log_, so the log has to outlive whatever still reports
    // through them.
    routines_.setErrorSink([this](std::string_view text) { log_->error(text); });
    assets_ = std::make_unique<AssetSystem>(*this);
    assets_->setWarningSink([this](const std::string& text) { log_->warning(text); });
    video_ = std::make_unique<FullScreenVideo>(*this);
}

Engine::~Engine() {
    // Components get their onDisable / onDestroy while every service is still there.
    for (std::size_t i = scenes_->sceneCount(); i-- > 0;)
        for (SceneObject* root : scenes_->sceneAt(i).rootObjects()) destroyImmediate(*root);
    for (SceneObject* root : scenes_->persistentScene().rootObjects()) destroyImmediate(*root);
    // Comes after the objects are gone, because their onDisable and onDestroy hooks may still use
    // routines and services.
    routines_.stopEverything();
    completions_.clear();
    services_.clear();
    assets_.reset();
    video_.reset();
    // Immediate destruction only parks the memory of components and objects; this releases it.
    sweep();
}

// Runs fn and turns anything it throws into a log line, such as "awake failed: " and the
// exception's text. It then returns normally, so the caller carries on and any flag it set before
// the call stays set.
template <class Fn>
void Engine::guarded(std::string_view what, Fn&& fn) {
    // One failing hook or callback must not end the frame for everyone else.
    try {
        fn();
    } catch (const std::exception& e) {
        reportHookError(what, e.what());
    } catch (...) {
        reportHookError(what, "unknown exception");
    }
}

// How many list entries dispatch looks ahead when prefetching: at index 0 it fetches the component
// at index 32.
constexpr std::size_t kPrefetchAhead = 32;

// Calls one hook on every component that takes part in it, in the order they were added.
template <class Fn>
void Engine::dispatch(Hook hook, Fn&& call) {
    auto& list = hookLists_[static_cast<std::size_t>(hook)];
    // Components added during the pass wait for the next one; the list may grow meanwhile.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Components sit wherever the allocator put them; fetch ahead so the loop is not bound
        // by cache misses. A component's first line holds what this loop reads and the first
        // field of its own type, which its hook most likely touches; fetching more would cost
        // small components a line each of someone else's memory. Far enough ahead to cover a
        // miss to main memory when there are many components.
        if (i + kPrefetchAhead < n) __builtin_prefetch(list[i + kPrefetchAhead]);
        // Disabled and destroyed components stay in the list until they are removed by sweep, so
        // each is tested when its turn comes. One that an earlier hook of this pass disabled is
        // therefore skipped in the same pass.
        if (!c->callable()) continue;
        guarded("component hook", [&] { call(*c); });
    }
}

// Objects.

Scene& Engine::targetScene() {
    // While buildTarget_ is set, new objects go to that scene instead of the active one.
    return buildTarget_ ? *buildTarget_ : scenes_->activeScene();
}

SceneObject& Engine::createObject(std::string name) {
    auto owned = std::make_unique<SceneObject>(*this, std::move(name));
    // The reference is taken before ownership moves to the scene. Moving the unique_ptr does not
    // move the object, so it stays valid for the return.
    SceneObject& o = *owned;
    registry_.add(o);
    registry_.add(o.transform_);
    targetScene().adopt(std::move(owned));
    return o;
}

// Finds the first active match in one scene. The first path part is compared with object names and
// the rest is resolved below that object, so the search goes on past an object that has the right
// name but lacks the rest of the path, or whose match is inactive.
static SceneObject* findInScene(const Scene& scene, std::string_view root, std::string_view rest,
                                bool rootsOnly) {
    SceneObject* hit = nullptr;
    scene.findFirst([&](SceneObject& o) {
        if (o.name() != root || (rootsOnly && o.transform().parent())) return false;
        hit = rest.empty() ? &o : o.find(rest);
        return hit && hit->activeInHierarchy();
    });
    // When the search runs out, hit may still hold an inactive match from the last candidate, so
    // the test is repeated.
    return hit && hit->activeInHierarchy() ? hit : nullptr;
}

// Splits off the first path part: "/A/B/C" gives first "A" and rest "B/C" among roots, "A/B" also
// starts at a root, and a plain "B" matches at any depth. "/B" has no rest but is limited to roots
// by its leading slash. The persistent scene is searched last.
SceneObject* Engine::findObject(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    bool rootsOnly = nameOrPath.front() == '/';
    if (rootsOnly) nameOrPath.remove_prefix(1);
    std::size_t slash = nameOrPath.find('/');
    std::string_view first = nameOrPath.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    // A path starts at a root; a bare name matches any object.
    rootsOnly = rootsOnly || slash != std::string_view::npos;
    for (std::size_t i = 0; i < scenes_->sceneCount(); ++i)
        if (SceneObject* hit = findInScene(scenes_->sceneAt(i), first, rest, rootsOnly)) return hit;
    return findInScene(scenes_->persistentScene(), first, rest, rootsOnly);
}

// Compares whole names, so a slash has no special meaning here, and does not test whether an
// object is active, unlike findObject.
std::vector<SceneObject*> Engine::findAllObjects(std::string_view name) const {
    std::vector<SceneObject*> out;
    auto scan = [&](const Scene& s) {
        for (SceneObject* o : s.objects())
            if (o->name() == name) out.push_back(o);
    };
    for (std::size_t i = 0; i < scenes_->sceneCount(); ++i) scan(scenes_->sceneAt(i));
    scan(scenes_->persistentScene());
    return out;
}

// Appends the object before its children, so parents precede their descendants in the list. The
// destruction code relies on that order.
void Engine::collectTree(SceneObject& object, std::vector<SceneObject*>& out) {
    out.push_back(&object);
    for (Transform* c : object.transform_.children_) collectTree(c->sceneObject(), out);
}

// Copies one object, its components and, by recursion, its children. Each original and its copy
// are entered in map, which remapReferences needs to redirect references. No awake or onEnable
// runs here; instantiate does the activation once the whole tree is in place.
SceneObject& Engine::cloneTree(const SceneObject& src, Scene& scene, Transform* parent,
                               CloneMap& map) {
    auto owned = std::make_unique<SceneObject>(*this, src.name());
    SceneObject& o = *owned;
    registry_.add(o);
    registry_.add(o.transform_);
    map[&src] = &o;
    map[&src.transform_] = &o.transform_;
    scene.adopt(std::move(owned));
    o.layer_ = src.layer_;
    o.tag_ = src.tag_;
    o.activeSelf_ = src.activeSelf_;
    // Stay inactive while the tree is assembled; the caller activates it as a whole.
    o.activeInHierarchy_ = false;
    const Transform& st = src.transform_;
    o.transform_.localPosition_ = st.localPosition_;
    o.transform_.localRotation_ = st.localRotation_;
    o.transform_.localScale_ = st.localScale_;
    if (parent) {
        // The links are set directly, without the updates a normal change of parent may need;
        // instantiate marks the transforms dirty and sets the activation afterwards.
        o.transform_.parent_ = parent;
        parent->children_.push_back(&o.transform_);
    }
    for (const auto& c : src.components_) {
        // A slot is null after its component was destroyed and before sweep compacts the list.
        if (!c || c->dead_) continue;
        std::unique_ptr<Component> copy = c->clone();
        if (!copy) {
            log_->warning("component of '" + src.name() +
                          "' cannot be copied and was left out of the clone");
            continue;
        }
        // The copy constructor carries over the enabled flag alone, so the copy would keep the
        // default mask of all hooks. The mask must be set before registerComponent, which uses it
        // to choose the lists the component joins.
        copy->hooks_ = c->hooks_;
        // Keeps a cloner that clone() already set; otherwise the copy takes the original's, so
        // that it can be cloned in turn.
        if (!copy->cloner_) copy->cloner_ = c->cloner_;
        Component& added = *copy;
        o.components_.push_back(std::move(copy));
        added.owner_ = &o;
        registerComponent(added);
        map[c.get()] = &added;
    }
    for (Transform* child : st.children_) {
        // A child that has already been destroyed has left the registry and is not copied.
        if (!child->sceneObject().registered()) continue;
        cloneTree(child->sceneObject(), scene, &o.transform_, map);
    }
    return o;
}

// Clones in a fixed order: build the inactive tree, redirect its references, place the root, then
// activate. Activating earlier would let awake see references that still point into the original
// tree.
SceneObject& Engine::instantiate(const SceneObject& original, Transform* parent) {
    // A copy with a parent must live in its parent's scene, whatever scene new objects currently
    // go to.
    Scene& scene = parent ? parent->sceneObject().scene() : targetScene();
    CloneMap map;
    SceneObject& copy = cloneTree(original, scene, parent, map);
    remapReferences(map);
    // Only the root of the copy gets the suffix; its descendants keep their names.
    copy.name_ = original.name() + "(Clone)";
    if (!parent) {
        // Without a parent, local and world space are the same, so the root takes the original's
        // world position and rotation. With a parent it keeps the local values copied by
        // cloneTree. The scale stays the local one in both cases.
        copy.transform_.localPosition_ = original.transform().position();
        copy.transform_.localRotation_ = original.transform().rotation();
    }
    copy.transform_.dirty_ = false;
    copy.transform_.markDirty();
    // Activate the finished tree: awake / onEnable now run with every copy in place.
    bool parentActive = parent ? parent->sceneObject().activeInHierarchy() : true;
    std::vector<SceneObject*> tree;
    collectTree(copy, tree);
    for (SceneObject* o : tree) o->activeInHierarchy_ = false;
    copy.updateActivation(parentActive);
    return copy;
}

void Engine::remapReferences(const CloneMap& map) {
    // References from inside the cloned tree to objects of that tree point at the copies, as
    // far as the field tables describe them; references leaving the tree are kept.
    for (auto [original, copy] : map) {
        // The map also holds scene objects and transforms; they have no entry to fix here and are
        // passed over.
        auto* c = dynamic_cast<Component*>(copy);
        if (!c) continue;
        const ComponentType* type = fields_->typeOf(*c);
        if (!type) continue;
        for (const FieldInfo& f : type->fields) {
            if (f.type != FieldType::ObjectRef || f.readOnly()) continue;
            FieldValue v = f.get(*c);
            Object* target = std::get<Ref<Object>>(v).get();
            // A null reference, or one to an object outside the cloned tree, finds no entry and is
            // left alone.
            auto it = target ? map.find(target) : map.end();
            if (it != map.end()) FieldRegistry::set(f, *c, FieldValue(Ref<Object>(*it->second)));
        }
    }
}

// Component lifecycle.

void Engine::registerComponent(Component& c) {
    registry_.add(c);
    for (std::size_t h = 0; h < hookLists_.size(); ++h)
        if (c.hooks_ & (HookMask(1) << h)) hookLists_[h].push_back(&c);
}

// Brings a component to life: awake runs once, then onEnable if the component is enabled on an
// active object. The owner must already be set.
void Engine::awakeAndEnable(Component& c) {
    if (c.dead_ || c.destroying_) return;
    if (!c.awoken_) {
        // Set before the call, so an activation triggered from inside awake does not run it again.
        // An awake that throws counts as done.
        c.awoken_ = true;
        guarded("awake", [&] { c.awake(); });
    }
    // Tested after awake, which may itself have disabled the component or deactivated the object.
    if (c.enabled_ && c.owner_->activeInHierarchy_) enable(c);
}

// Runs onEnable and, the first time, queues start. The early return pairs each onEnable with one
// onDisable, even when the enabled flag and the object's activation both lead here.
void Engine::enable(Component& c) {
    if (c.enableNotified_ || c.dead_ || c.destroying_) return;
    c.enableNotified_ = true;
    // A component that has not started yet stays out of dispatch until runStarts sets hot_; one
    // that is enabled again can be called at once.
    c.hot_ = c.started_;
    guarded("onEnable", [&] { c.onEnable(); });
    // The flag prevents a second entry when a component is enabled, disabled and enabled again
    // before runStarts gets to it.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.push_back(&c);
    }
}

// Undoes enable. The flags are cleared before the hook, so a nested call returns at once. The
// component may remain in pendingStart_, where runStarts skips it.
void Engine::disable(Component& c) {
    if (!c.enableNotified_) return;
    c.enableNotified_ = false;
    c.hot_ = false;
    guarded("onDisable", [&] { c.onDisable(); });
}

void Engine::reportHookError(std::string_view hook, const char* what) {
    log_->error(std::string(hook) + " failed: " + what);
}

// Destruction.

void Engine::markDestroying(SceneObject& object) {
    // Every member of the tree is queued on its own: one that is moved out of the tree before
    // the end of the frame is still destroyed.
    std::vector<SceneObject*> tree;
    collectTree(object, tree);
    for (SceneObject* o : tree) {
        // Already queued by an earlier call, either on its own or as part of a tree.
        if (o->destroying_) continue;
        o->setDestroying();
        o->transform_.setDestroying();
        // Held as a Ref, which flushDestroys resolves: an object destroyed immediately in the
        // meantime gives null and is skipped.
        pendingDestroy_.push_back(Ref<Object>(*o));
        for (auto& c : o->components_)
            if (c && !c->destroying_) {
                c->setDestroying();
                pendingDestroy_.push_back(Ref<Object>(*c));
            }
    }
}

// Marks the object and queues it; the teardown happens in flushDestroys near the end of the frame.
// Destroying the same object twice, or one that has left the registry, does nothing.
void Engine::destroy(Object& object) {
    if (!object.registered() || object.destroying_) return;
    if (auto* o = dynamic_cast<SceneObject*>(&object)) {
        markDestroying(*o);
    } else if (dynamic_cast<Transform*>(&object)) {
        log_->warning("a transform cannot be destroyed on its own; destroy its scene object");
    } else {
        object.setDestroying();
        pendingDestroy_.push_back(Ref<Object>(object));
    }
}

// Takes its arguments by value because they must live in the coroutine across the wait. The target
// is looked up again afterwards, since it may be gone by then.
static Routine destroyLater(Engine* engine, Ref<Object> target, double delaySeconds) {
    co_await waitSeconds(delaySeconds);
    if (Object* o = target.get()) engine->destroy(*o);
}

// Starts the wait as a routine of the engine. When the delay is over, or is zero or less, the
// object still goes through the queue and lasts until the end of that frame.
void Engine::destroy(Object& object, double delaySeconds) {
    if (delaySeconds <= 0) return destroy(object);
    if (object.registered()) startRoutine(destroyLater(this, Ref<Object>(object), delaySeconds));
}

// Tears the object down now instead of at the end of the frame, by its actual type. An object that
// is neither part of a scene nor known to the asset system is just taken out of the registry.
void Engine::destroyImmediate(Object& object) {
    if (!object.registered()) return;
    if (auto* o = dynamic_cast<SceneObject*>(&object))
        destroyObjectNow(*o);
    else if (auto* c = dynamic_cast<Component*>(&object))
        destroyComponentNow(*c);
    else if (dynamic_cast<Transform*>(&object))
        log_->warning("a transform cannot be destroyed on its own; destroy its scene object");
    else if (!assets_->destroyObject(object))
        registry_.remove(object);
}

// Ends one component: onDisable if it was enabled, its routines stopped, then onDestroy. The
// memory is kept until sweep, because hookLists_ and pendingStart_ hold raw pointers to the
// component and a hook of it may still be running.
void Engine::destroyComponentNow(Component& c) {
    if (c.dead_) return;
    // Marked first, so that enable refuses the component if its onDisable hook tries to switch it
    // back on.
    c.setDestroying();
    disable(c);
    c.stopAllRoutines();
    // A component on an object that was never active has had no awake, so it gets no onDestroy
    // either.
    if (c.awoken_) {
        guarded("onDestroy", [&] { c.onDestroy(); });
    }
    c.dead_ = true;
    registry_.remove(c);
    SceneObject& owner = *c.owner_;
    for (auto& slot : owner.components_)
        if (slot.get() == &c) {
            // The moved slot stays behind as null, which keeps the indexes of loops running over
            // components_ steady. sweep removes it.
            deadComponents_.push_back(std::move(slot));
            break;
        }
    needsCompaction_.push_back(owner.ref());
}

// Destroys an object and everything below it in separate passes. All components are disabled
// before the first onDestroy runs, so that hook does not meet a component of the tree that is
// still enabled.
void Engine::destroyObjectNow(SceneObject& object) {
    std::vector<SceneObject*> tree;
    collectTree(object, tree);
    // Hooks may destroy members of this tree themselves. The passes below resolve a Ref each time
    // instead of trusting the raw pointers.
    std::vector<Ref<SceneObject>> refs(tree.begin(), tree.end());
    for (SceneObject* o : tree) o->setDestroying();
    // Disable the whole tree first, then destroy it, parents before children.
    for (auto& r : refs)
        if (SceneObject* o = r.get())
            for (std::size_t i = 0; i < o->components_.size(); ++i)
                if (Component* c = o->components_[i].get()) {
                    c->setDestroying();
                    disable(*c);
                    c->stopAllRoutines();
                }
    for (auto& r : refs)
        if (SceneObject* o = r.get())
            for (std::size_t i = 0; i < o->components_.size(); ++i)
                if (Component* c = o->components_[i].get()) destroyComponentNow(*c);
    // Only the root has a parent outside the tree, so only that link has to be cut.
    if (object.registered()) object.transform_.unlinkFromParent();
    for (auto& r : refs) {
        SceneObject* o = r.get();
        if (!o) continue;
        o->activeInHierarchy_ = false;
        registry_.remove(o->transform_);
        registry_.remove(*o);
        // The scene gives up ownership here, and deadObjects_ keeps the memory alive until sweep.
        deadObjects_.push_back(o->scene_->take(*o));
    }
}

void Engine::flushDestroys() {
    // Destroy hooks may queue further destroys; those go in this pass too.
    while (!pendingDestroy_.empty()) {
        std::vector<Ref<Object>> batch;
        // Swapping empties the queue first, so destroys queued by hooks go into a fresh vector and
        // do not disturb the loop over this batch.
        batch.swap(pendingDestroy_);
        for (const Ref<Object>& r : batch)
            if (Object* o = r.get()) destroyImmediate(*o);
    }
}

// Drops the raw pointers to dead components from the lists, then frees the components and objects.
// The frees come last because the predicates read dead_ from the components. runFrame calls this
// when no pass over the lists is under way.
void Engine::sweep() {
    if (!deadComponents_.empty()) {
        for (auto& list : hookLists_) std::erase_if(list, [](Component* c) { return c->dead_; });
        std::erase_if(pendingStart_, [](Component* c) { return c->dead_; });
    }
    for (const auto& r : needsCompaction_)
        if (SceneObject* o = r.get())
            std::erase_if(o->components_, [](const auto& c) { return !c; });
    // Filled by destroyComponentNow, one entry per destroyed component, so an owner may be listed
    // several times; compacting it again finds nothing left to erase.
    needsCompaction_.clear();
    scenes_->sweep();
    deadComponents_.clear();
    deadObjects_.clear();
}

// Routines and callbacks.

int Engine::addFrameCallback(FramePhase phase, std::function<void()> fn) {
    int id = nextCallbackId_++;
    callbacks_[static_cast<std::size_t>(phase)].push_back({id, std::move(fn)});
    return id;
}

// Empties the entry instead of erasing it, since runCallbacks may be walking the list by index.
// runFrame erases the empty entries at the end of the frame. An unknown id does nothing.
void Engine::removeFrameCallback(int id) {
    for (auto& list : callbacks_)
        for (auto& cb : list)
            if (cb.id == id) {
                cb.fn = nullptr;
                callbacksDirty_ = true;
            }
}

void Engine::runCallbacks(FramePhase phase) {
    auto& list = callbacks_[static_cast<std::size_t>(phase)];
    // Callbacks added while the phase runs lie beyond n and wait for its next run.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!list[i].fn) continue;
        // Copy: the callback may add callbacks (reallocating the list) or remove itself.
        auto fn = list[i].fn;
        guarded("frame callback", [&] { fn(); });
    }
}

// GUI passes.

void Engine::addGuiPassObserver(GuiPassObserver& observer) {
    // Adding an observer twice has no effect, so each is told once per pass.
    if (std::find(guiObservers_.begin(), guiObservers_.end(), &observer) == guiObservers_.end())
        guiObservers_.push_back(&observer);
}

void Engine::removeGuiPassObserver(GuiPassObserver& observer) {
    std::erase(guiObservers_, &observer);
}

namespace {

// Turns an input event into a GUI event. Input positions grow upwards and GUI positions downwards,
// so on a screen 600 high a y of 100 becomes 500. heldButtons holds the buttons down just before
// this event, one bit each.
GuiEvent guiEventOf(const InputEvent& in, float screenHeight, unsigned heldButtons) {
    GuiEvent e;
    e.mousePosition = {in.position.x, screenHeight - in.position.y};
    e.button = in.button;
    switch (in.kind) {
        case InputEvent::Kind::keyDown:
            e.type = GuiEventType::keyDown;
            break;
        case InputEvent::Kind::keyUp:
            e.type = GuiEventType::keyUp;
            break;
        case InputEvent::Kind::text:
            // Typed text is delivered as a key press too; the character copied below tells what
            // was typed.
            e.type = GuiEventType::keyDown;
            break;
        case InputEvent::Kind::mouseDown:
            e.type = GuiEventType::mouseDown;
            break;
        case InputEvent::Kind::mouseUp:
            e.type = GuiEventType::mouseUp;
            break;
        case InputEvent::Kind::scroll:
            e.type = GuiEventType::scrollWheel;
            break;
        case InputEvent::Kind::mouseMove:
            e.type = heldButtons ? GuiEventType::mouseDrag : GuiEventType::mouseMove;
            // Picks the lowest held button: a mask of binary 110 gives 1. The extra bit above the
            // real buttons makes the result kMouseButtons when none is held.
            e.button = std::countr_zero(heldButtons | (1u << Input::kMouseButtons));
            break;
    }
    e.keyCode = in.key;
    e.character = in.character;
    // Motion in GUI space: y grows downwards there.
    e.delta = {in.delta.x, in.kind == InputEvent::Kind::mouseMove ? -in.delta.y : in.delta.y};
    return e;
}

}  // namespace

// Each input event of the frame gets a layout pass and its own pass, then a last layout pass
// and the repaint pass run. Moves with no button held are not passes of their own (controls
// read hover from the position the other events carry).
void Engine::runGuiPasses() {
    const bool drawers = !hookLists_[static_cast<std::size_t>(Hook::Gui)].empty();
    if (!drawers && guiObservers_.empty()) return;
    // Observers are told of the frame even when no component draws GUI. The loop goes by index, so
    // an observer may be added during it.
    for (std::size_t k = 0; k < guiObservers_.size(); ++k)
        guarded("GUI observer", [&] { guiObservers_[k]->beginGuiFrame(); });
    if (drawers) runGuiEventPasses();
    for (std::size_t k = 0; k < guiObservers_.size(); ++k)
        guarded("GUI observer", [&] { guiObservers_[k]->endGuiFrame(); });
}

// Rebuilds which buttons were down at each event, then runs the passes. A frame with two key
// events takes six: a layout and an event pass for each, then the closing layout and repaint.
void Engine::runGuiEventPasses() {
    const float h = static_cast<float>(screen_->height());
    const auto& events = input_->events();
    unsigned held = 0;
    for (int b = 0; b < Input::kMouseButtons; ++b)
        if (input_->getMouseButton(b)) held |= 1u << b;
    // The buttons held before the frame's first event: undo its presses and releases.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->kind == InputEvent::Kind::mouseDown) held &= ~(1u << it->button);
        if (it->kind == InputEvent::Kind::mouseUp) held |= 1u << it->button;
    }
    // Read once from the present key state, so every event of the frame carries the same
    // modifiers.
    const bool shift = input_->getKey(KeyCode::LeftShift) || input_->getKey(KeyCode::RightShift);
    const bool control =
        input_->getKey(KeyCode::LeftControl) || input_->getKey(KeyCode::RightControl);
    const bool alt = input_->getKey(KeyCode::LeftAlt) || input_->getKey(KeyCode::RightAlt);
    GuiEvent now;
    now.mousePosition = {input_->mousePosition().x, h - input_->mousePosition().y};
    now.shift = shift, now.control = control, now.alt = alt;
    // Works on a copy, so the loop does not depend on the input's own list staying unchanged while
    // GUI hooks run.
    for (const InputEvent& in : std::vector(events)) {
        // Converted before held is updated, so a move is judged by the buttons down before it.
        GuiEvent e = guiEventOf(in, h, held);
        if (in.kind == InputEvent::Kind::mouseDown) held |= 1u << in.button;
        if (in.kind == InputEvent::Kind::mouseUp) held &= ~(1u << in.button);
        if (e.type == GuiEventType::mouseMove) continue;
        e.shift = shift, e.control = control, e.alt = alt;
        // The layout pass gets the position of the event it prepares, not where the pointer is by
        // the end of the frame.
        GuiEvent layout = now;
        layout.mousePosition = e.mousePosition;
        layout.type = GuiEventType::layout;
        runGuiPass(layout);
        runGuiPass(e);
    }
    now.type = GuiEventType::layout;
    runGuiPass(now);
    now.type = GuiEventType::repaint;
    runGuiPass(now);
}

// Shows one event to each callable component, with the observers told before and after each. The
// event is taken by value, so a component that uses it does not mark the caller's copy, which the
// next pass may be built from.
void Engine::runGuiPass(GuiEvent event) {
    auto& list = hookLists_[static_cast<std::size_t>(Hook::Gui)];
    const std::size_t n = list.size();
    // By index: an observer may be added during a pass (made by the first control call).
    auto tell = [this](auto&& fn) {
        for (std::size_t k = 0; k < guiObservers_.size(); ++k)
            guarded("GUI observer", [&] { fn(*guiObservers_[k]); });
    };
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c->callable()) continue;
        // One event object for the whole pass: once a component uses it, the components after
        // it see `used`.
        guiEvent_ = &event;
        // Set for the length of this component's turn and cleared after it, since event is a local
        // that ends with the pass.
        guiComponent_ = c;
        tell([&](GuiPassObserver& o) { o.beginPass(*c, event); });
        guarded("component hook", [&] { c->onGUI(); });
        tell([&](GuiPassObserver& o) { o.endPass(*c, event); });
        guiEvent_ = nullptr;
        guiComponent_ = nullptr;
    }
}

// Hands a task to the frame loop, which runs it at the start of the next frame to begin. The mutex
// lets other threads call this.
void Engine::post(std::function<void()> task) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(task));
}

void Engine::runPosted() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(postedMutex_);
        // The lock covers the swap alone. A task that posts another one therefore does not block
        // on the mutex, and the new task waits for the next call.
        tasks.swap(posted_);
    }
    for (auto& t : tasks) guarded("posted task", t);
}

void Engine::queueCompletion(std::shared_ptr<AsyncOperation> op) {
    completions_.push_back(std::move(op));
}

void Engine::runCompletions() {
    // Repeats until nothing is left, so an operation completed by a callback is handled in the
    // same call. The batch's shared pointers keep each operation alive while its callbacks run.
    while (!completions_.empty()) {
        std::vector<std::shared_ptr<AsyncOperation>> batch;
        batch.swap(completions_);
        for (auto& op : batch) op->runCallbacks();
    }
}

void Engine::setApplicationFocus(bool hasFocus) {
    // Stored before the hooks run, so a hook that asks the engine sees the new state.
    hasFocus_ = hasFocus;
    dispatch(Hook::ApplicationFocus, [hasFocus](Component& c) { c.onApplicationFocus(hasFocus); });
}

void Engine::setApplicationPause(bool paused) {
    paused_ = paused;
    dispatch(Hook::ApplicationPause, [paused](Component& c) { c.onApplicationPause(paused); });
}

// The frame loop.

void Engine::runStarts() {
    // A start hook may add or enable components, which queue themselves again; looping starts
    // those before this returns.
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            c->startQueued_ = false;
            // Disabled meanwhile: queued again by its next onEnable.
            if (c->dead_ || c->destroying_ || c->started_ || !c->enableNotified_) continue;
            // Both flags are set before the hook, so a start that throws is not repeated and the
            // component still gets its updates.
            c->started_ = true;
            c->hot_ = true;
            guarded("start", [&] { c->start(); });
        }
    }
}

// Runs one frame in the order the lifecycle hooks promise. Most phases run the components' hooks
// first and the registered callbacks of that phase after them. Objects destroyed along the way are
// torn down after the last callback, and their memory goes in the final sweep.
void Engine::runFrame() {
    // A nested frame would sweep memory and lists that the outer frame is still using.
    if (inFrame_) {
        log_->error("runFrame called from inside a frame; ignored");
        return;
    }
    inFrame_ = true;
    clock_.beginFrame();
    log_->setFrame(clock_.frameCount());
    routines_.beginFrame(clock_.frameCount());

    runPosted();
    scenes_->dispatchLoaded();
    runCallbacks(FramePhase::FrameStart);

    input_->update(clock_.frameCount());
    runCallbacks(FramePhase::Input);

    runStarts();
    // The clock decides how many steps are due: with none the loop is skipped, with three the body
    // runs three times before the single update.
    for (int steps = clock_.takeFixedSteps(); steps > 0; --steps) {
        clock_.enterFixedStep();
        dispatch(Hook::FixedUpdate, [](Component& c) { c.fixedUpdate(); });
        runCallbacks(FramePhase::FixedUpdate);
        guarded("trigger contacts", [&] { physics_->step(); });
        routines_.resumeFixedStep();
        clock_.leaveFixedStep();
        // Components created during this step get their start before the next step calls them.
        runStarts();
    }

    runStarts();
    dispatch(Hook::Update, [](Component& c) { c.update(); });
    runCallbacks(FramePhase::Update);

    // Routines resume between update and lateUpdate, so lateUpdate sees what they changed.
    // Completions run before resumeReady, so a routine they make ready can go on in this frame.
    routines_.resumeFrameWaits();
    runCompletions();
    routines_.resumeReady();

    dispatch(Hook::LateUpdate, [](Component& c) { c.lateUpdate(); });
    runCallbacks(FramePhase::LateUpdate);

    dispatch(Hook::PreRender, [](Component& c) { c.onPreRender(); });
    runCallbacks(FramePhase::Render);
    dispatch(Hook::RenderObject, [](Component& c) { c.onRenderObject(); });
    dispatch(Hook::PostRender, [](Component& c) { c.onPostRender(); });

    runGuiPasses();
    runCallbacks(FramePhase::Gui);

    dispatch(Hook::EndOfFrame, [](Component& c) { c.onEndOfFrame(); });
    routines_.resumeEndOfFrame();
    runCallbacks(FramePhase::EndOfFrame);

    runCallbacks(FramePhase::AfterFrame);

    // Runs after every hook and callback of the frame, so code that held on to a destroyed object
    // during the frame still found it in place.
    flushDestroys();
    if (callbacksDirty_) {
        // No callback list is being walked at this point, so the entries emptied by
        // removeFrameCallback can be erased.
        for (auto& list : callbacks_) std::erase_if(list, [](const auto& cb) { return !cb.fn; });
        callbacksDirty_ = false;
    }
    sweep();
    inFrame_ = false;
}

void Engine::runFrames(std::int64_t n) {
    // The quit flag is read between frames, so a frame in which quitting is requested still runs
    // to its end.
    for (std::int64_t i = 0; i < n && !quitRequested_; ++i) runFrame();
}

void Engine::runFor(double seconds) {
    // Measured in unscaled time, so the clock's time scale does not stretch the run. A frame
    // begins whenever the end is not yet reached, so the last one may go past it; zero or negative
    // seconds run none.
    const double end = clock_.unscaledTime() + seconds;
    while (!quitRequested_ && clock_.unscaledTime() < end) runFrame();
}

void Engine::requestQuit(int exitCode) {
    if (quitRequested_) return;  // the first request decides the exit code
    quitRequested_ = true;
    exitCode_ = exitCode;
}

}  // namespace engine
