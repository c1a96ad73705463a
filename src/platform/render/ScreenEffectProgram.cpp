// The screen-effect program's six passes: bright-pass downsample, the two blur passes,
// composite with the bloom texture (shake and saturation), downsample with a strength, and a
// four-tap blur. All integer arithmetic on 8-bit channels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/PassProgram.h"
#include "platform/render/PixelMath.h"
#include "platform/render/Resample.h"

namespace render {

namespace {

using engine::Image;

int fixed8(float v) {
    return static_cast<int>(std::lround(v * 256.0f));
}

std::uint32_t channel(std::uint32_t p, int c) {
    return (p >> (8 * c)) & 255;
}

std::uint32_t luminance(std::uint32_t p) {
    return (54 * channel(p, 0) + 183 * channel(p, 1) + 19 * channel(p, 2)) >> 8;
}

// Pass 0: bilinear downsample keeping what is brighter than "_LuminanceThreshold".
void brightPass(const BlitArgs& a) {
    const Image& s = a.src.image();
    const int threshold = static_cast<int>(std::lround(
        std::clamp(a.values.getFloat("_LuminanceThreshold", 0.5f), 0.0f, 1.0f) * 255.0f));
    forEachPixel(s, a.dest, [&](int fx, int fy) {
        const std::uint32_t p = px::bilinear(s, fx, fy);
        const std::uint32_t k = std::uint32_t(std::clamp(int(luminance(p)) - threshold, 0, 255));
        return px::div255(channel(p, 0) * k) | px::div255(channel(p, 1) * k) << 8 |
               px::div255(channel(p, 2) * k) << 16 | 0xFF000000u;
    });
}

// Passes 1 and 2: five taps along one axis, "_BlurSize" source texels apart.
template <bool Horizontal>
void blurPass(const BlitArgs& a) {
    const Image& s = a.src.image();
    const int step = fixed8(a.values.getFloat("_BlurSize", 1.0f));
    static constexpr std::uint32_t kWeights[5] = {14, 63, 102, 63, 14};
    forEachPixel(s, a.dest, [&](int fx, int fy) {
        std::uint32_t sum[4] = {128, 128, 128, 128};
        for (int k = 0; k < 5; ++k) {
            const int off = (k - 2) * step;
            const std::uint32_t p =
                Horizontal ? px::bilinear(s, fx + off, fy) : px::bilinear(s, fx, fy + off);
            for (int c = 0; c < 4; ++c) sum[c] += channel(p, c) * kWeights[k];
        }
        return (sum[0] >> 8) | (sum[1] >> 8) << 8 | (sum[2] >> 8) << 16 | (sum[3] >> 8) << 24;
    });
}

// Pass 3: the camera picture moved by the shake amounts (texture coordinates), plus "_Bloom"
// when there is one, then saturation around the luminance ("_Saturation", 1 = unchanged).
void composite(const BlitArgs& a) {
    const Image& s = a.src.image();
    const engine::Texture* bloomTex = a.values.getTexture("_Bloom");
    const Image* bloom =
        bloomTex && !bloomTex->image().pixels.empty() ? &bloomTex->image() : nullptr;
    const int shiftX = fixed8(a.values.getFloat("_ShakeAmountX") * static_cast<float>(s.width));
    const int shiftY = fixed8(a.values.getFloat("_ShakeAmountY") * static_cast<float>(s.height));
    const int sat = fixed8(a.values.getFloat("_Saturation", 1.0f));
    forEachPixel(s, a.dest, [&](int fx, int fy) {
        // Up the picture is down the rows.
        std::uint32_t p = px::bilinear(s, fx + shiftX, fy - shiftY);
        int c[3] = {int(channel(p, 0)), int(channel(p, 1)), int(channel(p, 2))};
        if (bloom) {
            // Same place in the bloom texture: scale the source texel coordinate to its size.
            const int bx = static_cast<int>((std::int64_t(fx) + 128) * bloom->width /
                                            std::max<std::uint32_t>(s.width, 1)) -
                           128;
            const int by = static_cast<int>((std::int64_t(fy) + 128) * bloom->height /
                                            std::max<std::uint32_t>(s.height, 1)) -
                           128;
            const std::uint32_t b = px::bilinear(*bloom, bx, by);
            for (int i = 0; i < 3; ++i) c[i] = std::min(255, c[i] + int(channel(b, i)));
        }
        if (sat != 256) {
            const int grey = (54 * c[0] + 183 * c[1] + 19 * c[2]) >> 8;
            for (int& v : c) v = std::clamp(grey + (((v - grey) * sat + 128) >> 8), 0, 255);
        }
        return std::uint32_t(c[0]) | std::uint32_t(c[1]) << 8 | std::uint32_t(c[2]) << 16 |
               0xFF000000u;
    });
}

// Pass 4: bilinear downsample scaled by "_BloomAmount".
void strengthDownsample(const BlitArgs& a) {
    const Image& s = a.src.image();
    const std::uint32_t k = static_cast<std::uint32_t>(
        std::clamp(fixed8(a.values.getFloat("_BloomAmount", 1.0f)), 0, 1 << 16));
    forEachPixel(s, a.dest, [&](int fx, int fy) {
        const std::uint32_t p = px::bilinear(s, fx, fy);
        std::uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            out |= std::min<std::uint32_t>(255, (channel(p, c) * k + 128) >> 8) << (8 * c);
        return out;
    });
}

// Pass 5: the mean of four taps at the given pixel offsets (y up).
void fourTap(const BlitArgs& a) {
    const Image& s = a.src.image();
    if (a.taps.empty()) return copyPicture(a.src, a.dest);
    std::vector<std::pair<int, int>> offs;
    for (const engine::Vector2& t : a.taps) offs.emplace_back(fixed8(t.x), -fixed8(t.y));
    const std::uint32_t n = static_cast<std::uint32_t>(offs.size());
    forEachPixel(s, a.dest, [&](int fx, int fy) {
        std::uint32_t sum[4] = {n / 2, n / 2, n / 2, n / 2};
        for (auto [ox, oy] : offs) {
            const std::uint32_t p = px::bilinear(s, fx + ox, fy + oy);
            for (int c = 0; c < 4; ++c) sum[c] += channel(p, c);
        }
        return (sum[0] / n) | (sum[1] / n) << 8 | (sum[2] / n) << 16 | (sum[3] / n) << 24;
    });
}

}  // namespace

void addScreenEffectProgram(ProgramLibrary& lib) {
    const char* name = "Tavrin/ScreenEffect";
    lib.add(name, 0, {&brightPass, {}});
    lib.add(name, 1, {&blurPass<true>, {}});
    lib.add(name, 2, {&blurPass<false>, {}});
    lib.add(name, 3, {&composite, {}});
    lib.add(name, 4, {&strengthDownsample, {}});
    lib.add(name, 5, {&fourTap, {}});
}

}  // namespace render
