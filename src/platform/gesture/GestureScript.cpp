// The gesture record (by value), the swipe directions and Gestures.On / Gestures.Off.
#include "platform/gesture/GestureScript.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/gesture/Gesture.h"
#include "platform/gesture/Recognizer.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Reference.h"
#include "platform/script/Registry.h"

namespace gesture {

namespace {

// Script subscriptions: each handle owns a token that stands for it in the recogniser.
struct ScriptSubscriptions {
    // What Off needs to find the subscription again: the recogniser keeps one list per event and
    // matches entries by owner address.
    struct Entry {
        Event event;
        // The char's value is unused; its heap address is the owner identity. It stays unique
        // while the entry lives and does not move when the map rehashes.
        std::unique_ptr<char> token;
    };
    std::unordered_map<int, Entry> entries;
    // Handles start at 1 and the counter is not turned back by Off, so an ended handle is not
    // given to a later subscription.
    int next = 1;
};

// Turns a script state without an engine into an exception, so the callers can use the reference
// unchecked.
engine::Engine& engineOf(lua_State* L) {
    engine::Engine* e = script::engineOf(L);
    if (!e) throw std::runtime_error("Gestures: the script state has no engine");
    return *e;
}

// Checks the name and the function before touching any state, so a rejected call leaves no entry
// behind. The handle returned is the key that Off expects.
int on(lua_State* L, const std::string& name, script::FunctionRef fn) {
    const Event event = eventNamed(name);
    if (event == Event::Count) throw std::invalid_argument("Gestures.On: no event named " + name);
    if (!fn.valid()) throw std::invalid_argument("Gestures.On needs a function");
    engine::Engine& e = engineOf(L);
    auto* subs = e.service<ScriptSubscriptions>();
    // The table is created as an engine service by the first subscription; until then Off finds
    // none and returns false.
    if (!subs) subs = &e.services().emplace<ScriptSubscriptions>();
    const int id = subs->next++;
    auto& entry = subs->entries[id] = {event, std::make_unique<char>()};
    // The handler captures its own copy of the function reference, so it does not depend on the
    // map entry. Called from within a handler of the same event, the new subscription first runs
    // at the next raise.
    Recognizer::of(e).subscribe(event, entry.token.get(),
                                [fn](const Gesture& g) { fn.tryInvoke(g); });
    return id;
}

// Returns false for an unknown handle or one already ended, so calling it twice is harmless.
bool off(lua_State* L, int id) {
    engine::Engine& e = engineOf(L);
    auto* subs = e.service<ScriptSubscriptions>();
    if (!subs) return false;
    auto it = subs->entries.find(id);
    if (it == subs->entries.end()) return false;
    // Unsubscribe before erasing: the erase frees the token and invalidates `it`, and the freed
    // address could then be handed to another subscription's token while the old one was still
    // listed.
    Recognizer::of(e).unsubscribe(it->second.event, it->second.token.get());
    subs->entries.erase(it);
    return true;
}

// Counts every live subscription to the event, including those made directly on the recogniser and
// not through On. An unknown name throws instead of counting as 0.
int count(lua_State* L, const std::string& name) {
    const Event event = eventNamed(name);
    if (event == Event::Count)
        throw std::invalid_argument("Gestures.Count: no event named " + name);
    return Recognizer::of(engineOf(L)).subscriptionCount(event);
}

// Areas add up until ClearReserved. They are looked at when a touch, a two-finger touch or a wheel
// step is picked, so a new area does not change `isOverGui` for a touch already under way.
void reserve(lua_State* L, engine::Rect area) {
    Recognizer::of(engineOf(L)).reservedAreas.push_back(area);
}

// Empties the recogniser's one shared list, whoever added the areas.
void clearReserved(lua_State* L) {
    Recognizer::of(engineOf(L)).reservedAreas.clear();
}

// Copies the name into a string of its own for the script.
std::string nameOf(const Gesture& g) {
    return std::string(eventName(g.event));
}
// Hands over the raw enum value, which scripts compare with the Gesture.SwipeDirection numbers
// registered below.
int swipeOf(const Gesture& g) {
    return int(g.swipe);
}
// This accessor and the two after it unwrap a Ref into a plain pointer, null when there is no
// object.
render::Camera* cameraOf(const Gesture& g) {
    return g.camera.get();
}
engine::SceneObject* pickedOf(const Gesture& g) {
    return g.pickedObject.get();
}
engine::SceneObject* otherOf(const Gesture& g) {
    return g.otherReceiver.get();
}
// Serves the InRect form without the second argument, which takes the rectangle in pixels.
bool inRectPixels(const Gesture& g, engine::Rect r) {
    return g.inRect(r, false);
}

// Plain fields are bound directly; the event, the direction and the object references go through
// the small accessors above. As a value type the record is copied, so a script may keep it after
// its handler returns.
void registerGesture(script::Registry& r) {
    r.cls<Gesture>("Gesture", "One gesture event's record, copied for the script")
        .valueType()
        .readOnly<&nameOf>("eventName", "The event's name (\"Swipe\", \"PinchIn\", ...)")
        .readOnly<&Gesture::fingerIndex>("fingerIndex", "The finger's id; -1 for the mouse")
        .readOnly<&Gesture::touchCount>("touchCount", "Touches on the screen")
        .readOnly<&Gesture::startPosition>("startPosition", "Where the touch began (pixels)")
        .readOnly<&Gesture::position>("position", "Where it is now; two fingers: their midpoint")
        .readOnly<&Gesture::deltaPosition>("deltaPosition", "Motion since the previous frame")
        .readOnly<&Gesture::actionTime>("actionTime", "Seconds since the touch began")
        .readOnly<&Gesture::deltaTime>("deltaTime", "Seconds since the gesture's previous frame")
        .readOnly<&swipeOf>("swipe", "The swipe direction (Gesture.SwipeDirection)")
        .readOnly<&Gesture::swipeLength>("swipeLength", "Pixels from the start position")
        .readOnly<&Gesture::swipeVector>("swipeVector", "position - startPosition")
        .readOnly<&Gesture::deltaPinch>("deltaPinch", "Change of the fingers' distance (pixels)")
        .readOnly<&Gesture::twistAngle>("twistAngle", "Degrees turned, counter-clockwise")
        .readOnly<&Gesture::twoFingerDistance>("twoFingerDistance", "Pixels between two fingers")
        .readOnly<&pickedOf>("pickedObject", "The collider's object under the finger, or nil")
        .readOnly<&otherOf>("otherReceiver", "The UI object under the finger, or nil")
        .readOnly<&Gesture::isOverGui>("isOverGui", "Over the UI or a reserved screen area")
        .readOnly<&cameraOf>("camera", "The camera used for picking, or nil")
        .function<&Gesture::touchToWorldPoint>(
            "TouchToWorldPoint", "g:TouchToWorldPoint(depth): the finger's point in the world")
        .function<&Gesture::swipeAngle>("SwipeAngle",
                                        "g:SwipeAngle(): the swipe or drag angle in degrees")
        .function<&Gesture::inRect, &inRectPixels>(
            "InRect", "g:InRect(rect[, normalized]): the position lies in the rectangle")
        .function<&Gesture::normalizedPosition>("NormalizedPosition",
                                                "g:NormalizedPosition(): position / screen size")
        .end();
    // These numbers must match the order of the SwipeDirection enum, because swipeOf passes the
    // value through unchanged: UpRight is 6 in both places.
    r.enumeration("Gesture.SwipeDirection",
                  {{"None", 0},
                   {"Left", 1},
                   {"Right", 2},
                   {"Up", 3},
                   {"Down", 4},
                   {"UpLeft", 5},
                   {"UpRight", 6},
                   {"DownLeft", 7},
                   {"DownRight", 8}},
                  "The eight swipe directions, and None");
}

}  // namespace

void registerScriptClasses(script::Registry& r) {
    registerGesture(r);
    r.library("Gestures", "Subscriptions to the touch-gesture events")
        .function<&on>("On", "Gestures.On(event, f): f(gesture) on each event; returns a handle")
        .function<&off>("Off", "Gestures.Off(handle): ends that subscription")
        .function<&count>("Count", "Gestures.Count(event): subscriptions to the event")
        .function<&reserve>("Reserve", "Gestures.Reserve(rect): touches there count as over the UI")
        .function<&clearReserved>("ClearReserved", "Gestures.ClearReserved(): no reserved areas")
        .end();
}

}  // namespace gesture
