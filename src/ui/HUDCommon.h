// What the head-up components share: default curves, amplitudes, the stacking rule.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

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

}  // namespace ui::hud
