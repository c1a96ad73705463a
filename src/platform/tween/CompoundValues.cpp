// The compound halves of reading and writing tweened values (engine maths types, insets),
// and curve eases.
#include <cstring>
#include <memory>

#include "platform/engine/AnimationCurve.h"
#include "platform/tween/TweenRecord.h"

namespace tween {
namespace {

// Blends the record's start and end at `f` and hands the result on. The end points are copied out
// bytewise, so the record can keep any kind in the same storage. Without a setter `ctx` is the
// address of the T itself; with one it is the context passed back to it. The setter is stored with
// its type erased, so `r.kind` must name the T it was made for, or the cast calls it through the
// wrong type.
template <class T>
void write(const TweenRecordBase& r, double f) {
    T a, b;
    std::memcpy(&a, r.start, sizeof(T));
    std::memcpy(&b, r.end, sizeof(T));
    const T v = ValueTraits<T>::at(a, b, f);
    if (r.set == nullptr)
        *static_cast<T*>(r.ctx) = v;
    else
        reinterpret_cast<Setter<T>>(r.set)(r.ctx, v);
}

// Captures the present value as the tween's start, through the getter or straight from `ctx`; the
// end is left alone. A new kind larger than the start storage fails to compile here.
template <class T>
void read(TweenRecordBase& r) {
    static_assert(sizeof(T) <= sizeof(r.start));
    T v = r.get == nullptr ? *static_cast<T*>(r.ctx) : reinterpret_cast<Getter<T>>(r.get)(r.ctx);
    std::memcpy(r.start, &v, sizeof(T));
}

}  // namespace

// Picks the T for the templates above. A kind not listed falls to the default and writes nothing;
// a new compound kind needs a case here and in readCompoundValue.
void renderCompoundValue(const TweenRecordBase& r, double f) {
    switch (r.kind) {
        case ValueKind::Vector2:
            write<engine::Vector2>(r, f);
            break;
        case ValueKind::Vector3:
            write<engine::Vector3>(r, f);
            break;
        case ValueKind::Vector4:
            write<engine::Vector4>(r, f);
            break;
        case ValueKind::Quaternion:
            write<engine::Quaternion>(r, f);
            break;
        case ValueKind::Color:
            write<engine::Color>(r, f);
            break;
        case ValueKind::Rect:
            write<engine::Rect>(r, f);
            break;
        case ValueKind::RectOffset:
            write<RectOffset>(r, f);
            break;
        default:
            break;
    }
}

void readCompoundValue(TweenRecordBase& r) {
    switch (r.kind) {
        case ValueKind::Vector2:
            read<engine::Vector2>(r);
            break;
        case ValueKind::Vector3:
            read<engine::Vector3>(r);
            break;
        case ValueKind::Vector4:
            read<engine::Vector4>(r);
            break;
        case ValueKind::Quaternion:
            read<engine::Quaternion>(r);
            break;
        case ValueKind::Color:
            read<engine::Color>(r);
            break;
        case ValueKind::Rect:
            read<engine::Rect>(r);
            break;
        case ValueKind::RectOffset:
            read<RectOffset>(r);
            break;
        default:
            break;
    }
}

float evaluateCurve(const engine::AnimationCurve& curve, float t) {
    return curve.evaluate(t);
}

// Takes its own copy of the curve, so the caller may change or drop theirs afterwards without
// affecting the tween.
Tween& Tween::setEase(const engine::AnimationCurve& curve) {
    return setEase(std::make_shared<const engine::AnimationCurve>(curve));
}

}  // namespace tween
