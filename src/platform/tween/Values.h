// The value types a tween can drive, and how each one is interpolated.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

namespace tween {

enum class ValueKind : uint8_t {
    None,  // sequences and intervals drive no value
    Float,
    Double,
    Int32,
    Int64,
    UInt32,
    UInt64,
    Text,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    Rect,
    RectOffset,
};

// Four integer insets, as layouts use for padding and borders.
struct RectOffset {
    constexpr RectOffset() = default;
    constexpr RectOffset(int32_t l, int32_t r, int32_t t, int32_t b)
        : left(l), right(r), top(t), bottom(b) {}
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    bool operator==(const RectOffset&) const = default;
};

// ValueTraits<T>::at(a, b, f) is the value a fraction f of the way from a to b, where f may
// leave 0..1 (overshooting eases, incremental loops add whole changes).
template <class T>
struct ValueTraits;

template <class T>
concept TweenValue = requires {
    ValueTraits<T>::kKind;
};

namespace detail {

template <class T>
T lerpInteger(T a, T b, double f) {
    const long double from = static_cast<long double>(a);
    const long double v = std::round(from + (static_cast<long double>(b) - from) * f);
    const long double lo = static_cast<long double>(std::numeric_limits<T>::min());
    const long double hi = static_cast<long double>(std::numeric_limits<T>::max());
    return static_cast<T>(std::clamp(v, lo, hi));
}

}  // namespace detail

template <>
struct ValueTraits<float> {
    static constexpr ValueKind kKind = ValueKind::Float;
    static float at(float a, float b, double f) { return a + (b - a) * static_cast<float>(f); }
};

template <>
struct ValueTraits<double> {
    static constexpr ValueKind kKind = ValueKind::Double;
    static double at(double a, double b, double f) { return a + (b - a) * f; }
};

#define TAVRIN_TWEEN_INTEGER(Type, Kind)                                                  \
    template <>                                                                           \
    struct ValueTraits<Type> {                                                            \
        static constexpr ValueKind kKind = ValueKind::Kind;                               \
        static Type at(Type a, Type b, double f) { return detail::lerpInteger(a, b, f); } \
    };
TAVRIN_TWEEN_INTEGER(int32_t, Int32)
TAVRIN_TWEEN_INTEGER(int64_t, Int64)
TAVRIN_TWEEN_INTEGER(uint32_t, UInt32)
TAVRIN_TWEEN_INTEGER(uint64_t, UInt64)
#undef TAVRIN_TWEEN_INTEGER

// Types with their own unclamped interpolation.
template <class T, ValueKind K>
struct UnclampedLerpTraits {
    static constexpr ValueKind kKind = K;
    static T at(T a, T b, double f) { return T::lerpUnclamped(a, b, static_cast<float>(f)); }
};

template <>
struct ValueTraits<engine::Vector2> : UnclampedLerpTraits<engine::Vector2, ValueKind::Vector2> {};

template <>
struct ValueTraits<engine::Vector3> : UnclampedLerpTraits<engine::Vector3, ValueKind::Vector3> {};

template <>
struct ValueTraits<engine::Vector4> : UnclampedLerpTraits<engine::Vector4, ValueKind::Vector4> {};

// Rotations turn along the arc from a to b; past the end (overshoot, incremental loops) they
// keep turning the same way, so each incremental loop adds the whole turn once more.
template <>
struct ValueTraits<engine::Quaternion> {
    static constexpr ValueKind kKind = ValueKind::Quaternion;
    static engine::Quaternion at(engine::Quaternion a, engine::Quaternion b, double f) {
        return engine::Quaternion::slerpUnclamped(a, b, static_cast<float>(f));
    }
};

template <>
struct ValueTraits<engine::Color> : UnclampedLerpTraits<engine::Color, ValueKind::Color> {};

template <>
struct ValueTraits<engine::Rect> {
    static constexpr ValueKind kKind = ValueKind::Rect;
    static engine::Rect at(engine::Rect a, engine::Rect b, double f) {
        const float t = static_cast<float>(f);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.width + (b.width - a.width) * t,
                a.height + (b.height - a.height) * t};
    }
};

template <>
struct ValueTraits<RectOffset> {
    static constexpr ValueKind kKind = ValueKind::RectOffset;
    static RectOffset at(RectOffset a, RectOffset b, double f) {
        return {detail::lerpInteger(a.left, b.left, f), detail::lerpInteger(a.right, b.right, f),
                detail::lerpInteger(a.top, b.top, f), detail::lerpInteger(a.bottom, b.bottom, f)};
    }
};

}  // namespace tween
