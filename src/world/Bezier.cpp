#include "world/Bezier.h"

#include <cmath>
#include <limits>

#include "world/CurveArray.h"

namespace world {

Bezier Bezier::instance;

namespace {

// pointCount cut toward zero; NaN and negatives give no samples.
std::size_t sampleCount(float pointCount) {
    if (!(pointCount >= 1.0f)) return 0;
    if (pointCount >= static_cast<float>(std::numeric_limits<int>::max()))
        return static_cast<std::size_t>(std::numeric_limits<int>::max());
    return static_cast<std::size_t>(static_cast<int>(pointCount));
}

}  // namespace

Bezier::Bezier(Vector3 s, Vector3 e, float vertexCount)
    : start(s), end(e), pointCount(vertexCount) {}

Bezier::Bezier(Vector3 s, Vector3 e, Vector3 c1, float vertexCount)
    : start(s), end(e), p1(c1), pointCount(vertexCount) {}

Bezier::Bezier(Vector3 s, Vector3 e, Vector3 c1, Vector3 c2, float vertexCount)
    : start(s), end(e), p1(c1), p2(c2), pointCount(vertexCount) {}

void Bezier::SetCurve(std::span<const float> data) {
    curve = CurveArray::toCurve(data);
}

int Bezier::degree() const {
    if (p1 == null_v) return 1;
    if (p2 == null_v) return 2;
    return 3;
}

Vector3 Bezier::evaluate(float t) const {
    return evaluate(degree(), t);
}

Vector3 Bezier::evaluate(int d, float t) const {
    float u = 1.0f - t;
    switch (d) {
        case 1:
            return u * start + t * end;
        case 2:
            return u * u * start + 2.0f * t * u * p1 + t * t * end;
        default:
            return u * u * u * start + 3.0f * t * u * u * p1 + 3.0f * t * t * u * p2 +
                   t * t * t * end;
    }
}

Vector3 Bezier::NextPos(float p) const {
    if (curve) p = curve->evaluate(p);
    return evaluate(p);
}

Vector3 Bezier::NextPosAfter(double deltaTime) {
    if (passTime >= pointCount) return null_v;
    passTime += static_cast<float>(deltaTime);
    // On the last step the parameter may pass 1 by up to one frame's share; kept unchanged.
    return NextPos(passTime / pointCount);
}

const std::vector<Vector3>& Bezier::GetVerTexArr() {
    if (!vertexs) {
        const std::size_t n = sampleCount(pointCount);
        std::vector<Vector3> points(n);
        const float fn = static_cast<float>(n);
        // The parameter is i / n exactly as NextPos gets it (i * (1 / n) may differ in the last
        // bit); the degree is chosen once for the whole array.
        auto fill = [&](auto&& at) {
            for (std::size_t i = 0; i < n; ++i) points[i] = at(static_cast<float>(i) / fn);
        };
        if (curve) {
            fill([this](float t) { return NextPos(t); });
        } else {
            const int d = degree();
            fill([this, d](float t) { return evaluate(d, t); });
        }
        vertexs = std::move(points);
    }
    return *vertexs;
}

void Bezier::resetShared() {
    vertexs.reset();
    passTime = 0.0f;
    start = end = Vector3{};
    p1 = p2 = null_v;
    curve.reset();
}

std::vector<Vector3> Bezier::evalShared() {
    return instance.GetVerTexArr();
}

std::vector<Vector3> Bezier::EvalAll(Vector3 s, Vector3 e, float count) {
    instance.resetShared();
    instance.start = s;
    instance.end = e;
    instance.pointCount = count;
    return evalShared();
}

std::vector<Vector3> Bezier::EvalAll(Vector3 s, Vector3 e, Vector3 c1, float count) {
    instance.resetShared();
    instance.start = s;
    instance.end = e;
    instance.p1 = c1;
    instance.pointCount = count;
    return evalShared();
}

std::vector<Vector3> Bezier::EvalAll(Vector3 s, Vector3 e, Vector3 c1, Vector3 c2, float count) {
    instance.resetShared();
    instance.start = s;
    instance.end = e;
    instance.p1 = c1;
    instance.p2 = c2;
    instance.pointCount = count;
    return evalShared();
}

}  // namespace world
