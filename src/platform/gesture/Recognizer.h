// Turns the engine's touches (or the mouse) into gesture events for counted subscribers.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Ref.h"
#include "platform/gesture/Gesture.h"
#include "platform/gui/UiCamera.h"
#include "platform/render/Camera.h"

namespace engine {
class Engine;
}

namespace gesture {

// One per engine (Recognizer::of), run in the engine's input phase of every frame, before any
// update. What it recognises, for the first two fingers down:
// - one finger: TouchStart, TouchDown each frame, TouchUp; a finger that moves more than
//   moveThreshold pixels from where it went down starts a drag (it went down on a collider) or
//   a swipe (on nothing): Start, then the move event on every frame it moves, End when lifted;
//   one that stays put longTapTime seconds is a long tap; a lift before either is a SimpleTap,
//   or a DoubleTap within doubleTapTime of the previous tap and moveThreshold pixels from it;
// - a second finger ends the first's drag or swipe and starts the two-finger gesture:
//   TouchStart2Fingers, TouchDown2Fingers each frame, pinch once the fingers' distance changed
//   by pinchThreshold pixels (PinchIn / PinchOut on each frame it changes, PinchEnd), twist
//   once they turned by twistThreshold degrees (Twist on each frame they turn, TwistEnd);
//   both lifted together end it with TouchUp2Fingers, one of them with Cancel2Fingers (the
//   other finger is then ignored until it lifts, apart from its TouchUp).
// Without touches, the left mouse button is a finger (index -1) and the scroll wheel pinches.
// Subscriptions are counted: each subscribe adds one call per event, each unsubscribe takes the
// owner's last one away.
class Recognizer {
public:
    using Handler = std::function<void(const Gesture&)>;

    float moveThreshold = 10.0f;  // pixels
    float longTapTime = 1.0f;     // seconds
    float doubleTapTime = 0.3f;   // seconds between the two taps
    float pinchThreshold = 5.0f;  // pixels of distance change
    float twistThreshold = 2.0f;  // degrees
    float scrollPinch = 10.0f;    // pinch pixels per scroll step of the mouse wheel
    bool useMouse = true;
    bool detectGui = true;  // look for UI hit boxes under new touches
    std::uint32_t pickLayers = 0xFFFFFFFFu;
    std::vector<engine::Rect> reservedAreas;  // screen pixels counted as over the UI
    // The cameras used; empty: the main camera, and the UI root's "Camera".
    engine::Ref<render::Camera> camera;
    engine::Ref<gui::UiCamera> uiCamera;

    explicit Recognizer(engine::Engine& engine);
    ~Recognizer();
    Recognizer(const Recognizer&) = delete;
    Recognizer& operator=(const Recognizer&) = delete;

    // The engine's recogniser, made (and hooked into the frame loop) on first use.
    static Recognizer& of(engine::Engine& engine);

    void subscribe(Event event, const void* owner, Handler handler);
    // False when the owner had no subscription to the event.
    bool unsubscribe(Event event, const void* owner);
    void unsubscribeAll(const void* owner);
    int subscriptionCount(Event event, const void* owner) const;
    int subscriptionCount(Event event) const;

    // The camera picking uses now (nullptr when there is none).
    render::Camera* pickCamera() const;
    // Reads this frame's input and raises the events (the frame loop calls it).
    void process();

private:
    struct Finger;
    struct TwoFingers;
    struct Entry {
        const void* owner;
        std::shared_ptr<Handler> fn;
        bool live;
    };
    struct Point {
        int id;
        engine::Vector2 position;
        engine::TouchPhase phase;
    };

    void gatherPoints();
    void oneFinger(const Point& p);
    void beginTwo(const Point& a, const Point& b);
    void twoFingers(const Point& a, const Point& b);
    void endTwo(bool bothLifted);
    void wheel();
    void fillPick(Gesture& g, engine::Vector2 at);
    Gesture base(const Finger& f) const;
    int downCount() const;
    engine::Vector2 screenSize() const;
    void raise(Event event, Gesture& g);
    void compact();

    engine::Engine& engine_;
    int callback_ = 0;
    std::vector<Entry> subscribers_[static_cast<int>(Event::Count)];
    int dispatchDepth_ = 0;
    bool dirty_ = false;
    std::vector<Point> points_;
    std::vector<int> ignored_;  // fingers left over from a two-finger gesture
    std::unique_ptr<Finger> first_;
    std::unique_ptr<TwoFingers> two_;
    double lastTapTime_ = -1e9;
    engine::Vector2 lastTapPosition_;
    bool mouseDown_ = false;
};

}  // namespace gesture
