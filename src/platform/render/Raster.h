// The software rasteriser: triangles and axis-aligned rectangles into an RGBA8 surface, with a
// depth buffer, blending, point and bilinear sampling and a clip rectangle.
//
// Bit-exact by construction: positions snap to 28.4 fixed point and coverage is decided by
// integer edge functions with a top-left rule; blending and filtering run in integers; the few
// float steps (attribute interpolation) are plain IEEE operations compiled without contraction,
// so a scene gives the same pixels on every run and at every resolution of the same scene.
#pragma once

#include <cstdint>

#include "platform/engine/Color.h"
#include "platform/engine/Image.h"

namespace render {

// Depth values are 24-bit: 0 is the near plane, kDepthFar the far plane (the cleared value).
constexpr std::uint32_t kDepthFar = 0x00FFFFFFu;

// Pixel rectangle in image space (rows top to bottom), max exclusive.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelRect intersect(const PixelRect& o) const;
};

struct Surface {
    std::uint8_t* rgba = nullptr;    // width * height * 4, rows top to bottom
    std::uint32_t* depth = nullptr;  // nullptr: no depth buffer
    int width = 0;
    int height = 0;
    PixelRect bounds() const { return {0, 0, width, height}; }
};

enum class Blend : std::uint8_t {
    opaque,    // source replaces destination
    alpha,     // straight-alpha "over"
    additive,  // destination + source × source alpha, saturating
};
enum class DepthTest : std::uint8_t { always, less, lessEqual };

struct Sampler {
    const engine::Image* image = nullptr;  // nullptr: white
    bool bilinear = true;
};

// Everything a draw needs besides its geometry.
struct RasterState {
    Blend blend = Blend::opaque;
    DepthTest depthTest = DepthTest::lessEqual;
    bool depthWrite = true;
    Sampler texture;
    engine::Color32 tint{255, 255, 255, 255};
    PixelRect clip;  // already within the surface
    // Screen-space sampling (distortion): the texture is read at the pixel's place on the
    // target, moved by (texture sample - 0.5) × distortion in texture coordinates.
    const engine::Image* screenTexture = nullptr;
    float distortion = 0.0f;
};

// A vertex after projection: x, y in image pixels (y down), z in 0..1, invW = 1/w (1 for
// orthographic), texture coordinates (v = 0 at the bottom of the texture) and a colour.
struct RasterVertex {
    float x = 0, y = 0, z = 0, invW = 1;
    float u = 0, v = 0;
    engine::Color32 color{255, 255, 255, 255};
};

// Samples an image at texture coordinates (clamped at the edges).
engine::Color32 sampleImage(const Sampler& s, float u, float v);

void clearSurface(Surface& s, const PixelRect& rect, bool color, engine::Color32 c, bool depth);
void drawTriangle(Surface& s, const RasterState& st, const RasterVertex& a, const RasterVertex& b,
                  const RasterVertex& c);
// An axis-aligned rectangle (image space, x0 < x1, y0 < y1) with texture coordinates at its
// corners (u0, v0 at x0/y1, u1, v1 at x1/y0) and one depth: the sprite and UI fast path. It
// covers exactly the pixels the two triangles of the same rectangle would.
void drawRect(Surface& s, const RasterState& st, float x0, float y0, float x1, float y1, float u0,
              float v0, float u1, float v1, float z);

}  // namespace render
