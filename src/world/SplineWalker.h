// Walks its object along a spline: once, looping or back and forth, optionally facing ahead.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "world/BezierSpline.h"

namespace world {

enum class SplineWalkerMode { Once = 0, Loop = 1, PingPong = 2 };

class SplineWalker : public engine::Component {
public:
    engine::Ref<BezierSpline> spline;
    float duration = 1.0f;  // seconds for one pass
    bool lookForward = false;
    SplineWalkerMode mode = SplineWalkerMode::Once;
    float progress = 0.0f;
    bool goingForward = true;

    void update() override;
    // One step of `dt` seconds (update() uses the frame's delta).
    void step(float dt);

private:
    void advance(float dt);
};

// Lines copies of its items up along a spline when it is created.
class SplineDecorator : public engine::Component {
public:
    engine::Ref<BezierSpline> spline;
    int frequency = 0;
    bool lookForward = false;
    std::vector<engine::Ref<engine::SceneObject>> items;

    void awake() override;
};

}  // namespace world
