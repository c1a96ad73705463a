// The software backend of the render device.
#include <cstring>

#include "platform/render/RenderDevice.h"

namespace render {

// Borrows the target's memory: the pointers hold only while the target keeps its storage, so each
// call below builds a fresh Surface. create() has to run before they are taken, because a target
// can still be without pixels, the case read() handles.
Surface surfaceOf(RenderTexture& target) {
    target.create();
    Surface s;
    s.rgba = target.image().pixels.data();
    s.depth = target.depth();
    s.width = target.widthPx();
    s.height = target.heightPx();
    return s;
}

namespace {

class SoftwareDevice final : public RenderDevice {
public:
    void clear(RenderTexture& target, const PixelRect& rect, bool color, engine::Color32 c,
               bool depth) override {
        Surface s = surfaceOf(target);
        clearSurface(s, rect, color, c, depth);
    }
    void drawTriangles(RenderTexture& target, const RasterState& state,
                       std::span<const RasterVertex> v) override {
        Surface s = surfaceOf(target);
        // Takes whole triples and ignores a leftover: with 7 vertices it draws from 0 and 3, then
        // stops as 6 + 2 is not below 7. Adding to i, not subtracting from the size, keeps an
        // empty span from wrapping round.
        for (std::size_t i = 0; i + 2 < v.size(); i += 3)
            drawTriangle(s, state, v[i], v[i + 1], v[i + 2]);
    }
    void drawRect(RenderTexture& target, const RasterState& state, const RectDraw& r) override {
        Surface s = surfaceOf(target);
        // The qualifier is needed: inside the class, plain drawRect finds the member and hides the
        // free function.
        render::drawRect(s, state, r.x0, r.y0, r.x1, r.y1, r.u0, r.v0, r.u1, r.v1, r.z);
    }
    void blit(BlitFn program, const BlitArgs& args) override {
        if (program)
            program(args);
        else
            copyPicture(args.src, args.dest);
    }
    void read(const RenderTexture& target, const PixelRect& rect, int channels,
              std::vector<std::uint8_t>& out) override {
        const engine::Image& im = target.image();
        const int w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
        out.resize(std::size_t(w) * h * channels);
        // A const target cannot be created here, so one without pixels reads as zeros.
        if (im.pixels.empty()) {
            std::memset(out.data(), 0, out.size());
            return;
        }
        std::uint8_t* o = out.data();
        for (int y = rect.y0; y < rect.y1; ++y) {
            // Four bytes a pixel: in an image 100 wide, y = 2 and x0 = 10 start at byte (200 + 10)
            // * 4 = 840. The rectangle must lie inside the image.
            const std::uint8_t* row = im.pixels.data() + (std::size_t(y) * im.width + rect.x0) * 4;
            if (channels == 4) {
                std::memcpy(o, row, std::size_t(w) * 4);
                o += std::size_t(w) * 4;
                continue;
            }
            for (int x = 0; x < w; ++x, row += 4, o += 3) {
                o[0] = row[0];
                o[1] = row[1];
                o[2] = row[2];
            }
        }
    }
};

}  // namespace

std::unique_ptr<RenderDevice> makeSoftwareDevice() {
    return std::make_unique<SoftwareDevice>();
}

}  // namespace render
