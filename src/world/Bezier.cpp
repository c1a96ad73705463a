#include "world/Bezier.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "world/CurveArray.h"

namespace world {

Bezier Bezier::instance;

namespace {

// The polynomials through their coefficients, one multiply per coefficient and component.
inline Vector3 lineAt(Vector3 a, Vector3 b, float t) {
    const float u = 1.0f - t;
    return {u * a.x + t * b.x, u * a.y + t * b.y, u * a.z + t * b.z};
}
inline Vector3 quadraticAt(Vector3 a, Vector3 b, Vector3 c, float t) {
    const float u = 1.0f - t, ka = u * u, kb = 2.0f * t * u, kc = t * t;
    return {ka * a.x + kb * b.x + kc * c.x, ka * a.y + kb * b.y + kc * c.y,
            ka * a.z + kb * b.z + kc * c.z};
}
inline Vector3 cubicAt(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float t) {
    const float u = 1.0f - t, ka = u * u * u, kb = 3.0f * t * u * u, kc = 3.0f * t * t * u,
                kd = t * t * t;
    return {ka * a.x + kb * b.x + kc * c.x + kd * d.x, ka * a.y + kb * b.y + kc * c.y + kd * d.y,
            ka * a.z + kb * b.z + kc * c.z + kd * d.z};
}

// pointCount cut toward zero; NaN and negatives give no samples. A count a script could use
// to take all of the host's memory is refused.
std::size_t sampleCount(float pointCount) {
    if (!(pointCount >= 1.0f)) return 0;
    if (pointCount > static_cast<float>(Bezier::kMaxSamples))
        throw std::length_error("Bezier: more than " + std::to_string(Bezier::kMaxSamples) +
                                " samples asked for");
    return static_cast<std::size_t>(pointCount);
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
    switch (d) {
        case 1:
            return lineAt(start, end, t);
        case 2:
            return quadraticAt(start, p1, end, t);
        default:
            return cubicAt(start, p1, p2, end, t);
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
        // bit).
        auto fill = [&](auto&& at) {
            // An int index: converting a 64-bit unsigned one to float costs a branch per point.
            const int count = static_cast<int>(n);
            for (int i = 0; i < count; ++i) points[i] = at(static_cast<float>(i) / fn);
        };
        // The degree is chosen once for the whole array, so each loop is the bare formula.
        if (curve) {
            fill([this](float t) { return NextPos(t); });
        } else {
            // Copies: stores into the array could otherwise alias the members and force reloads.
            const Vector3 a = start, b = p1, c = p2, d = end;
            if (degree() == 1)
                fill([a, d](float t) { return lineAt(a, d, t); });
            else if (degree() == 2)
                fill([a, b, d](float t) { return quadraticAt(a, b, d, t); });
            else
                fill([a, b, c, d](float t) { return cubicAt(a, b, c, d, t); });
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
