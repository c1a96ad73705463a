// Pointer routing over the UI tree and the camera's conversions.
#include "platform/gui/UiCamera.h"

#include <algorithm>
#include <climits>
#include <tuple>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/gui/HitBox.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Root.h"
#include "platform/gui/Widget.h"

namespace gui {

namespace {

// Routes touches, mouse and keys to objects under the UI root, converts between pixels and world
// units, and builds the draw list from the same tree. In the input phase processInput takes a
// TouchState per pointer through pointerDown, pointerMove and pointerUp, which raycast for the
// object under the pointer and hand events to notify. Handlers may destroy objects, so the
// pressed, dragged, selected and hovered ones are held as Refs. Keys come last, so a press in the
// same frame already decides who gets them.
constexpr int kMouseId = -1;

// Walks the tree depth first and keeps the hit with the greatest key, compared from the left:
// panel depth, widget depth, visiting order. {1, 0, 2} beats {0, 5, 3}, which beats {0, 2, 9}. The
// order differs for each object visited, so two hits can't tie.
struct HitSearch {
    engine::Vector3 point;
    engine::SceneObject* best = nullptr;
    std::tuple<int, int, int> bestKey{INT_MIN, INT_MIN, INT_MIN};
    int order = 0;

    // Tests in the panel's local space, so the clip rectangle follows the panel's transform; its
    // edges count as inside. Without a panel, or with one that doesn't clip, any point passes.
    bool insideClip(const Panel* p) const {
        if (!p || !p->clips()) return true;
        const engine::Vector3 q = p->transform().inverseTransformPoint(point);
        const engine::Vector2 lo = p->clipMin(), hi = p->clipMax();
        return q.x >= lo.x && q.x <= hi.x && q.y >= lo.y && q.y <= hi.y;
    }

    void visit(engine::SceneObject& o, const Panel* panel) {
        if (!o.activeInHierarchy()) return;
        // An enabled panel replaces the inherited one for this object and its subtree, so only the
        // nearest one's clip is tested; a disabled panel leaves the outer one in charge.
        if (const Panel* p = o.getComponent<Panel>(); p && p->enabled()) panel = p;
        ++order;
        const HitBox* box = o.getComponent<HitBox>();
        if (box && box->enabled() && insideClip(panel) && box->contains(point)) {
            const Widget* w = o.getComponent<Widget>();
            const std::tuple<int, int, int> key{panel ? panel->depth : 0, w ? w->depth() : 0,
                                                order};
            if (key > bestKey) {
                bestKey = key;
                best = &o;
            }
        }
        const engine::Transform& t = o.transform();
        for (std::size_t i = 0; i < t.childCount(); ++i) visit(t.child(i)->sceneObject(), panel);
    }
};

}  // namespace

engine::SceneObject& UiCamera::treeRoot() const {
    const engine::Transform* parent = transform().parent();
    return parent ? parent->sceneObject() : sceneObject();
}

// The screen height spans 2 * orthographicSize units and x uses the same scale. With size 1 on an
// 800 x 600 screen a pixel is 1/300 unit, so (800, 600) lies about 1.33 right of the camera and 1
// above it. The camera's rotation and scale play no part.
engine::Vector3 UiCamera::screenToWorld(engine::Vector2 px) const {
    const engine::Screen& s = engine().screen();
    const float unit = 2.0f * orthographicSize / static_cast<float>(s.height());
    const engine::Vector3 c = transform().position();
    return {c.x + (px.x - s.width() * 0.5f) * unit, c.y + (px.y - s.height() * 0.5f) * unit, c.z};
}

engine::Vector2 UiCamera::worldToScreen(engine::Vector3 w) const {
    const engine::Screen& s = engine().screen();
    const float unit = 2.0f * orthographicSize / static_cast<float>(s.height());
    const engine::Vector3 c = transform().position();
    return {(w.x - c.x) / unit + s.width() * 0.5f, (w.y - c.y) / unit + s.height() * 0.5f};
}

engine::SceneObject* UiCamera::raycast(engine::Vector2 px) const {
    HitSearch search{screenToWorld(px)};
    search.visit(treeRoot(), nullptr);
    return search.best;
}

// All active handlers on one object that listen for this kind get the event; only when there are
// none is the parent asked. The Ref shows whether the object outlived its handlers before its
// parent is read.
bool UiCamera::notify(engine::SceneObject* target, PointerEvent e) {
    e.camera = this;
    const auto bit = eventBit(e.kind);
    for (engine::Transform* t = target ? &target->transform() : nullptr; t; t = t->parent()) {
        engine::Ref<engine::SceneObject> level = t->sceneObject();
        bool handled = false;
        level->forEachComponent([&](engine::Component& c) {
            auto* h = dynamic_cast<PointerHandler*>(&c);
            if (!h || !c.isActiveAndEnabled() || !(h->handledEvents() & bit)) return;
            handled = true;
            h->onPointerEvent(e);
        });
        if (handled) return true;
        if (!level) return false;  // a handler destroyed it
    }
    return false;
}

PointerEvent UiCamera::event(PointerEventKind kind, const TouchState* t) const {
    PointerEvent e;
    e.kind = kind;
    if (t) {
        e.position = t->position;
        e.touchId = t->id;
    }
    return e;
}

TouchState* UiCamera::findTouch(int id) {
    for (TouchState& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

// Finds the pointer's state or adds one. Entries stay after release, and at kMaxTouches the front
// one makes room. Adding or erasing can move the vector's elements, so use a returned reference
// only until the next call.
TouchState& UiCamera::touch(int id) {
    for (TouchState& t : touches_)
        if (t.id == id) return t;
    if (touches_.size() == kMaxTouches) touches_.erase(touches_.begin());
    TouchState& t = touches_.emplace_back();
    t.id = id;
    return t;
}

void UiCamera::pointerDown(TouchState& t, engine::Vector2 p) {
    t.down = true;
    t.dragStarted = false;
    t.position = t.pressPosition = t.lastPosition = p;
    t.current = t.last = raycast(p);
    t.pressed = t.current;
    t.dragged = {};
    selected_ = t.pressed;
    PointerEvent e = event(PointerEventKind::Press, &t);
    e.state = true;
    notify(t.pressed.get(), e);
}

void UiCamera::pointerMove(TouchState& t, engine::Vector2 p) {
    if (p == t.position && t.dragStarted) return;
    t.position = p;
    t.last = t.current;
    t.current = raycast(p);
    if (!t.dragStarted) {
        // The distance must exceed the threshold: with 4, a move by (0, 4) is no drag yet, while
        // (3, 4) measures 5 and starts one. A press that hit nothing doesn't drag.
        if (!t.pressed || (p - t.pressPosition).magnitude() <= dragThreshold) return;
        t.dragStarted = true;
        t.dragged = t.pressed;
        notify(t.dragged.get(), event(PointerEventKind::DragStart, &t));
    }
    const engine::Vector2 delta = p - t.lastPosition;
    if (delta.x == 0 && delta.y == 0) return;
    PointerEvent e = event(PointerEventKind::Drag, &t);
    e.delta = delta;
    e.worldDelta = screenToWorld(p) - screenToWorld(t.lastPosition);
    t.lastPosition = p;
    notify(t.dragged.get(), e);
}

void UiCamera::pointerUp(TouchState& t, engine::Vector2 p) {
    // Takes in the motion up to the release first, so a jump past the threshold since the last
    // frame ends as a drag, not a click.
    pointerMove(t, p);
    engine::SceneObject* under = raycast(p);
    if (t.dragStarted) {
        notify(t.dragged.get(), event(PointerEventKind::DragEnd, &t));
        if (under && under != t.dragged.get()) {
            PointerEvent drop = event(PointerEventKind::Drop, &t);
            drop.other = t.dragged.get();
            notify(under, drop);
        }
    }
    PointerEvent release = event(PointerEventKind::Press, &t);
    release.state = false;
    notify(t.pressed.get(), release);
    // Casts again, since release handlers may have changed the tree; a pressed object they
    // destroyed reads as empty and gets no click.
    if (!t.dragStarted && t.pressed && raycast(p) == t.pressed.get())
        notify(t.pressed.get(), event(PointerEventKind::Click, &t));
    t.down = false;
    t.pressed = t.dragged = {};
}

// Nothing is sent while the same object stays under the mouse. On a change the old object is told
// first, while hovered_ still names it, then the new one with state true.
void UiCamera::hover(engine::Vector2 p) {
    engine::SceneObject* now = raycast(p);
    if (now == hovered_.get()) return;
    PointerEvent e = event(PointerEventKind::Hover, nullptr);
    e.position = p;
    e.touchId = kMouseId;
    if (engine::SceneObject* old = hovered_.get()) notify(old, e);
    hovered_ = now;
    e.state = true;
    if (now) notify(now, e);
}

void UiCamera::keys() {
    engine::Input& in = engine().input();
    engine::SceneObject* target = selected_.get();
    if (!target) return;
    if (in.getKeyDown(engine::KeyCode::Return))
        notify(target, event(PointerEventKind::Submit, nullptr));
    for (engine::KeyCode k :
         {engine::KeyCode::Escape, engine::KeyCode::Tab, engine::KeyCode::ArrowUp,
          engine::KeyCode::ArrowDown, engine::KeyCode::ArrowLeft, engine::KeyCode::ArrowRight,
          engine::KeyCode::Backspace, engine::KeyCode::Delete}) {
        if (!in.getKeyDown(k) || !selected_) continue;
        PointerEvent e = event(PointerEventKind::Key, nullptr);
        e.key = k;
        notify(selected_.get(), e);
    }
}

void UiCamera::processInput() {
    engine::Input& in = engine().input();
    if (useTouch) {
        for (int i = 0; i < in.touchCount(); ++i) {
            const engine::Touch& touchNow = in.getTouch(i);
            TouchState& t = touch(touchNow.fingerId);
            currentTouch_ = &t;
            switch (touchNow.phase) {
                case engine::TouchPhase::Began:
                    pointerDown(t, touchNow.position);
                    break;
                case engine::TouchPhase::Moved:
                case engine::TouchPhase::Stationary:
                    if (t.down) pointerMove(t, touchNow.position);
                    break;
                case engine::TouchPhase::Ended:
                case engine::TouchPhase::Canceled:
                    if (t.down) pointerUp(t, touchNow.position);
                    break;
            }
        }
    }
    if (useMouse) {
        const engine::Vector2 m = in.mousePosition();
        TouchState& t = touch(kMouseId);
        currentTouch_ = &t;
        if (in.getMouseButtonDown(0))
            pointerDown(t, m);
        else if (t.down && in.getMouseButton(0))
            pointerMove(t, m);
        // Not part of the chain above, so a press and release within one frame go through both
        // pointerDown and pointerUp.
        if (t.down && in.getMouseButtonUp(0)) pointerUp(t, m);
        if (!t.down && (m.x != lastMouse_.x || m.y != lastMouse_.y)) hover(m);
        if (in.mouseScrollDelta().y != 0 && hovered_) {
            PointerEvent e = event(PointerEventKind::Scroll, &t);
            e.delta = in.mouseScrollDelta();
            notify(hovered_.get(), e);
        }
        lastMouse_ = m;
    }
    currentTouch_ = nullptr;
    keys();
}

void UiCamera::rebuildDrawList() {
    builder_.build(treeRoot(), drawList_);
}

// Looks only at direct children of the root object, where createUiRoot puts the camera, and
// returns the first one found.
UiCamera* UiCamera::find(engine::Engine& e) {
    engine::SceneObject* root = e.findObject("UI Root");
    if (!root) return nullptr;
    const engine::Transform& t = root->transform();
    for (std::size_t i = 0; i < t.childCount(); ++i)
        if (UiCamera* c = t.child(i)->sceneObject().getComponent<UiCamera>()) return c;
    return nullptr;
}

void UiCamera::awake() {
    inputCallback_ =
        engine().addFrameCallback(engine::FramePhase::Input, [this] { processInput(); });
}

// The callback holds this, so it must be removed before the camera goes; 0 means none is
// registered, which makes a second call do nothing.
void UiCamera::onDestroy() {
    if (inputCallback_) engine().removeFrameCallback(inputCallback_);
    inputCallback_ = 0;
}

engine::SceneObject& createUiRoot(engine::Engine& e) {
    engine::SceneObject& root = e.createObject("UI Root");
    root.addComponent<Root>();
    engine::SceneObject& camera = e.createObject("Camera");
    camera.transform().setParent(&root.transform(), false);
    camera.addComponent<UiCamera>();
    return root;
}

}  // namespace gui
