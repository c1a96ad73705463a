// The ease families in closed form over normalised time.
#include "platform/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tween {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2 * kPi;

// t to the power n by repeated multiplication, for n of at least 1: t = 0.5 with n = 3 gives
// 0.125.
float powerIn(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i) r *= t;
    return r;
}

// powerIn turned half round, so it starts fast and slows down: t = 0.5 with n = 2 gives 1 - 0.25 =
// 0.75.
float powerOut(float t, int n) {
    return 1 - powerIn(1 - t, n);
}

// Each half is a power curve squeezed to half size, and both give 0.5 at the middle. With n = 2, t
// = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float powerInOut(float t, int n) {
    if (t < 0.5f) return powerIn(2 * t, n) * 0.5f;
    return 1 - powerIn(2 - 2 * t, n) * 0.5f;
}

// Goes below 0 until t passes s / (s + 1), then climbs to 1. With s = 1.70158, t = 0.5 gives about
// -0.088; s = 0 is a plain cube.
float backIn(float t, float s) {
    return t * t * ((s + 1) * t - s);
}

float backOut(float t, float s) {
    const float u = t - 1;
    return u * u * ((s + 1) * u + s) + 1;
}

// The overshoot is enlarged because each half is drawn at half height. Both branches give 0.5 at t
// = 0.5 whatever s is.
float backInOut(float t, float s) {
    s *= 1.525f;
    const float u = 2 * t;
    if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
    const float w = u - 2;
    return 0.5f * (w * w * ((s + 1) * w + s) + 2);
}

// Amplitudes below 1 cannot reach the end value, so they are raised to 1 (phase a quarter period).
float elasticPhase(float& amplitude, float period) {
    // The amplitude is a reference, so the caller's own copy is raised too and its formula then
    // uses the same value as the phase.
    if (amplitude < 1) {
        amplitude = 1;
        return period / 4;
    }
    // The shift at which the sine reaches 1 / amplitude, so that the wave meets the end value
    // exactly. Amplitude 2 gives period / 12; amplitude 1 gives period / 4, agreeing with the
    // branch above.
    return period / kTwoPi * std::asin(1 / amplitude);
}

float elasticIn(float t, float a, float p) {
    // The formula leaves a remainder of up to a / 1024 at t = 0, so the ends are returned
    // outright.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Must come before the phase and the sine, which both depend on the period; the sine divides
    // by it.
    if (p <= 0) p = 0.3f;
    const float s = elasticPhase(a, p);
    const float u = t - 1;
    return -(a * std::exp2(10 * u) * std::sin((u - s) * kTwoPi / p));
}

float elasticOut(float t, float a, float p) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (p <= 0) p = 0.3f;
    const float s = elasticPhase(a, p);
    return a * std::exp2(-10 * t) * std::sin((t - s) * kTwoPi / p) + 1;
}

float elasticInOut(float t, float a, float p) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // The usual period is half as long again here, 0.45, as the wave runs over u from -1 to 1,
    // twice the span of the one-sided eases.
    if (p <= 0) p = 0.3f * 1.5f;
    const float s = elasticPhase(a, p);
    const float u = 2 * t - 1;
    if (u < 0) return -0.5f * (a * std::exp2(10 * u) * std::sin((u - s) * kTwoPi / p));
    return a * std::exp2(-10 * u) * std::sin((u - s) * kTwoPi / p) * 0.5f + 1;
}

float bounceOut(float t) {
    constexpr float k = 7.5625f;
    if (t < 1 / 2.75f) return k * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

float bounceIn(float t) {
    return 1 - bounceOut(1 - t);
}

float bounceInOut(float t) {
    if (t < 0.5f) return bounceIn(2 * t) * 0.5f;
    return bounceOut(2 * t - 1) * 0.5f + 0.5f;
}

// At t = 0 the power is still 2^-10, about 0.001, so the start is forced to 0; expoOut does the
// same at its end.
float expoIn(float t) {
    return t <= 0 ? 0 : std::exp2(10 * (t - 1));
}
float expoOut(float t) {
    return t >= 1 ? 1 : 1 - std::exp2(-10 * t);
}
float expoInOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (t < 0.5f) return 0.5f * std::exp2(20 * t - 10);
    return 0.5f * (2 - std::exp2(-20 * t + 10));
}

// Needs t within 0..1: beyond 1 the root is taken of a negative number and gives NaN.
float circIn(float t) {
    return 1 - std::sqrt(1 - t * t);
}
float circOut(float t) {
    const float u = t - 1;
    return std::sqrt(1 - u * u);
}
float circInOut(float t) {
    const float u = 2 * t;
    if (u < 1) return -0.5f * (std::sqrt(1 - u * u) - 1);
    const float w = u - 2;
    return 0.5f * (std::sqrt(1 - w * w) + 1);
}

// Indexed by the enum's value, so the order must be that of Ease. A name left out still compiles
// and leaves an empty entry at the end.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Unset",     "Linear",      "InSine",    "OutSine",    "InOutSine",    "InQuad",
    "OutQuad",   "InOutQuad",   "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",
    "OutQuart",  "InOutQuart",  "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",
    "OutExpo",   "InOutExpo",   "InCirc",    "OutCirc",    "InOutCirc",    "InBack",
    "OutBack",   "InOutBack",   "InElastic", "OutElastic", "InOutElastic", "InBounce",
    "OutBounce", "InOutBounce", "Curve"};

}  // namespace

// t is not clamped here: the elastic eases and expoInOut pin values outside 0..1 to the ends,
// while others such as Linear and the powers carry on past them.
float easeValue(Ease ease, float t, float overshootOrAmplitude, float period) {
    switch (ease) {
        case Ease::Unset:
        case Ease::Curve:
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
            return powerIn(t, 2);
        case Ease::OutQuad:
            return powerOut(t, 2);
        case Ease::InOutQuad:
            return powerInOut(t, 2);
        case Ease::InCubic:
            return powerIn(t, 3);
        case Ease::OutCubic:
            return powerOut(t, 3);
        case Ease::InOutCubic:
            return powerInOut(t, 3);
        case Ease::InQuart:
            return powerIn(t, 4);
        case Ease::OutQuart:
            return powerOut(t, 4);
        case Ease::InOutQuart:
            return powerInOut(t, 4);
        case Ease::InQuint:
            return powerIn(t, 5);
        case Ease::OutQuint:
            return powerOut(t, 5);
        case Ease::InOutQuint:
            return powerInOut(t, 5);
        case Ease::InExpo:
            return expoIn(t);
        case Ease::OutExpo:
            return expoOut(t);
        case Ease::InOutExpo:
            return expoInOut(t);
        case Ease::InCirc:
            return circIn(t);
        case Ease::OutCirc:
            return circOut(t);
        case Ease::InOutCirc:
            return circInOut(t);
        case Ease::InBack:
            return backIn(t, overshootOrAmplitude);
        case Ease::OutBack:
            return backOut(t, overshootOrAmplitude);
        case Ease::InOutBack:
            return backInOut(t, overshootOrAmplitude);
        case Ease::InElastic:
            return elasticIn(t, overshootOrAmplitude, period);
        case Ease::OutElastic:
            return elasticOut(t, overshootOrAmplitude, period);
        case Ease::InOutElastic:
            return elasticInOut(t, overshootOrAmplitude, period);
        case Ease::InBounce:
            return bounceIn(t);
        case Ease::OutBounce:
            return bounceOut(t);
        case Ease::InOutBounce:
            return bounceInOut(t);
    }
    // Reached only by a number cast to Ease that is no enumerator; it is treated as linear.
    return t;
}

std::string_view easeName(Ease ease) {
    const auto i = static_cast<size_t>(ease);
    return i < kNames.size() ? kNames[i] : std::string_view("Unset");
}

// The match is exact, including case: "OutQuad" is found, "outquad" gives nullopt. "Unset" and
// "Curve" are accepted as well.
std::optional<Ease> easeFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace tween
