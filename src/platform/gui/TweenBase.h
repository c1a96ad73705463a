// What the toolkit's position, scale and alpha tweens share: timing, style, curve, groups.
#pragma once

#include <cstdint>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Delegate.h"

namespace gui {

enum class TweenStyle : std::uint8_t { Once, Loop, PingPong };

// A tween is enabled while it plays. Each update advances a factor in 0..1 by frame time /
// duration (after `delay`), shapes it with `animationCurve` and hands it to the tween's own
// onUpdate with a finished flag. Once: stops at the end and calls onFinished; Loop: wraps;
// PingPong: turns around at either end.
class TweenBase : public engine::Component {
public:
    float duration = 1.0f;
    float delay = 0.0f;
    int tweenGroup = 0;
    TweenStyle style = TweenStyle::Once;
    engine::AnimationCurve animationCurve = engine::AnimationCurve::linear(0, 0, 1, 1);
    bool ignoreTimeScale = true;
    script::Delegate<void()> onFinished;

    float tweenFactor() const { return factor_; }
    // +1 playing forward, -1 in reverse.
    int direction() const { return direction_; }

    void playForward() { play(true); }
    void playReverse() { play(false); }
    void play(bool forward);
    // Back to the start of the current direction, without sampling.
    void resetToBeginning();
    // Applies the shaped factor at once.
    void sample(float factor, bool finished);
    // One step of dt seconds (what update does with the frame time).
    void step(float dt);

    // Plays every tween of `group` on `root` and below it (inactive objects included).
    static void playGroup(engine::SceneObject& root, int group, bool forward);

    void update() override;

protected:
    virtual void onUpdate(float factor, bool finished) = 0;

private:
    float factor_ = 0.0f;
    int direction_ = 1;
    float waited_ = 0.0f;
};

}  // namespace gui
