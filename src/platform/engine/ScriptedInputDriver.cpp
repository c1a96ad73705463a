// Scheduling helpers of the scripted input driver.
#include "platform/engine/ScriptedInputDriver.h"

#include <algorithm>

namespace engine {

// Runs the events scheduled for `frame` in the order at() stored them. Entries with a smaller
// frame number are erased unrun: with events at 3 and 5, a first feed of 5 drops those of 3.
// Frames after `frame` stay in the map.
void ScriptedInputDriver::feed(Input& input, std::int64_t frame) {
    // Drop what is overdue, then run (and drop) this frame's events. Events may schedule
    // further events, so take the list out before running it.
    events_.erase(events_.begin(), events_.lower_bound(frame));
    auto it = events_.find(frame);
    if (it == events_.end()) return;
    // Running from a local list keeps the loop valid when an event calls at() for this same frame.
    // That call makes a new entry in the map, which the next feed with a later frame drops.
    std::vector<Event> now = std::move(it->second);
    events_.erase(it);
    for (auto& e : now) e(input);
}

// Every other scheduling helper ends up here. Returning the driver lets calls be chained.
ScriptedInputDriver& ScriptedInputDriver::at(std::int64_t frame, Event event) {
    events_[frame].push_back(std::move(event));
    return *this;
}

ScriptedInputDriver& ScriptedInputDriver::keyDown(std::int64_t frame, KeyCode key) {
    // The key is captured by value because the event runs in a later feed(), after this call has
    // returned.
    return at(frame, [key](Input& in) { in.pressKey(key); });
}

ScriptedInputDriver& ScriptedInputDriver::keyUp(std::int64_t frame, KeyCode key) {
    return at(frame, [key](Input& in) { in.releaseKey(key); });
}

ScriptedInputDriver& ScriptedInputDriver::keyPress(std::int64_t frame, KeyCode key) {
    return keyDown(frame, key).keyUp(frame + 1, key);
}

ScriptedInputDriver& ScriptedInputDriver::mouseMove(std::int64_t frame, Vector2 p) {
    return at(frame, [p](Input& in) { in.setMousePosition(p); });
}

ScriptedInputDriver& ScriptedInputDriver::mouseDown(std::int64_t frame, Vector2 p, int button) {
    return at(frame, [p, button](Input& in) {
        // The pointer is moved first, so the press is made with the position already at `p`.
        in.setMousePosition(p);
        in.pressMouseButton(button);
    });
}

ScriptedInputDriver& ScriptedInputDriver::mouseUp(std::int64_t frame, Vector2 p, int button) {
    return at(frame, [p, button](Input& in) {
        in.setMousePosition(p);
        in.releaseMouseButton(button);
    });
}

ScriptedInputDriver& ScriptedInputDriver::click(std::int64_t frame, Vector2 p, int button) {
    // A click at frame 10 presses in frame 10 and releases in frame 11.
    return mouseDown(frame, p, button).mouseUp(frame + 1, p, button);
}

ScriptedInputDriver& ScriptedInputDriver::scroll(std::int64_t frame, Vector2 delta) {
    return at(frame, [delta](Input& in) { in.addScroll(delta); });
}

ScriptedInputDriver& ScriptedInputDriver::touchBegin(std::int64_t frame, int id, Vector2 p) {
    return at(frame, [id, p](Input& in) { in.touchBegin(id, p); });
}

ScriptedInputDriver& ScriptedInputDriver::touchMove(std::int64_t frame, int id, Vector2 p) {
    return at(frame, [id, p](Input& in) { in.touchMove(id, p); });
}

ScriptedInputDriver& ScriptedInputDriver::touchEnd(std::int64_t frame, int id, Vector2 p) {
    return at(frame, [id, p](Input& in) { in.touchEnd(id, p); });
}

ScriptedInputDriver& ScriptedInputDriver::touchCancel(std::int64_t frame, int id) {
    return at(frame, [id](Input& in) { in.touchCancel(id); });
}

ScriptedInputDriver& ScriptedInputDriver::tap(std::int64_t frame, int id, Vector2 p) {
    return touchBegin(frame, id, p).touchEnd(frame + 1, id, p);
}

std::int64_t ScriptedInputDriver::drag(std::int64_t frame, int id, Vector2 from, Vector2 to,
                                       int steps) {
    // A negative count becomes 0; the loop is then skipped, so nothing is divided by zero, and the
    // touch ends at frame + 1.
    steps = std::max(steps, 0);
    touchBegin(frame, id, from);
    // From frame 10 with 4 steps, the moves fall on frames 11 to 14 at 1/4, 1/2, 3/4 and all of
    // the way, and the end on 15.
    for (int i = 1; i <= steps; ++i)
        touchMove(frame + i, id, Vector2::lerpUnclamped(from, to, float(i) / float(steps)));
    touchEnd(frame + steps + 1, id, to);
    return frame + steps + 1;
}

ScriptedInputDriver& ScriptedInputDriver::acceleration(std::int64_t frame, Vector3 value) {
    return at(frame, [value](Input& in) { in.setAcceleration(value); });
}

}  // namespace engine
