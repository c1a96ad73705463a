// The rasteriser's coverage rules, blending and sampling, checked against exact expectations.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/render/PixelMath.h"
#include "platform/render/Raster.h"

namespace {

using render::Blend;
using render::RasterState;
using render::RasterVertex;

// Draws triangles and rectangles into small in-memory surfaces and compares the resulting bytes
// with exact expectations. Target owns the colour and depth arrays and hands the rasteriser a
// Surface pointing into them. The coverage tests add one to the red channel per draw, so a pixel's
// red value says how often it was covered. The last test rebuilds each rectangle pixel by pixel
// from the public sampling and blending steps and requires identical buffers.
struct Target {
    int w, h;
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint32_t> depth;
    render::Surface s;
    Target(int w_, int h_)
        : w(w_),
          h(h_),
          rgba(std::size_t(w_) * h_ * 4),
          depth(std::size_t(w_) * h_, render::kDepthFar) {
        // The surface holds raw pointers into both vectors, so they must not be resized, and a
        // copied Target would still point at the original's arrays.
        s = {rgba.data(), depth.data(), w, h};
    }
    std::uint8_t r(int x, int y) const { return rgba[(std::size_t(y) * w + x) * 4]; }
};

// One count per covering triangle, in the red channel.
RasterState counting(int w, int h) {
    RasterState st;
    st.blend = Blend::additive;
    // Depth must not reject anything here, or a second triangle over the same pixel would go
    // uncounted.
    st.depthTest = render::DepthTest::always;
    st.depthWrite = false;
    // Additive blending of red 1 makes a gap read 0 and a double hit read 2.
    st.tint = {1, 0, 0, 255};
    st.clip = {0, 0, w, h};
    return st;
}

RasterVertex at(float x, float y) {
    RasterVertex v;
    v.x = x, v.y = y, v.z = 0.5f;
    return v;
}

TEST(Raster, SharedEdgesCoverEveryPixelExactlyOnce) {
    // A fan of triangles around an off-grid centre, plus a strip of slivers: no pixel inside
    // may be drawn twice or skipped.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    for (int round = 0; round < 20; ++round) {
        Target t(64, 64);
        RasterState st = counting(64, 64);
        const float cx = 20 + d(rng) * 24, cy = 20 + d(rng) * 24;
        // All four corners lie outside the 64 by 64 target, so the fan covers every pixel and each
        // expected count is 1.
        const float ring[][2] = {{-4.3f, -3.1f}, {70.2f, -5.7f}, {69.1f, 68.9f}, {-6.6f, 71.4f}};
        for (int i = 0; i < 4; ++i) {
            const auto* a = ring[i];
            // The modulo closes the ring: the last triangle joins corner 3 to corner 0, and
            // neighbouring triangles share an edge from the centre.
            const auto* b = ring[(i + 1) % 4];
            render::drawTriangle(t.s, st, at(cx, cy), at(a[0], a[1]), at(b[0], b[1]));
        }
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(t.r(x, y), 1) << x << "," << y << " round " << round;
    }
}

TEST(Raster, RectanglesCoverWhatTheirTwoTrianglesCover) {
    std::mt19937 rng(11);
    // Values below 0 start a rectangle outside the 40 by 40 target, so cutting at the edges is
    // compared too.
    std::uniform_real_distribution<float> d(-3.0f, 40.0f);
    for (int i = 0; i < 200; ++i) {
        float x0 = d(rng), x1 = d(rng), y0 = d(rng), y1 = d(rng);
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        // Near-empty rectangles are skipped, leaving out triangles with almost no area.
        if (x1 - x0 < 0.01f || y1 - y0 < 0.01f) continue;
        Target a(40, 40), b(40, 40);
        RasterState st = counting(40, 40);
        render::drawRect(a.s, st, x0, y0, x1, y1, 0, 0, 1, 1, 0.5f);
        // Both triangles use the diagonal from (x0, y1) to (x1, y0); a pixel on it must still
        // count once to match the rectangle.
        render::drawTriangle(b.s, st, at(x0, y1), at(x0, y0), at(x1, y0));
        render::drawTriangle(b.s, st, at(x0, y1), at(x1, y0), at(x1, y1));
        ASSERT_EQ(a.rgba, b.rgba) << x0 << " " << y0 << " " << x1 << " " << y1;
    }
}

TEST(Raster, PixelCentresDecideCoverage) {
    // [1.5, 3.5) covers the pixels whose centres are 1.5, 2.5 (columns 1 and 2).
    Target t(6, 6);
    render::drawRect(t.s, counting(6, 6), 1.5f, 0.0f, 3.5f, 1.0f, 0, 0, 1, 1, 0.5f);
    EXPECT_EQ(t.r(0, 0), 0);
    EXPECT_EQ(t.r(1, 0), 1);
    EXPECT_EQ(t.r(2, 0), 1);
    EXPECT_EQ(t.r(3, 0), 0);
}

TEST(Raster, AlphaBlendingIsIntegerOver) {
    // Each channel is src * a + dst * (1 - a), rounded. In the last case red is 255 * 191 / 255 =
    // 191, green is 64, and alpha is 64 + 0 = 64; the colour isn't divided by that alpha. Source
    // alpha 0 keeps the destination, and 255 replaces it.
    struct Case {
        engine::Color32 dst, src, want;
    } cases[] = {
        {{0, 0, 0, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},
        {{200, 100, 0, 255}, {0, 0, 255, 0}, {200, 100, 0, 255}},
        {{10, 20, 30, 0}, {90, 80, 70, 255}, {90, 80, 70, 255}},
        {{255, 0, 0, 0}, {0, 255, 0, 64}, {191, 64, 0, 64}},
    };
    for (const Case& c : cases) {
        Target t(1, 1);
        render::clearSurface(t.s, {0, 0, 1, 1}, true, c.dst, true);
        RasterState st;
        st.blend = Blend::alpha;
        st.clip = {0, 0, 1, 1};
        st.tint = c.src;
        render::drawRect(t.s, st, 0, 0, 1, 1, 0, 0, 1, 1, 0.5f);
        EXPECT_EQ(render::px::unpack(render::px::load(t.rgba.data())), c.want);
    }
}

TEST(Raster, DepthTestKeepsTheNearerSurface) {
    Target t(8, 8);
    RasterState st;
    // Unlike counting(), this state keeps the default depth settings, which are what the test
    // relies on: a smaller z is nearer.
    st.clip = {0, 0, 8, 8};
    st.tint = {255, 0, 0, 255};
    render::drawRect(t.s, st, 0, 0, 8, 8, 0, 0, 1, 1, 0.3f);
    st.tint = {0, 255, 0, 255};
    render::drawRect(t.s, st, 2, 2, 6, 6, 0, 0, 1, 1, 0.6f);  // behind: hidden
    EXPECT_EQ(t.r(4, 4), 255);
    st.tint = {0, 0, 255, 255};
    render::drawRect(t.s, st, 2, 2, 6, 6, 0, 0, 1, 1, 0.1f);  // in front
    EXPECT_EQ(t.r(4, 4), 0);
    // Pixel (4, 4) starts at byte (4 * 8 + 4) * 4 = 144, and its blue byte is 146.
    EXPECT_EQ(t.rgba[(4 * 8 + 4) * 4 + 2], 255);
}

TEST(Raster, ClipRectangleBoundsEveryDraw) {
    Target t(10, 10);
    RasterState st = counting(10, 10);
    // The upper bounds are exclusive: columns 3 to 6 and rows 2 to 4 may be drawn.
    st.clip = {3, 2, 7, 5};
    // The slanted edge runs along x + y = 25, beyond the target's far corner at 20, so the clip
    // alone decides which pixels are hit.
    render::drawTriangle(t.s, st, at(-5, -5), at(30, -5), at(-5, 30));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(t.r(x, y), (x >= 3 && x < 7 && y >= 2 && y < 5) ? 1 : 0) << x << "," << y;
}

TEST(Raster, BilinearSamplingBlendsNeighbouringTexels) {
    engine::Image im(2, 1);
    const std::uint8_t px[] = {0, 0, 0, 255, 255, 255, 255, 255};
    std::copy(std::begin(px), std::end(px), im.pixels.begin());
    render::Sampler s{&im, true};
    EXPECT_EQ(render::sampleImage(s, 0.25f, 0.5f).r, 0);    // first texel centre
    EXPECT_EQ(render::sampleImage(s, 0.75f, 0.5f).r, 255);  // second texel centre
    EXPECT_EQ(render::sampleImage(s, 0.5f, 0.5f).r, 128);   // half way
    EXPECT_EQ(render::sampleImage(s, -1.0f, 0.5f).r, 0);    // clamped at the edge
    render::Sampler point{&im, false};
    // Position 0.45 * 2 = 0.9 still falls in the first texel; bilinear sampling there would mix in
    // 40 percent of the second.
    EXPECT_EQ(render::sampleImage(point, 0.45f, 0.5f).r, 0);
}

// The rectangle path (rows of texels blended once per row, four pixels at a time where the
// processor allows) against a pixel-by-pixel reference built from the public sampling and
// blending steps: the same bytes for every tint, filter, depth use and alpha.
TEST(Raster, RectanglesMatchThePixelByPixelReference) {
    std::mt19937 rng(5);
    engine::Image im(19, 13);
    for (std::uint8_t& b : im.pixels) b = static_cast<std::uint8_t>(rng());
    for (std::size_t i = 3; i < im.pixels.size(); i += 4)  // clear, opaque and partial texels
        im.pixels[i] = i % 12 == 3 ? 0 : i % 12 == 7 ? 255 : im.pixels[i];
    std::uniform_real_distribution<float> pos(-4.0f, 60.0f), uv(-0.2f, 1.2f);
    for (int round = 0; round < 300; ++round) {
        float x0 = pos(rng), x1 = pos(rng), y0 = pos(rng), y1 = pos(rng);
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        if (x1 - x0 < 0.5f || y1 - y0 < 0.5f) continue;
        const float u0 = uv(rng), u1 = uv(rng), v0 = uv(rng), v1 = uv(rng);
        RasterState st;
        // The different divisors make blending, depth use, missing textures and filters come round
        // in changing combinations.
        st.blend = round % 5 == 0 ? Blend::opaque : Blend::alpha;
        // Depth starts at the far value and each target gets one draw, so the less test passes
        // everywhere and the reference needs no depth of its own.
        st.depthTest = round % 3 == 0 ? render::DepthTest::less : render::DepthTest::always;
        st.depthWrite = round % 3 == 0;
        st.texture = {round % 7 == 0 ? nullptr : &im, round % 4 != 1};
        st.tint = round % 2 ? engine::Color32{255, 255, 255, 255}
                            : engine::Color32{std::uint8_t(rng()), std::uint8_t(rng()),
                                              std::uint8_t(rng()), std::uint8_t(rng())};
        // Smaller than the 56 by 52 target, so a write outside the clip shows up when the whole
        // buffers are compared.
        st.clip = {2, 1, 55, 50};
        Target got(56, 52), want(56, 52);
        // Both buffers start with the same varied bytes, alpha included, so blending meets many
        // destination values and untouched pixels still match.
        for (std::size_t i = 0; i < got.rgba.size(); ++i)
            got.rgba[i] = want.rgba[i] = static_cast<std::uint8_t>(i * 7 + round);
        render::drawRect(got.s, st, x0, y0, x1, y1, u0, v0, u1, v1, 0.5f);
        // Edges are rounded to sixteenths of a pixel. An edge at 1.5 becomes 24, equal to the
        // centre of pixel 1 (16 + 8), so a left edge there includes that pixel and a right edge
        // excludes it.
        auto fixed = [](float f) { return static_cast<long>(std::floor(f * 16.0f + 0.5f)); };
        // The texture steps use the unrounded edges. v runs against y: it is v1 at y0 and reaches
        // v0 at y1, hence v0 - v1.
        const float du = (u1 - u0) / (x1 - x0), dv = (v0 - v1) / (y1 - y0);
        for (int y = st.clip.y0; y < st.clip.y1; ++y)
            for (int x = st.clip.x0; x < st.clip.x1; ++x) {
                const long cx = x * 16 + 8, cy = y * 16 + 8;
                if (cx < fixed(x0) || cx >= fixed(x1) || cy < fixed(y0) || cy >= fixed(y1))
                    continue;
                const float u = u0 + ((static_cast<float>(x) + 0.5f) - x0) * du;
                const float v = v1 + ((static_cast<float>(y) + 0.5f) - y0) * dv;
                // Without a texture the tint alone is the source colour; otherwise the sampled
                // texel is multiplied by it.
                std::uint32_t c = render::px::pack(st.tint);
                if (st.texture.image)
                    c = render::px::modulate(
                        render::px::pack(render::sampleImage(st.texture, u, v)), c);
                std::uint8_t* d = want.rgba.data() + (std::size_t(y) * 56 + x) * 4;
                // Alpha sits in the top byte of a packed pixel. Opaque blending stores the source
                // whatever its alpha; otherwise 255 stores it directly, 0 leaves the destination
                // untouched, and values between are blended.
                const std::uint32_t a = c >> 24;
                if (st.blend == Blend::opaque || a == 255)
                    render::px::store(d, c);
                else if (a != 0)
                    render::px::store(d, render::px::over(c, render::px::load(d)));
            }
        ASSERT_EQ(got.rgba, want.rgba) << "round " << round;
    }
}

}  // namespace
