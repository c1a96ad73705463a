// Curve evaluation and key editing.
#include "platform/engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {
bool earlier(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

// Keys are ordered and searched by time: a NaN time breaks the ordering (a search then runs
// past the keys), an infinite one makes every segment length infinite. Tangents may be
// infinite (a step).
void checkKey(const Keyframe& k) {
    if (!std::isfinite(k.time) || !std::isfinite(k.value))
        throw std::invalid_argument("animation curve keys need a finite time and value");
}
}  // namespace

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    checkKey(Keyframe(t0, v0));
    checkKey(Keyframe(t1, v1));
    float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
    return AnimationCurve{Keyframe(t0, v0, slope, slope), Keyframe(t1, v1, slope, slope)};
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float value) {
    return AnimationCurve{Keyframe(t0, value), Keyframe(t1, value)};
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve{Keyframe(t0, v0), Keyframe(t1, v1)};
}

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // Written so that a NaN time takes the first branch: no key search runs on it.
    if (!(time > keys_.front().time)) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // First key strictly after `time`; its predecessor starts the segment.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;
    float dt = k1.time - k0.time;
    float m0 = k0.outTangent * dt;
    float m1 = k1.inTangent * dt;
    if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;
    float s = (time - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

int AnimationCurve::findTime(float time) const {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), Keyframe(time, 0.0f), earlier);
    return it != keys_.end() && it->time == time ? static_cast<int>(it - keys_.begin()) : -1;
}

int AnimationCurve::addKey(const Keyframe& key) {
    checkKey(key);
    if (findTime(key.time) >= 0) return -1;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), key, earlier);
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

int AnimationCurve::moveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) return -1;
    checkKey(key);
    int clash = findTime(key.time);
    if (clash >= 0 && clash != index) return -1;
    keys_.erase(keys_.begin() + index);
    return addKey(key);
}

bool AnimationCurve::removeKey(int index) {
    if (index < 0 || index >= length()) return false;
    keys_.erase(keys_.begin() + index);
    return true;
}

void AnimationCurve::setKeys(std::vector<Keyframe> keys) {
    for (const Keyframe& k : keys) checkKey(k);
    std::stable_sort(keys.begin(), keys.end(), earlier);
    auto last = std::unique(keys.begin(), keys.end(),
                            [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; });
    keys.erase(last, keys.end());
    keys_ = std::move(keys);
}

}  // namespace engine
