// The gesture record's queries and the event names.
#include "platform/gesture/Gesture.h"

#include <array>
#include <cmath>

#include "platform/engine/MathUtil.h"
#include "platform/render/Camera.h"

namespace gesture {

namespace {

// Indexed by the numeric value of Event, so the order must follow the enum: "SwipeStart" is entry
// 11 in both. A new event needs its name at the same place here.
constexpr std::array<std::string_view, static_cast<std::size_t>(Event::Count)> kNames = {
    "TouchStart",        "TouchDown",       "TouchUp",        "SimpleTap", "DoubleTap",
    "LongTapStart",      "LongTap",         "LongTapEnd",     "DragStart", "Drag",
    "DragEnd",           "SwipeStart",      "Swipe",          "SwipeEnd",  "TouchStart2Fingers",
    "TouchDown2Fingers", "TouchUp2Fingers", "Cancel2Fingers", "PinchIn",   "PinchOut",
    "PinchEnd",          "Twist",           "TwistEnd",       "Cancel"};

}  // namespace

// Event::Count and values beyond it give an empty view.
std::string_view eventName(Event e) {
    const auto i = static_cast<std::size_t>(e);
    return i < kNames.size() ? kNames[i] : std::string_view();
}

// Compares exactly, including case.
Event eventNamed(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Event>(i);
    return Event::Count;
}

SwipeDirection directionOf(engine::Vector2 v) {
    // Compares squares to avoid a root: 0.25 is half a pixel squared.
    if (v.sqrMagnitude() < 0.25f) return SwipeDirection::None;
    const float a = std::atan2(v.y, v.x) * engine::math::kRad2Deg;  // -180..180
    static constexpr SwipeDirection kSectors[8] = {
        SwipeDirection::Right,  SwipeDirection::UpRight,  SwipeDirection::Up,
        SwipeDirection::UpLeft, SwipeDirection::Left,     SwipeDirection::DownLeft,
        SwipeDirection::Down,   SwipeDirection::DownRight};
    // The added 22.5 centres each sector on its direction: 45 degrees gives 67.5 / 45, sector 1,
    // UpRight.
    int sector = static_cast<int>(std::floor((a + 22.5f) / 45.0f));
    // Wraps negative sectors: -90 degrees gives -2, which becomes 6, Down. Angles near -180 and
    // 180 both end at 4, Left.
    sector = ((sector % 8) + 8) % 8;
    return kSectors[sector];
}

engine::Vector3 Gesture::touchToWorldPoint(float depth) const {
    const render::Camera* cam = camera.get();
    // With no camera the depth simply becomes z.
    if (!cam) return engine::Vector3(position, depth);
    return cam->screenToWorldPoint(engine::Vector3(position, depth));
}

float Gesture::swipeAngle() const {
    return std::atan2(swipeVector.y, swipeVector.x) * engine::math::kRad2Deg;
}

bool Gesture::inRect(engine::Rect rect, bool normalized) const {
    return rect.contains(normalized ? normalizedPosition() : position);
}

engine::Vector2 Gesture::normalizedPosition() const {
    // Avoids dividing by zero in a record whose screen size was not filled in.
    if (screenSize.x <= 0.0f || screenSize.y <= 0.0f) return {};
    return {position.x / screenSize.x, position.y / screenSize.y};
}

}  // namespace gesture
