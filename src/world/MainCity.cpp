// MainCity: the gesture subscriptions, the event forwarding and the camera services.
#include "world/MainCity.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/gesture/Recognizer.h"
#include "platform/render/Camera.h"

namespace world {

using gesture::Event;

namespace {

// The fourteen events with their handlers, in the order the city subscribes them.
struct Binding {
    Event event;
    void (MainCity::*handler)(const gesture::Gesture&);
};
// Both onEnable and dropAll walk this table, so a row added here is subscribed and removed without
// further changes. The name a script receives comes from the handler, not from the table.
const Binding kBindings[] = {
    {Event::TouchStart2Fingers, &MainCity::On_TouchStart2Fingers},
    {Event::Twist, &MainCity::On_Twist},
    {Event::TwistEnd, &MainCity::On_TwistEnd},
    {Event::PinchIn, &MainCity::On_PinchIn},
    {Event::PinchOut, &MainCity::On_PinchOut},
    {Event::Cancel2Fingers, &MainCity::On_Cancel2Fingers},
    {Event::Swipe, &MainCity::On_Swipe},
    {Event::SwipeStart, &MainCity::On_SwipeStart},
    {Event::SwipeEnd, &MainCity::On_SwipeEnd},
    {Event::Drag, &MainCity::On_Drag},
    {Event::DragStart, &MainCity::On_DragStart},
    {Event::DragEnd, &MainCity::On_DragEnd},
    {Event::TouchStart, &MainCity::On_TouchStart},
    {Event::TouchUp, &MainCity::On_TouchUp},
};

}  // namespace

// The callback captures this, so its subscription must not outlive the component; this is also the
// owner key that drop uses. A second add for the same event makes the script function run twice
// per gesture.
void MainCity::add(Event event, Handler handler) {
    gesture::Recognizer::of(engine()).subscribe(
        event, this, [this, handler](const gesture::Gesture& g) { (this->*handler)(g); });
}

void MainCity::drop(Event event) {
    gesture::Recognizer::of(engine()).unsubscribe(event, this);
}

void MainCity::dropAll() {
    for (const Binding& b : kBindings) drop(b.event);
}

// Swipe and drag are already on after this, so a script that wants a pause calls StopSwipe first
// and StartSwipe afterwards, which brings the count back to one.
void MainCity::onEnable() {
    for (const Binding& b : kBindings) add(b.event, b.handler);
}

// Disable and destroy both remove one subscription of each event; after a disable the second
// removal finds nothing and does nothing.
void MainCity::onDisable() {
    dropAll();
}

void MainCity::onDestroy() {
    dropAll();
}

void MainCity::StartSwipe() {
    add(Event::SwipeStart, &MainCity::On_SwipeStart);
    add(Event::Swipe, &MainCity::On_Swipe);
    add(Event::SwipeEnd, &MainCity::On_SwipeEnd);
}

void MainCity::StopSwipe() {
    drop(Event::SwipeStart);
    drop(Event::Swipe);
    drop(Event::SwipeEnd);
}

void MainCity::StartDrag() {
    add(Event::DragStart, &MainCity::On_DragStart);
    add(Event::Drag, &MainCity::On_Drag);
    add(Event::DragEnd, &MainCity::On_DragEnd);
}

void MainCity::StopDrag() {
    drop(Event::DragStart);
    drop(Event::Drag);
    drop(Event::DragEnd);
}

void MainCity::SetRotate() {
    render::Camera* cam = render::Camera::main(engine());
    if (!cam) return;
    engine::Transform& t = cam->transform();
    const float y = t.position().y;
    // The slope is 15 degrees over 7 units of height: at y = 6.5 the target is 30 + 3.5 * 15 / 7 =
    // 37.5. The line gives 30 at 3 and 45 at 10, so the limits below join it without a jump.
    float target = 30.0f + (y - 3.0f) * 15.0f / 7.0f;
    if (y > 10.0f)
        target = 45.0f;
    else if (y < 3.0f)
        target = 30.0f;
    // Only the difference is applied, about the camera's own x axis: from a pitch of 40 to a
    // target of 37.5 it turns by -2.5.
    t.rotate(engine::Vector3(target - t.eulerAngles().x, 0.0f, 0.0f), engine::Space::Self);
}

// Zero is also a valid position, so a caller cannot tell a missing camera from one at the origin.
engine::Vector3 MainCity::GetCameraPosition() {
    render::Camera* cam = render::Camera::main(engine());
    return cam ? cam->transform().position() : engine::Vector3::zero();
}

// Events that arrive before a script function is set are dropped, not kept for later.
void MainCity::forward(const char* name, const gesture::Gesture& g) {
    if (!Lua_TouchkitEvent.valid()) return;
    Lua_TouchkitEvent.tryInvoke(name, g);
}

}  // namespace world
