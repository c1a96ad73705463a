// RGBA colours as floats (Color) and as 8-bit channels (Color32).
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/engine/MathUtil.h"

namespace engine {

// Holds colours in two forms: floats for arithmetic and blending, bytes for compact storage and
// packing. Float results are left unclamped, so sums may leave the 0 to 1 range until toColor32()
// brings them back. Color32 is announced first because Color's conversion returns it, and that
// conversion is defined last, once both types are complete.
struct Color32;

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color yellow() { return {1.0f, 0.92156863f, 0.015686275f, 1.0f}; }
    static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // A t outside 0 to 1 extrapolates: from 0 to 1 with t = 1.5, a channel becomes 1.5.
    static constexpr Color lerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
    }
    static constexpr Color lerp(Color x, Color y, float t) {
        return lerpUnclamped(x, y, math::clamp01(t));
    }
    // The weights add up to 1, so equal channels keep their value; alpha plays no part.
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    // Each channel clamped to [0, 1] and rounded to the nearest of 256 steps.
    constexpr Color32 toColor32() const;
};

// Alpha takes part in the operators like the other channels: adding two opaque colours gives an
// alpha of 2.
constexpr Color operator+(Color x, Color y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(Color x, Color y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
constexpr Color operator*(Color x, Color y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
constexpr Color operator*(Color x, float s) {
    return {x.r * s, x.g * s, x.b * s, x.a * s};
}
constexpr Color operator*(float s, Color x) {
    return x * s;
}
constexpr Color operator/(Color x, float s) {
    return {x.r / s, x.g / s, x.b / s, x.a / s};
}
// Exact comparison without tolerance, so values that differ only by rounding are unequal.
constexpr bool operator==(Color x, Color y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
constexpr bool operator!=(Color x, Color y) {
    return !(x == y);
}

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}

    // Packed as 0xRRGGBBAA.
    constexpr std::uint32_t rgba() const {
        // Channels are widened to unsigned first, so a red of 128 or more does not shift into a
        // sign bit. (255, 128, 0, 255) packs to 0xFF8000FF.
        return std::uint32_t(r) << 24 | std::uint32_t(g) << 16 | std::uint32_t(b) << 8 | a;
    }
    static constexpr Color32 fromRgba(std::uint32_t v) {
        // Each cast keeps the low 8 bits, dropping the channels above it.
        return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                std::uint8_t(v)};
    }
    constexpr Color toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    constexpr bool operator==(const Color32&) const = default;
};

constexpr Color32 Color::toColor32() const {
    // The conversion to a byte truncates, so adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 =
    // 128, while 1 gives 255.5 and stays at 255. Clamping comes first because converting an
    // out-of-range float is undefined.
    auto q = [](float c) { return std::uint8_t(math::clamp01(c) * 255.0f + 0.5f); };
    return {q(r), q(g), q(b), q(a)};
}

}  // namespace engine
