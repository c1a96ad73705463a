// Whole-target passes: one call per destination pixel with the pixel's centre in source texels.
#pragma once

#include <vector>

#include "platform/engine/Image.h"
#include "platform/render/PixelMath.h"
#include "platform/render/RenderTexture.h"

namespace render {

// Calls fn(fx, fy) → packed pixel for every pixel of `dest`, where (fx, fy) is the pixel's
// centre mapped onto `src` in 24.8 fixed-point texels (fy counting rows from the top).
template <class Fn>
void forEachPixel(const engine::Image& src, RenderTexture& dest, Fn&& fn) {
    dest.create();
    engine::Image& d = dest.image();
    thread_local std::vector<int> columns;
    columns.resize(d.width);
    for (std::uint32_t x = 0; x < d.width; ++x)
        columns[x] =
            px::texelFixed((static_cast<float>(x) + 0.5f) / static_cast<float>(d.width), src.width);
    for (std::uint32_t y = 0; y < d.height; ++y) {
        const int fy = px::texelFixed((static_cast<float>(y) + 0.5f) / static_cast<float>(d.height),
                                      src.height);
        std::uint8_t* row = d.pixels.data() + std::size_t(y) * d.width * 4;
        for (std::uint32_t x = 0; x < d.width; ++x) px::store(row + x * 4, fn(columns[x], fy));
    }
}

}  // namespace render
