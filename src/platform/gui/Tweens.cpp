// Position, scale and alpha tweens.
#include "platform/gui/Tweens.h"

#include "platform/engine/Transform.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Widget.h"

namespace gui {

namespace {

// Blends position, scale or alpha between from and to by the factor the base class feeds to
// onUpdate. Each begin calls started, which reuses the object's tween of that type or adds one and
// plays it once from factor 0. It then takes the object's present value as from, so a tween
// restarted midway goes on without a jump. A reused tween keeps its delay, curve and onFinished.
template <class T>
T& started(engine::SceneObject& object, float seconds) {
    T* t = object.getComponent<T>();
    if (!t) t = &object.addComponent<T>();
    t->duration = seconds;
    t->style = TweenStyle::Once;
    t->playForward();
    // Has to follow playForward, since the reset reads the direction: forward gives factor 0,
    // reverse would give 1.
    t->resetToBeginning();
    return *t;
}

}  // namespace

void PositionTween::onUpdate(float f, bool) {
    transform().setLocalPosition(engine::Vector3::lerpUnclamped(from, to, f));
}

PositionTween& PositionTween::begin(engine::SceneObject& o, float seconds, engine::Vector3 p) {
    PositionTween& t = started<PositionTween>(o, seconds);
    t.from = o.transform().localPosition();
    t.to = p;
    return t;
}

void ScaleTween::onUpdate(float f, bool) {
    transform().setLocalScale(engine::Vector3::lerpUnclamped(from, to, f));
}

ScaleTween& ScaleTween::begin(engine::SceneObject& o, float seconds, engine::Vector3 s) {
    ScaleTween& t = started<ScaleTween>(o, seconds);
    t.from = o.transform().localScale();
    t.to = s;
    return t;
}

float AlphaTween::value() const {
    if (const Widget* w = sceneObject().getComponent<Widget>()) return w->alpha();
    if (const Panel* p = sceneObject().getComponent<Panel>()) return p->alpha;
    return 1.0f;
}

void AlphaTween::onUpdate(float f, bool) {
    const float a = from + (to - from) * f;
    if (Widget* w = sceneObject().getComponent<Widget>())
        w->setAlpha(a);
    else if (Panel* p = sceneObject().getComponent<Panel>())
        p->alpha = a;
}

AlphaTween& AlphaTween::begin(engine::SceneObject& o, float seconds, float alpha) {
    AlphaTween& t = started<AlphaTween>(o, seconds);
    t.from = t.value();
    t.to = alpha;
    return t;
}

}  // namespace gui
