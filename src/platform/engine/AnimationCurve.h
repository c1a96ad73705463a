// Keyframed float curve: cubic Hermite between keys, clamped outside the first and last key.
#pragma once

#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    // Slopes (value per unit of time) arriving at and leaving the key. An infinite slope on
    // either side of a segment holds the left key's value until the next key (a step).
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    // Authoring hint carried with the key (curve arrays store it as a number); evaluation uses
    // the tangents only.
    int tangentMode = 0;

    constexpr Keyframe() = default;
    // A key with flat tangents.
    constexpr Keyframe(float t, float v) : time(t), value(v) {}
    constexpr Keyframe(float t, float v, float in, float out, int mode = 0)
        : time(t), value(v), inTangent(in), outTangent(out), tangentMode(mode) {}
    constexpr bool operator==(const Keyframe&) const = default;
};

// Every key has a finite time and value: the functions that take keys throw
// std::invalid_argument for others and leave the curve unchanged.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time; of keys with equal times only the first is kept.
    explicit AnimationCurve(std::vector<Keyframe> keys) { setKeys(std::move(keys)); }
    AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector(keys)) {}

    // Straight line from (t0, v0) to (t1, v1): both tangents are the slope.
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    // Flat line at `value` from t0 to t1.
    static AnimationCurve constant(float t0, float t1, float value);
    // S-shaped ease from (t0, v0) to (t1, v1): flat tangents at both ends.
    static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);

    // Value at `time`. No keys gives 0; before the first key the first value, after the last
    // key the last value.
    float evaluate(float time) const;
    float operator()(float time) const { return evaluate(time); }

    // Inserts in time order and returns the new key's index, or -1 (curve unchanged) when a key
    // already sits at that time.
    int addKey(const Keyframe& key);
    int addKey(float time, float value) { return addKey(Keyframe(time, value)); }
    // Replaces key `index` with `key` and re-sorts; returns the key's new index. Returns -1 and
    // leaves the curve unchanged when `index` is out of range or another key sits at key.time.
    int moveKey(int index, const Keyframe& key);
    // Returns false when `index` is out of range.
    bool removeKey(int index);
    void clear() { keys_.clear(); }

    const std::vector<Keyframe>& keys() const { return keys_; }
    void setKeys(std::vector<Keyframe> keys);
    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int index) const { return keys_[index]; }
    // Time of the first / last key; 0 without keys.
    float startTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

    bool operator==(const AnimationCurve&) const = default;

private:
    int findTime(float time) const;
    std::vector<Keyframe> keys_;
};

}  // namespace engine
