/*
 * Poses a Transform hierarchy from keyed curves: sample() turns the requested time into a clip
 * time with length(), then finds each track's bone by path from the root and writes its present
 * channels through the local setters.
 */
#include "platform/engine/TransformClip.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"

namespace engine {

float CurveVector3::endTime() const {
    return std::max({x.endTime(), y.endTime(), z.endTime()});
}

float TransformClip::length() const {
    float end = 0.0f;
    for (const BoneTrack& t : tracks_) {
        if (t.localPosition) end = std::max(end, t.localPosition->endTime());
        if (t.localEulerAngles) end = std::max(end, t.localEulerAngles->endTime());
    }
    return end;
}

void TransformClip::sample(Transform& root, float time) const {
    float len = length();
    float t = time;
    if (loop_ && len > 0.0f) {
        // fmod keeps the sign of `time`, so negative results are shifted up: with length 2, -0.5
        // stays -0.5 and then becomes 1.5.
        t = std::fmod(time, len);
        if (t < 0.0f) t += len;
    } else {
        t = std::clamp(time, 0.0f, len);
    }
    for (const BoneTrack& track : tracks_) {
        Transform* bone = track.path.empty() ? &root : root.find(track.path);
        if (!bone) continue;
        if (track.localPosition) bone->setLocalPosition(track.localPosition->evaluate(t));
        if (track.localEulerAngles) bone->setLocalEulerAngles(track.localEulerAngles->evaluate(t));
    }
}

}  // namespace engine
