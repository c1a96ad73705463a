// Curve evaluation and key editing.
#include "platform/engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
bool earlier(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}
}  // namespace

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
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
    if (time <= keys_.front().time) return keys_.front().value;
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
    if (findTime(key.time) >= 0) return -1;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), key, earlier);
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

int AnimationCurve::moveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) return -1;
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
    std::stable_sort(keys.begin(), keys.end(), earlier);
    auto last = std::unique(keys.begin(), keys.end(),
                            [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; });
    keys.erase(last, keys.end());
    keys_ = std::move(keys);
}

}  // namespace engine
