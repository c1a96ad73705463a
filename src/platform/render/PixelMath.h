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

// Interpolation of two packed pixels, all four channels at once (two per 32-bit lane pair):
// a + (b - a) × w / 256, rounded. w = 0 gives `a` exactly.
inline std::uint32_t lerpPacked(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb =
        (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag =
        (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u) & 0xFF00FF00u;
    return rb | ag;
}

// The four texels around a sample and its weights, as the bilinear filter reads them.
struct BilinearTap {
    std::uint32_t off0, off1;  // byte offsets of the left and right texel within a row
    std::uint32_t w;           // weight of the right texel, 0..255
};
inline BilinearTap bilinearTap(int f, int size) {
    int i0 = f >> 8;
    const int i1 = std::clamp(i0 + 1, 0, size - 1);
    i0 = std::clamp(i0, 0, size - 1);
    return {static_cast<std::uint32_t>(i0) * 4, static_cast<std::uint32_t>(i1) * 4,
            static_cast<std::uint32_t>(f & 255)};
}
// Rows first, then columns: a pass over many pixels of one row can blend the two source rows
// once per texel (see Raster.cpp) and give the same result.
inline std::uint32_t bilinearAt(const std::uint8_t* row0, const std::uint8_t* row1,
                                const BilinearTap& x, std::uint32_t wy) {
    const std::uint32_t left = lerpPacked(load(row0 + x.off0), load(row1 + x.off0), wy);
    const std::uint32_t right = lerpPacked(load(row0 + x.off1), load(row1 + x.off1), wy);
    return lerpPacked(left, right, x.w);
}

// Bilinear fetch at 24.8 texel coordinates (fy counts rows from the top), clamped at edges.
// Channels are packed as bytes r, g, b, a in memory order.
inline std::uint32_t bilinear(const engine::Image& im, int fx, int fy) {
    const int w = static_cast<int>(im.width), h = static_cast<int>(im.height);
    const BilinearTap x = bilinearTap(fx, w), y = bilinearTap(fy, h);
    const std::uint8_t* base = im.pixels.data();
    return bilinearAt(base + std::size_t(y.off0 / 4) * w * 4,
                      base + std::size_t(y.off1 / 4) * w * 4, x, y.w);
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

// Rounded x / 255 in both 16-bit lanes of a packed pair (each lane at most 255 × 255).
inline std::uint32_t div255Pair(std::uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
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

// Straight-alpha "over" of source `s` onto destination `d`: colour s × a + d × (1 − a),
// alpha a + d.a × (1 − a), each rounded once.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24, ia = 255 - a;
    // The source alpha lane carries 255, so the alpha channel comes out as a + d.a × ia / 255.
    const std::uint32_t sOpaque = s | 0xFF000000u;
    const std::uint32_t rb = div255Pair((sOpaque & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia);
    const std::uint32_t ga =
        div255Pair(((sOpaque >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * ia);
    return rb | (ga << 8);
}

}  // namespace render::px
