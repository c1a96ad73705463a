// Default curves and small rules of the head-up components.
#include "ui/HUDCommon.h"

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"

namespace ui::hud {

// Gives the head-up components their default curves, clock readings and small numeric rules. An
// entry's start time and its later age must come from the same clock: HUDSprite uses realTime,
// while HUDObject, HUDSkill and HUDIconName use gameTime.
engine::AnimationCurve defaultOffsetCurve() {
    return {{0.0f, 0.0f}, {3.0f, 40.0f}};
}
engine::AnimationCurve defaultHorizontalCurve() {
    return {{0.0f, 0.0f}, {1.0f, 0.0f}};
}
engine::AnimationCurve defaultAlphaCurve() {
    return {{1.0f, 1.0f}, {3.0f, 0.0f}};
}
engine::AnimationCurve defaultScaleCurve() {
    return {{0.0f, 0.0f}, {0.25f, 1.0f}};
}

float gameTime(const engine::Component& c) {
    return static_cast<float>(c.engine().clock().time());
}

float realTime(const engine::Component& c) {
    return static_cast<float>(c.engine().clock().realtimeSinceStartup());
}

int amplitudeAt(const std::vector<int>& amplitudes, int index) {
    // The sign is tested first, because a negative index cast to size_t would become huge.
    if (index < 0 || static_cast<std::size_t>(index) >= amplitudes.size()) return 0;
    return amplitudes[static_cast<std::size_t>(index)];
}

float roundHalfEven(float v) {
    return std::nearbyint(v);
}

float lastKeyTime(const engine::AnimationCurve& a, const engine::AnimationCurve& b,
                  const engine::AnimationCurve& c) {
    // The default offset, alpha and scale curves end at 3, 3 and 0.25, which gives 3.
    return std::max({a.endTime(), b.endTime(), c.endTime()});
}

}  // namespace ui::hud
