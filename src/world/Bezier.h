// A line, quadratic or cubic curve between two end points, optionally reshaped by an animation
// curve; sampled into a cached point array or walked along over time.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Vector3.h"

namespace world {

using engine::Vector3;

class Bezier {
public:
    // The sentinel of an absent control point; scripts may change it.
    static inline Vector3 null_v{-99999.0f, -99999.0f, -99999.0f};
    // Most samples one array may hold (16M points, 192 MiB); more throws std::length_error.
    static constexpr int kMaxSamples = 1 << 24;
    // The one object EvalAll reuses.
    static Bezier instance;

    Vector3 start;
    Vector3 end;
    Vector3 p1 = null_v;
    Vector3 p2 = null_v;
    // Sample count for GetVerTexArr, and the duration in seconds of the timed NextPos().
    float pointCount = 0.0f;
    float passTime = 0.0f;
    std::optional<engine::AnimationCurve> curve;
    std::optional<std::vector<Vector3>> vertexs;

    Bezier() = default;
    Bezier(Vector3 s, Vector3 e, float vertexCount);
    Bezier(Vector3 s, Vector3 e, Vector3 c1, float vertexCount);
    Bezier(Vector3 s, Vector3 e, Vector3 c1, Vector3 c2, float vertexCount);

    void SetCurve(const engine::AnimationCurve& c) { curve = c; }
    // A curve array (see CurveArray).
    void SetCurve(std::span<const float> data);

    // The point at parameter p (mapped by the curve first, when one is set); p is not clamped.
    Vector3 NextPos(float p) const;
    // NextPos() of scripts: the next point of the timed walk after `deltaTime` more seconds, or
    // null_v once the walk is over (at once when pointCount <= 0).
    Vector3 NextPosAfter(double deltaTime);
    // pointCount samples at 0, 1/n, ..., (n-1)/n, computed on the first call and then kept.
    // Throws std::length_error for more than kMaxSamples.
    const std::vector<Vector3>& GetVerTexArr();

    static std::vector<Vector3> EvalAll(Vector3 s, Vector3 e, float count);
    static std::vector<Vector3> EvalAll(Vector3 s, Vector3 e, Vector3 c1, float count);
    static std::vector<Vector3> EvalAll(Vector3 s, Vector3 e, Vector3 c1, Vector3 c2, float count);

    // 1 (line), 2 (quadratic) or 3 (cubic), from which control points equal null_v.
    int degree() const;
    // The polynomial of the curve's degree at t, without the curve mapping.
    Vector3 evaluate(float t) const;

private:
    Vector3 evaluate(int degree, float t) const;
    static std::vector<Vector3> evalShared();
    void resetShared();
};

}  // namespace world
