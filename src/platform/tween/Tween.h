// Handles to tweens and sequences; every call on a handle of a killed tween is a no-op.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Settings.h"

namespace engine {
class AnimationCurve;
}

namespace tween {

class TweenManager;

using Callback = std::function<void()>;

// A generation-checked handle: copies are cheap, and a handle outliving its tween (killed,
// then its slot reused) reads as inactive instead of reaching the newer tween.
class Tween {
public:
    Tween() = default;

    // Alive: not killed. A completed tween without auto-kill stays active.
    bool isActive() const;
    explicit operator bool() const { return isActive(); }
    bool isPlaying() const;
    bool isComplete() const;
    bool isSequence() const;
    // Nested tweens belong to a sequence, which alone drives and controls them.
    bool isNested() const;

    // Seconds played after the delay; with includeLoops false, within the current loop only.
    float elapsed(bool includeLoops = true) const;
    float duration(bool includeLoops = false) const;
    float delay() const;
    int loops() const;
    int completedLoops() const;
    Ease ease() const;

    // Controls. complete() jumps to the end (ignored with infinite loops); kill(true) completes
    // first. restart() goes back to the beginning and plays; rewind() goes back and pauses.
    Tween& play();
    Tween& pause();
    Tween& togglePause();
    Tween& restart();
    Tween& rewind();
    Tween& complete();
    void kill(bool completeFirst = false);
    // Moves to `seconds` after the delay (loops included), firing callbacks when `fire`.
    Tween& goTo(float seconds, bool fire = false);

    // Settings; most only matter before the tween starts.
    Tween& setDelay(float seconds);
    Tween& setLoops(int loops);  // -1 loops for ever; the default loop type
    Tween& setLoops(int loops, LoopType type);
    Tween& setEase(Ease ease);
    Tween& setEase(Ease ease, float overshootOrAmplitude);
    Tween& setEase(Ease ease, float amplitude, float period);
    // The curve maps normalised time to normalised progress.
    Tween& setEase(std::shared_ptr<const engine::AnimationCurve> curve);
    Tween& setEase(const engine::AnimationCurve& curve);
    Tween& setAutoKill(bool autoKill);
    Tween& setRecyclable(bool recyclable);
    Tween& setUpdate(UpdateType type);
    Tween& setUpdate(UpdateType type, bool timeScaleIndependent);
    Tween& setTimeScale(float scale);
    // In safe mode the tween is killed quietly once this object is destroyed.
    Tween& setTarget(engine::Ref<engine::Object> target);

    Tween& onStart(Callback fn);
    Tween& onUpdate(Callback fn);
    Tween& onStep(Callback fn);  // after every loop, the last one included
    Tween& onComplete(Callback fn);
    Tween& onKill(Callback fn);

    TweenManager* manager() const { return manager_; }
    uint32_t slot() const { return slot_; }
    bool operator==(const Tween& o) const {
        return manager_ == o.manager_ && slot_ == o.slot_ && generation_ == o.generation_;
    }

protected:
    friend class TweenManager;
    Tween(TweenManager* m, uint32_t slot, uint32_t generation)
        : manager_(m), slot_(slot), generation_(generation) {}
    bool live() const;

    TweenManager* manager_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

// A timeline of tweens, intervals and callbacks that is itself a tween. Its content is fixed
// once it starts playing.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(const Tween& t);  // empty handle unless t is a sequence

    Sequence& append(Tween t);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(Callback fn);
    Sequence& insert(float atSeconds, Tween t);
    Sequence& insertCallback(float atSeconds, Callback fn);
    // At the start time of the last appended or joined tween, interval or callback.
    Sequence& join(Tween t);
    Sequence& prepend(Tween t);
    Sequence& prependInterval(float seconds);

private:
    friend class TweenManager;
    using Tween::Tween;
};

}  // namespace tween
