// An animation clip that moves bones: keyed local positions and rotations by child path.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Vector3.h"

namespace engine {

class Transform;

// Three curves evaluated together (x, y, z).
struct CurveVector3 {
    AnimationCurve x, y, z;
    Vector3 evaluate(float t) const { return {x.evaluate(t), y.evaluate(t), z.evaluate(t)}; }
    float endTime() const;
};

// One bone's keys. The path is relative to the animated object ("" is the object itself);
// a missing channel leaves that part of the bone alone.
struct BoneTrack {
    std::string path;
    std::optional<CurveVector3> localPosition;
    std::optional<CurveVector3> localEulerAngles;  // degrees
};

class TransformClip {
public:
    TransformClip() = default;
    explicit TransformClip(std::string name, bool loop = false)
        : name_(std::move(name)), loop_(loop) {}

    const std::string& name() const { return name_; }
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    // The last key time over every channel.
    float length() const;
    const std::vector<BoneTrack>& tracks() const { return tracks_; }
    void addTrack(BoneTrack track) { tracks_.push_back(std::move(track)); }

    // Poses the bones under `root` at `time` (wrapped for looping clips, held at the end
    // otherwise). Bones that cannot be found are skipped.
    void sample(Transform& root, float time) const;

private:
    std::string name_;
    bool loop_ = false;
    std::vector<BoneTrack> tracks_;
};

}  // namespace engine
