// Ease functions: map normalised time to normalised progress for every ease family.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tween {

// The order is part of the script interface (scripts see these as integers).
enum class Ease : uint8_t {
    Unset,  // take the library's default ease
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Curve,  // an animation curve set on the tween; not valid for easeValue()
};

inline constexpr int kEaseCount = static_cast<int>(Ease::Curve) + 1;

// Progress at normalised time t (0..1) for `ease`. `overshootOrAmplitude` is the overshoot of
// the back family and the amplitude of the elastic family; `period` is the elastic period as a
// fraction of the duration, 0 meaning the family's usual period. Unset and Curve give t.
float easeValue(Ease ease, float t, float overshootOrAmplitude, float period);

// Name of an ease as scripts and logs spell it ("InOutQuad"), and back.
std::string_view easeName(Ease ease);
std::optional<Ease> easeFromName(std::string_view name);

}  // namespace tween
