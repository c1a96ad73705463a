// Float and 8-bit colours and the conversions between them.
#include <gtest/gtest.h>

#include "platform/engine/Color.h"

using namespace engine;

// Channels are clamped to 0..1, scaled by 255 and rounded: 0.5 is 127.5 and becomes 128, 2 becomes
// 255 and -1 becomes 0.
TEST(Color, ToColor32RoundsAndClamps) {
    EXPECT_EQ(Color(1, 0, 0.5f, 1).toColor32(), Color32(255, 0, 128, 255));
    EXPECT_EQ(Color(2, -1, 0.2f, 0).toColor32(), Color32(255, 0, 51, 0));
    EXPECT_EQ(Color(0.7f, 0.7f, 0.7f, 1).toColor32(), Color32(179, 179, 179, 255));
    for (int v : {0, 1, 127, 128, 254, 255}) {
        Color32 c(std::uint8_t(v), 0, 0, 255);
        EXPECT_EQ(c.toColor().toColor32(), c) << v;
    }
}

// Red is the highest byte and alpha the lowest.
TEST(Color, PackedRgba) {
    Color32 c(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(c.rgba(), 0x12345678u);
    EXPECT_EQ(Color32::fromRgba(0xA1B2C3D4u), Color32(0xA1, 0xB2, 0xC3, 0xD4));
}

TEST(Color, ArithmeticAndLerp) {
    EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 0.25f), Color(0.25f, 0.25f, 0.25f, 1));
    // The factor is clamped to 1, so 4 stops at white.
    EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 4.0f), Color::white());
    EXPECT_EQ(Color::white() * Color(0.5f, 1, 0, 0.5f), Color(0.5f, 1, 0, 0.5f));
    EXPECT_EQ(Color::clear().a, 0.0f);
    // A default colour is opaque, unlike clear().
    EXPECT_EQ(Color().a, 1.0f);
    EXPECT_FLOAT_EQ(Color::white().grayscale(), 1.0f);
}
