// The toolkit's tweens for scripts.
#include <stdexcept>

#include "platform/gui/GuiScript.h"
#include "platform/gui/Tweens.h"
#include "platform/script/Registry.h"

namespace gui {

namespace {

// Exposes the tweens to scripts: a base entry holds the shared timing fields and playback calls,
// and the position, scale and alpha entries add their own from, to and Begin. The local wrappers
// take object pointers, throw invalid_argument on null, and pass references on to the C++
// functions.
void playGroup(engine::SceneObject* root, int group, bool forward) {
    if (!root) throw std::invalid_argument("PlayGroup needs an object");
    TweenBase::playGroup(*root, group, forward);
}

// V is the type of the target value: Vector3 for position and scale, float for alpha. The pointer
// returned names the component on the object, and a later Begin of the same type on that object
// restarts that component, so both results refer to one tween.
template <class T, class V>
T* begin(engine::SceneObject* o, float seconds, V value) {
    if (!o) throw std::invalid_argument("Begin needs an object");
    return &T::begin(*o, seconds, value);
}

void registerBase(script::Registry& r) {
    using T = TweenBase;
    // Carries no addable(), unlike the entries for the concrete tweens: TweenBase is abstract,
    // with onUpdate left to them, so it can't exist on its own.
    r.cls<T>("UI.Tween", "What the toolkit's tweens share")
        .base<engine::Component>()
        .component()
        .variable<&T::duration>("duration", "Seconds from start to end")
        .variable<&T::delay>("delay", "Seconds before it starts")
        .variable<&T::tweenGroup>("tweenGroup", "Group number for PlayGroup")
        .variable<&T::style>("style", "0 once, 1 loop, 2 ping-pong")
        .variable<&T::animationCurve>("animationCurve", "Easing of the factor")
        .variable<&T::ignoreTimeScale>("ignoreTimeScale", "Runs on unscaled time")
        .variable<&T::onFinished>("onFinished", "Called when a once tween ends")
        .readOnly<&T::tweenFactor>("tweenFactor", "Progress 0..1")
        .function<&T::playForward>("PlayForward", "Plays towards the end")
        .function<&T::playReverse>("PlayReverse", "Plays towards the start")
        .function<&T::resetToBeginning>("ResetToBeginning", "Back to the start of its direction")
        .function<&T::sample>("Sample", "Applies a factor at once")
        .function<&playGroup>("PlayGroup", "Plays every tween of a group under an object")
        .end();
}

}  // namespace

void registerTweens(script::Registry& r) {
    // Goes ahead of the entries that name TweenBase as their base class.
    registerBase(r);
    r.cls<PositionTween>("UI.PositionTween", "Tweens the local position")
        .base<TweenBase>()
        .component()
        .addable()
        .variable<&PositionTween::from>("from", "Start position")
        .variable<&PositionTween::to>("to", "End position")
        .function<&begin<PositionTween, engine::Vector3>>(
            "Begin", "Moves an object to a position over seconds")
        .end();
    r.cls<ScaleTween>("UI.ScaleTween", "Tweens the local scale")
        .base<TweenBase>()
        .component()
        .addable()
        .variable<&ScaleTween::from>("from", "Start scale")
        .variable<&ScaleTween::to>("to", "End scale")
        .function<&begin<ScaleTween, engine::Vector3>>("Begin", "Scales an object over seconds")
        .end();
    // Each read of value asks the widget or panel, so it also shows alpha set outside the tween;
    // changing from or to shows only at the next sample.
    r.cls<AlphaTween>("UI.AlphaTween", "Tweens a widget's (or panel's) alpha")
        .base<TweenBase>()
        .component()
        .addable()
        .variable<&AlphaTween::from>("from", "Start alpha")
        .variable<&AlphaTween::to>("to", "End alpha")
        .readOnly<&AlphaTween::value>("value", "The current alpha")
        .function<&begin<AlphaTween, float>>("Begin", "Fades an object over seconds")
        .end();
}

}  // namespace gui
