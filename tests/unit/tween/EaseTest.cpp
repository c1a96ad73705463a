// Ease families against values worked out by hand from their closed forms.
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

namespace tween {
namespace {

// One row of the table below. The last two members have defaults, so rows for eases that take no
// shape parameters can leave them out.
struct EaseCase {
    Ease ease;
    float t;
    float expected;
    // For the back eases this is the overshoot s in t*t*((s+1)*t - s): at t = 0.5 it gives 0.25 *
    // (1.35079 - 1.70158) = -0.0876975. Elastic rows read the same member as their amplitude.
    float amplitude = 1.70158f;
    float period = 0;
};

class EaseValues : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseValues, MatchesHandComputedValue) {
    const EaseCase& c = GetParam();
    // The tolerance covers expected values rounded to about seven digits plus float arithmetic.
    // The message names the ease, since a failing row would otherwise be identified by little more
    // than its index.
    EXPECT_NEAR(easeValue(c.ease, c.t, c.amplitude, c.period), c.expected, 2e-6f)
        << easeName(c.ease) << " at " << c.t;
}

// sqrt(2)/2 = 0.70710678, sqrt(3)/2 = 0.8660254; elastic with amplitude 1 has phase p/4, and
// the sine arguments reduce to pi/6 and 5pi/6 (in and out) or 230 degrees (in-out).
INSTANTIATE_TEST_SUITE_P(
    Families, EaseValues,
    ::testing::Values(
        EaseCase{Ease::Linear, 0.25f, 0.25f}, EaseCase{Ease::Linear, 0.8f, 0.8f},
        EaseCase{Ease::InSine, 0.5f, 1 - 0.70710678f}, EaseCase{Ease::OutSine, 0.5f, 0.70710678f},
        EaseCase{Ease::InOutSine, 0.25f, 0.14644661f}, EaseCase{Ease::InOutSine, 0.5f, 0.5f},
        EaseCase{Ease::InQuad, 0.5f, 0.25f}, EaseCase{Ease::OutQuad, 0.5f, 0.75f},
        EaseCase{Ease::InOutQuad, 0.25f, 0.125f}, EaseCase{Ease::InOutQuad, 0.75f, 0.875f},
        EaseCase{Ease::InCubic, 0.5f, 0.125f}, EaseCase{Ease::OutCubic, 0.5f, 0.875f},
        EaseCase{Ease::InOutCubic, 0.25f, 0.0625f}, EaseCase{Ease::InOutCubic, 0.75f, 0.9375f},
        EaseCase{Ease::InQuart, 0.5f, 0.0625f}, EaseCase{Ease::OutQuart, 0.5f, 0.9375f},
        EaseCase{Ease::InOutQuart, 0.25f, 0.03125f}, EaseCase{Ease::InQuint, 0.5f, 0.03125f},
        EaseCase{Ease::OutQuint, 0.5f, 0.96875f}, EaseCase{Ease::InOutQuint, 0.75f, 0.984375f},
        EaseCase{Ease::InExpo, 0.5f, 0.03125f}, EaseCase{Ease::InExpo, 0.0f, 0.0f},
        EaseCase{Ease::OutExpo, 0.5f, 0.96875f}, EaseCase{Ease::OutExpo, 1.0f, 1.0f},
        EaseCase{Ease::InOutExpo, 0.25f, 0.015625f}, EaseCase{Ease::InOutExpo, 0.75f, 0.984375f},
        EaseCase{Ease::InCirc, 0.5f, 1 - 0.8660254f}, EaseCase{Ease::OutCirc, 0.5f, 0.8660254f},
        EaseCase{Ease::InOutCirc, 0.25f, 0.0669873f}, EaseCase{Ease::InBack, 0.5f, -0.0876975f},
        EaseCase{Ease::OutBack, 0.5f, 1.0876975f}, EaseCase{Ease::InOutBack, 0.25f, -0.0996818f},
        EaseCase{Ease::InBack, 0.5f, 0.125f, 0.0f},  // no overshoot: plain cubic
        EaseCase{Ease::InElastic, 0.5f, -0.015625f, 1.0f, 0.3f},
        EaseCase{Ease::OutElastic, 0.5f, 1.015625f, 1.0f, 0.3f},
        EaseCase{Ease::InOutElastic, 0.25f, 0.0119694f, 1.0f, 0.45f},
        EaseCase{Ease::OutElastic, 0.5f, 1.015625f, 1.0f, 0.0f},  // 0: the usual 0.3
        EaseCase{Ease::InElastic, 0.5f, -0.015625f, 0.5f, 0.3f},  // amplitude below 1 -> 1
        EaseCase{Ease::InElastic, 0.5f, -0.0528837f, 1.70158f, 0.3f},
        EaseCase{Ease::OutElastic, 0.5f, 0.9783663f, 1.70158f, 0.3f},
        EaseCase{Ease::OutBounce, 0.2f, 0.3025f}, EaseCase{Ease::OutBounce, 0.5f, 0.765625f},
        EaseCase{Ease::OutBounce, 0.9f, 0.988125f}, EaseCase{Ease::InBounce, 0.5f, 0.234375f},
        EaseCase{Ease::InOutBounce, 0.25f, 0.1171875f},
        EaseCase{Ease::InOutBounce, 0.75f, 0.8828125f}));

TEST(Ease, EveryFamilyStartsAtZeroAndEndsAtOne) {
    // Relies on the enum being contiguous from Linear up to Curve. Curve itself is left out
    // because its shape comes from a curve the caller supplies.
    for (int i = static_cast<int>(Ease::Linear); i < static_cast<int>(Ease::Curve); ++i) {
        const Ease e = static_cast<Ease>(i);
        // The tolerance is wider than in the table because an exponential term such as 2^(10(t-1))
        // is still 2^-10, about 0.00098, at its far end. That just fits within 0.001.
        EXPECT_NEAR(easeValue(e, 0, 1.70158f, 0), 0, 1e-3f) << easeName(e);
        EXPECT_NEAR(easeValue(e, 1, 1.70158f, 0), 1, 1e-3f) << easeName(e);
    }
}

TEST(Ease, NamesRoundTrip) {
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        // The lookup returns an optional, and an empty one never equals a value, so an ease
        // without a name fails here. So does a name shared by two eases, since it can map back to
        // one of them at most.
        EXPECT_EQ(easeFromName(easeName(e)), e);
    }
    // An unknown name yields an empty result and not some default ease, so the caller can tell the
    // two apart.
    EXPECT_FALSE(easeFromName("Wobble").has_value());
}

}  // namespace
}  // namespace tween
