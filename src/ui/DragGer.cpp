// DragGer: the swipe subscriptions, the ground projection and the drop report.
#include "ui/DragGer.h"

#include <exception>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/gesture/Recognizer.h"
#include "platform/gui/UiCamera.h"
#include "platform/render/Camera.h"
#include "platform/script/State.h"
#include "util/Util2.h"

namespace ui {

using gesture::Event;

// Subscribes the swipe handlers while the component is enabled, with this as the key for removing
// them. OnSwipeStart saves the object's position, OnSwipe projects the finger onto the ground and
// moves the object there, and OnSwipeEnd puts it back, disables the component and reports the drop
// to the scripts.
void DragGer::onEnable() {
    gesture::Recognizer& r = gesture::Recognizer::of(engine());
    r.subscribe(Event::SwipeStart, this, [this](const gesture::Gesture& g) { OnSwipeStart(g); });
    r.subscribe(Event::Swipe, this, [this](const gesture::Gesture& g) { OnSwipe(g); });
    r.subscribe(Event::SwipeEnd, this, [this](const gesture::Gesture& g) { OnSwipeEnd(g); });
}

// The handlers capture a raw this, so both onDisable and onDestroy come here to remove them.
void DragGer::unsubscribe() {
    gesture::Recognizer& r = gesture::Recognizer::of(engine());
    for (Event e : {Event::SwipeStart, Event::Swipe, Event::SwipeEnd}) r.unsubscribe(e, this);
}

void DragGer::onDisable() {
    unsubscribe();
}

void DragGer::onDestroy() {
    unsubscribe();
}

void DragGer::OnSwipeStart(const gesture::Gesture&) {
    mOldPosition = transform().position();
}

void DragGer::OnSwipe(const gesture::Gesture& g) {
    render::Camera* cam = gesture::Recognizer::of(engine()).pickCamera();
    if (!cam) return;
    // A finger at (400, 300) gives the screen point (400, 230, 15).
    const engine::Vector3 s(g.position.x, g.position.y - 70.0f, 15.0f);
    const engine::Vector3 w = cam->screenToWorldPoint(s);
    // Direction of the line through w and the camera. With the camera at (0, 18.1, 0) and w at (0,
    // 9.1, 12) it is (0, 9, -12), and the line meets y = 0.1 at (0, 0.1, 24).
    const engine::Vector3 towardCamera = cam->transform().position() - w;
    try {
        transform().setPosition(util::Util2::CalPlaneLineIntersectPoint(
            engine::Vector3::up(), engine::Vector3(0.0f, 0.1f, 0.0f), towardCamera, w));
    } catch (const std::exception&) {
        // A line along the ground never meets it: the object stays where it is.
    }
}

void DragGer::OnSwipeEnd(const gesture::Gesture& g) {
    // Done before the lookups below, so the object returns even when the drop cannot be reported.
    transform().setPosition(mOldPosition);
    setEnabled(false);
    engine::Log& log = engine().log();
    engine::SceneObject* root = engine().findObject("UI Root");
    if (!root) return log.warning("DragGer: no \"UI Root\" in the scene; the drop is not reported");
    engine::SceneObject* camObj = root->find("Camera");
    gui::UiCamera* cam = camObj ? camObj->getComponent<gui::UiCamera>() : nullptr;
    if (!cam) return log.warning("DragGer: \"UI Root\" has no camera; the drop is not reported");
    engine::SceneObject* container = root->find("Wnd_Team(Clone)/DragRoot/Container");
    if (!container)
        return log.warning(
            "DragGer: no \"Wnd_Team(Clone)/DragRoot/Container\"; the drop is not reported");
    // Uses the finger's own position, without the 70 pixels that OnSwipe subtracts.
    const engine::Vector3 local =
        container->transform().inverseTransformPoint(cam->screenToWorld(g.position));
    script::State* lua = engine().service<script::State>();
    if (!lua) return;
    script::FunctionRef dropEnd = lua->getFunction("Game.DropEnd");
    if (!dropEnd) return;
    dropEnd.tryInvoke(local.x, local.y, sceneObject().instanceId());
    // The function is looked up anew for each drop, so this reference is not kept.
    dropEnd.release();
}

}  // namespace ui
