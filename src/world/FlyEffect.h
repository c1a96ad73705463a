// Moves its object along a quadratic curve for a set flight time, then hides it.
#pragma once

#include <optional>
#include <span>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "world/Bezier.h"

namespace engine {
class SceneObject;
}

namespace world {

class FlyEffect : public engine::Component {
public:
    std::optional<Bezier> bezier;  // empty until DoStart
    std::optional<engine::AnimationCurve> curve;
    double start = 0.0;  // game time the flight began
    float total = 0.0f;  // flight time in seconds, from the object's settings

    // Begins a flight from `from` to `to` bending towards `top`; `type` has no effect.
    void DoStart(int type, Vector3 from, Vector3 to, Vector3 top, float time);
    void SetCurve(const engine::AnimationCurve& c) { curve = c; }
    void SetCurve(std::span<const float> data);
    // The object's FlyEffect, added when it has none.
    static FlyEffect* Get(engine::SceneObject& object);

    void update() override;
};

}  // namespace world
