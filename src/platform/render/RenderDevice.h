// The narrow interface between the renderer and what puts pixels into targets. The software
// rasteriser is the one backend; the render system never touches pixels except through it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/render/PassProgram.h"
#include "platform/render/Raster.h"
#include "platform/render/RenderTexture.h"

namespace render {

struct RectDraw {
    float x0, y0, x1, y1;  // image space
    float u0, v0, u1, v1;
    float z;
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual void clear(RenderTexture& target, const PixelRect& rect, bool color, engine::Color32 c,
                       bool depth) = 0;
    // Triangles, three vertices each.
    virtual void drawTriangles(RenderTexture& target, const RasterState& state,
                               std::span<const RasterVertex> vertices) = 0;
    virtual void drawRect(RenderTexture& target, const RasterState& state, const RectDraw& r) = 0;
    // A full-target pass: `program` null is the plain copy.
    virtual void blit(BlitFn program, const BlitArgs& args) = 0;
    // Pixels of `rect` (image space) as 3 or 4 channels per pixel, rows top to bottom.
    virtual void read(const RenderTexture& target, const PixelRect& rect, int channels,
                      std::vector<std::uint8_t>& out) = 0;
};

std::unique_ptr<RenderDevice> makeSoftwareDevice();

// The target as a raster surface (made first if its storage was given up).
Surface surfaceOf(RenderTexture& target);

}  // namespace render
