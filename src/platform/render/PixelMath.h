// Integer pixel arithmetic shared by the rasteriser and the pass programs: exact division by
// 255, texel fetches and fixed-point bilinear filtering (8 fractional bits).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/engine/Color.h"
#include "platform/engine/Image.h"

namespace render::px {

// Rounded x / 255 for x in 0 .. 255 * 255 (and a little beyond).
inline std::uint32_t div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline std::uint32_t load(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

// A texel coordinate in 24.8 fixed point for a texture coordinate along a side of `size`
// texels (texel centres at n + 0.5). Clamped far enough out that edge clamping decides.
inline int texelFixed(float coord, std::uint32_t size) {
    float t = coord * static_cast<float>(size) - 0.5f;
    t = std::clamp(t, -2.0f, static_cast<float>(size) + 1.0f);
    return static_cast<int>(std::floor(t * 256.0f));
}

// Bilinear fetch at 24.8 texel coordinates (fy counts rows from the top), clamped at edges.
// Channels are packed as bytes r, g, b, a in memory order.
inline std::uint32_t bilinear(const engine::Image& im, int fx, int fy) {
    const int w = static_cast<int>(im.width), h = static_cast<int>(im.height);
    int x0 = fx >> 8, y0 = fy >> 8;
    const std::uint32_t wx = static_cast<std::uint32_t>(fx & 255);
    const std::uint32_t wy = static_cast<std::uint32_t>(fy & 255);
    int x1 = std::clamp(x0 + 1, 0, w - 1), y1 = std::clamp(y0 + 1, 0, h - 1);
    x0 = std::clamp(x0, 0, w - 1);
    y0 = std::clamp(y0, 0, h - 1);
    const std::uint8_t* row0 = im.pixels.data() + std::size_t(y0) * w * 4;
    const std::uint8_t* row1 = im.pixels.data() + std::size_t(y1) * w * 4;
    if ((wx | wy) == 0) return load(row0 + x0 * 4);
    const std::uint8_t* p00 = row0 + x0 * 4;
    const std::uint8_t* p10 = row0 + x1 * 4;
    const std::uint8_t* p01 = row1 + x0 * 4;
    const std::uint8_t* p11 = row1 + x1 * 4;
    const std::uint32_t ix = 256 - wx, iy = 256 - wy;
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        std::uint32_t top = p00[c] * ix + p10[c] * wx;
        std::uint32_t bottom = p01[c] * ix + p11[c] * wx;
        std::uint32_t v = (top * iy + bottom * wy + 32768) >> 16;
        out |= v << (8 * c);
    }
    return out;
}

// Nearest texel at 24.8 coordinates.
inline std::uint32_t nearest(const engine::Image& im, int fx, int fy) {
    const int w = static_cast<int>(im.width), h = static_cast<int>(im.height);
    int x = std::clamp((fx + 128) >> 8, 0, w - 1), y = std::clamp((fy + 128) >> 8, 0, h - 1);
    return load(im.pixels.data() + (std::size_t(y) * w + x) * 4);
}

inline std::uint32_t pack(engine::Color32 c) {
    return std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16 |
           std::uint32_t(c.a) << 24;
}
inline engine::Color32 unpack(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// Channel-wise product of two colours (255 × 255 = 255).
inline std::uint32_t modulate(std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        std::uint32_t x = (a >> (8 * c)) & 255, y = (b >> (8 * c)) & 255;
        out |= div255(x * y) << (8 * c);
    }
    return out;
}

}  // namespace render::px
