// The record handed with every gesture event, and the event kinds.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/engine/Rect.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Camera.h"

namespace gesture {

enum class Event : std::uint8_t {
    TouchStart,
    TouchDown,  // every frame a finger stays down
    TouchUp,
    SimpleTap,
    DoubleTap,
    LongTapStart,
    LongTap,  // every frame of a long tap after its start
    LongTapEnd,
    DragStart,  // a finger that went down on a collider moved past the threshold
    Drag,
    DragEnd,
    SwipeStart,  // a finger that went down on nothing moved past the threshold
    Swipe,
    SwipeEnd,
    TouchStart2Fingers,
    TouchDown2Fingers,
    TouchUp2Fingers,  // both fingers lifted in the same frame
    Cancel2Fingers,   // one of the two fingers lifted (or a touch was cancelled)
    PinchIn,
    PinchOut,
    PinchEnd,
    Twist,
    TwistEnd,
    Cancel,  // a single touch cancelled by the device
    Count
};

// Script-visible names of the events ("Swipe", "PinchIn", ...).
std::string_view eventName(Event e);
// The event of a name, or Event::Count.
Event eventNamed(std::string_view name);

enum class SwipeDirection : std::uint8_t {
    None,
    Left,
    Right,
    Up,
    Down,
    UpLeft,
    UpRight,
    DownLeft,
    DownRight
};

// The direction of a screen vector (origin bottom-left), in eight 45-degree sectors centred on
// the axes and diagonals; None below half a pixel.
SwipeDirection directionOf(engine::Vector2 v);

// Positions are screen pixels (origin bottom-left), times seconds of unscaled game time.
struct Gesture {
    Event event = Event::TouchStart;
    int fingerIndex = 0;  // the finger's id; -1 for the mouse; the first finger's for two
    int touchCount = 0;   // touches on the screen
    engine::Vector2 startPosition;
    engine::Vector2 position;       // two fingers: their midpoint
    engine::Vector2 deltaPosition;  // since the previous frame
    float actionTime = 0.0f;        // since the touch (or the two-finger touch) began
    float deltaTime = 0.0f;         // since this gesture's previous frame
    SwipeDirection swipe = SwipeDirection::None;
    float swipeLength = 0.0f;
    engine::Vector2 swipeVector;  // position - startPosition
    float deltaPinch = 0.0f;      // change of the fingers' distance this frame (pixels, >= 0)
    float twistAngle = 0.0f;      // degrees, counter-clockwise; the whole turn at TwistEnd
    float twoFingerDistance = 0.0f;
    engine::Ref<engine::SceneObject> pickedObject;   // the collider's object under the finger
    engine::Ref<engine::SceneObject> otherReceiver;  // the UI object under the finger
    bool isOverGui = false;                          // over a UI hit box or a reserved screen area
    engine::Ref<render::Camera> camera;              // the camera the picking used
    engine::Vector2 screenSize;

    // The finger's point at `depth` in front of the camera (the position unchanged without one).
    engine::Vector3 touchToWorldPoint(float depth) const;
    // Angle of the swipe vector in degrees, counter-clockwise from the right, -180..180.
    float swipeAngle() const;
    // Whether the position lies in `rect` (screen pixels, or fractions of the screen when
    // `normalized`).
    bool inRect(engine::Rect rect, bool normalized) const;
    engine::Vector2 normalizedPosition() const;
};

}  // namespace gesture
