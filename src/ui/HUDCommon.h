// What the head-up components share: default curves, amplitudes, the stacking rule.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include <string>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/Widget.h"

namespace ui::hud {

// The curves a component starts with when its scene gives it none.
engine::AnimationCurve defaultOffsetCurve();      // (0, 0), (3, 40)
engine::AnimationCurve defaultHorizontalCurve();  // (0, 0), (1, 0)
engine::AnimationCurve defaultAlphaCurve();       // (1, 1), (3, 0)
engine::AnimationCurve defaultScaleCurve();       // (0, 0), (0.25, 1)

// Game time now, as the entries store it.
float gameTime(const engine::Component& c);
float realTime(const engine::Component& c);

// The amplitude at `index`, 0 when the list is empty or shorter: a scene that sets fewer
// rise amplitudes than sideways ones gets no rise instead of a read past the list.
int amplitudeAt(const std::vector<int>& amplitudes, int index);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
float roundHalfEven(float v);

// The latest last-key time of the curves.
float lastKeyTime(const engine::AnimationCurve& a, const engine::AnimationCurve& b,
                  const engine::AnimationCurve& c);

// Curve value for a scale, raised to 0.001 so a widget never collapses to nothing.
inline float scaleValue(const engine::AnimationCurve& curve, float t) {
    return std::max(curve.evaluate(t), 0.001f);
}

// Stacks live entries from the newest (last) to the oldest: each sits at its own rise or at
// least one rounded step above the one after it. `objectOf(e)` is the entry's transform,
// `xOf(e)` its sideways place, `stepOf(e)` its unrounded step.
template <class Entry, class ObjectOf, class XOf, class StepOf>
void stackEntries(std::vector<Entry>& live, ObjectOf objectOf, XOf xOf, StepOf stepOf) {
    float y = 0.0f;
    for (std::size_t i = live.size(); i-- > 0;) {
        Entry& e = live[i];
        engine::Transform* t = objectOf(e);
        if (!t) continue;
        y = std::max(y, e.offset);
        t->setLocalPosition({xOf(e), y, 0.0f});
        y += roundHalfEven(stepOf(e));
    }
}

// Takes an entry for a kind that copies a template (entries with a `sprite` widget): a new
// copy of `tpl` under the template's parent, named by `counter`, when none is recycled (`fill`
// finds the kind's children in the copy), else the most recently recycled one at the next
// free depth. Either way it is shown at scale 0 with `time` = game time now.
template <class Entry, class Fill>
Entry& takeCopy(engine::Component& owner, std::vector<Entry>& live, std::vector<Entry>& unused,
                engine::SceneObject& tpl, int& counter, Fill fill) {
    if (unused.empty()) {
        engine::SceneObject& copy = owner.engine().instantiate(tpl, tpl.transform().parent());
        copy.transform().setLocalScale(engine::Vector3::one());
        Entry e;
        e.sprite = copy.getComponent<gui::Widget>();
        fill(e, copy);
        copy.setName(std::to_string(counter));
        live.push_back(std::move(e));
        ++counter;
    } else {
        live.push_back(std::move(unused.back()));
        unused.pop_back();
        if (gui::Widget* w = live.back().sprite.get())
            w->setDepth(gui::nextDepth(owner.sceneObject()));
    }
    Entry& e = live.back();
    if (gui::Widget* w = e.sprite.get()) {
        w->sceneObject().setActive(true);
        w->transform().setLocalScale(engine::Vector3::zero());
    }
    e.time = gameTime(owner);
    return e;
}

// Moves live[i] to the end of `unused` and hides `object`.
template <class Entry>
void recycleAt(std::vector<Entry>& live, std::vector<Entry>& unused, std::size_t i,
               engine::SceneObject& object) {
    object.setActive(false);
    unused.push_back(std::move(live[i]));
    live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
}

// One frame of an entry's curves at curve time t: rise `offset` = offsetCurve(t) × rise,
// opacity, and a scale of at least 0.001 at sTime; writes the entry's scratch vectors.
template <class Entry>
void animate(Entry& e, gui::Widget& w, engine::Transform& tr, float x, float rise,
             const engine::AnimationCurve& alpha, const engine::AnimationCurve& scale, float t,
             float sTime) {
    e.offset = rise;
    e.tempPos = {x, rise, 0.0f};
    tr.setLocalPosition(e.tempPos);
    w.setAlpha(alpha.evaluate(t));
    const float s = scaleValue(scale, sTime);
    e.tempRot = {s, s, s};
    tr.setLocalScale(e.tempRot);
}

}  // namespace ui::hud
