// Component types with fields of every kind, for the field-table tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Component.h"
#include "platform/engine/FieldRegistry.h"
#include "platform/engine/Transform.h"

namespace engine::test {

enum class WalkMode { Once, Loop, PingPong };

class Mover : public Component {
public:
    float speed = 1.5f;
    int laps = 0;
    bool loop = false;
    double total = 0;
    std::string label = "m";
    Vector3 target;
    Quaternion facing;
    Color tint = Color::white();
    Rect area;
    AnimationCurve ease = AnimationCurve::linear(0, 0, 1, 1);
    WalkMode mode = WalkMode::Once;
    Ref<Transform> follow;
    std::vector<int> heights;
    std::vector<Vector3> points;

    float alpha() const { return alpha_; }
    void setAlpha(float a) { alpha_ = std::clamp(a, 0.0f, 1.0f); }

private:
    float alpha_ = 1;
};

class FastMover : public Mover {
public:
    float boost = 2;
};

class Unregistered : public FastMover {};

// Defines "Mover" and "FastMover" (which inherits it); Unregistered has no table.
void defineMover(FieldRegistry& r);

struct FieldFixture : ::testing::Test {
    FieldFixture() { defineMover(fields); }
    FieldRegistry fields;
};

}  // namespace engine::test
