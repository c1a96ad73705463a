// Renderer figures, each against a baseline measured in the same run:
//   - the UI pass drawing 2,000 atlas sprites and 200 text boxes at 1280x720, against pixman
//     compositing the same quads (bilinear-scaled sprites, solid boxes, over a cleared target);
//   - a 1280x720 bloom (bright-pass downsample, four blur iterations, composite) through the
//     component, the pool and the pass programs, against plain loops doing the same passes,
//     with the allocations counted once the pool is warm;
//   - a screenshot (screen read + PNG encode) against libpng's fastest compressing setting on
//     the same pixels.
// Scaling runs (ours only) show how the cost grows with sprite count and resolution.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "BenchReport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/gui/DrawList.h"
#include "platform/render/Camera.h"
#include "platform/render/Png.h"
#include "platform/render/RenderSystem.h"
#include "world/MainCamera_RenderImage.h"

// Counts heap allocations, to show that a warm bloom makes none.
static std::atomic<long> gAllocations{0};
// Replaces the global operator new for the whole program, so the count covers all threads, not
// just the benchmark loop. A zero size asks malloc for 1 byte, since malloc(0) may return null and
// that would be taken for failure.
void* operator new(std::size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Must pair with the malloc above; the sized form below does the same and ignores the size.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr int kAtlas = 256, kCell = 32;

// An atlas of 64 cells with soft round sprites (straight alpha).
engine::Image makeAtlas() {
    engine::Image im(kAtlas, kAtlas);
    for (int y = 0; y < kAtlas; ++y)
        for (int x = 0; x < kAtlas; ++x) {
            // Cells are numbered row by row, eight to a row: x = 70, y = 40 gives cx = 6, cy = 8
            // and cell 1 * 8 + 2 = 10.
            const int cx = x % kCell, cy = y % kCell, cell = (y / kCell) * 8 + x / kCell;
            const float dx = float(cx) - 15.5f, dy = float(cy) - 15.5f;
            // Distance from the cell's centre in units of 16 pixels: about 0.97 at the middle of
            // an edge and 1.37 in a corner, where alpha becomes 0.
            const float r = std::sqrt(dx * dx + dy * dy) / 16.0f;
            std::uint8_t* p = im.at(x, y);
            p[0] = std::uint8_t(40 + cell * 3);
            p[1] = std::uint8_t(200 - cell * 2);
            p[2] = std::uint8_t((cell * 37) & 255);
            p[3] = std::uint8_t(r >= 1 ? 0 : 255 * (1 - r * r));
        }
    return im;
}

struct Quad {
    int x, y, w, h;  // pixels, top-left origin
    int cell;        // atlas cell, -1 for a solid text box
    std::uint8_t r, g, b, a;
};

// The fixed seed gives both renderers the same quads in the same order. Positions are taken modulo
// the target size less the quad size, so each quad lies inside the target, which must therefore be
// larger than the largest quad: sprites reach 56 pixels, boxes 139 in width.
std::vector<Quad> makeQuads(int sprites, int boxes, int width, int height) {
    std::mt19937 rng(42);
    std::vector<Quad> q;
    for (int i = 0; i < sprites; ++i) {
        const int s = 40 + int(rng() % 17);  // drawn at 40..56 pixels: scaled, so filtered
        q.push_back({int(rng() % unsigned(width - s)), int(rng() % unsigned(height - s)), s, s,
                     int(rng() % 64), 255, 255, 255, 255});
    }
    for (int i = 0; i < boxes; ++i) {
        const int w = 60 + int(rng() % 80), h = 18;
        q.push_back({int(rng() % unsigned(width - w)), int(rng() % unsigned(height - h)), w, h, -1,
                     240, 240, 240, 160});
    }
    return q;
}

// --- Ours: the UI camera's pass over a draw list.

struct UiFrame {
    // Declared before rs, which the constructor binds to this engine's render system.
    engine::Engine engine;
    render::RenderSystem& rs;
    render::Camera* camera = nullptr;
    gui::DrawList list;
    std::shared_ptr<const engine::Texture> atlas;
    UiFrame(int width, int height, int sprites, int boxes) : rs(render::RenderSystem::of(engine)) {
        engine.screen().setSize(width, height);
        atlas = std::make_shared<engine::Texture>(makeAtlas());
        engine::SceneObject& o = engine.createObject("Camera");
        camera = &o.addComponent<render::Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 1;
        camera->clearFlags = render::ClearFlags::solidColor;
        camera->backgroundColor = {0.1f, 0.1f, 0.15f, 1};
        o.transform().setPosition({0, 0, -1});
        // The source captures this and returns the address of list, so a UiFrame must stay where
        // it was built.
        camera->setDrawListSource([this] { return &list; });
        // The view is 2 world units high, so at 1280x720 one pixel is 2/720 units and the left
        // edge lies at -640 * 2/720 = -1.78.
        const float unit = 2.0f / float(height), halfW = float(width) / 2,
                    halfH = float(height) / 2;
        for (const Quad& q : makeQuads(sprites, boxes, width, height)) {
            gui::DrawItem it;
            const float x0 = (float(q.x) - halfW) * unit, x1 = (float(q.x + q.w) - halfW) * unit;
            // y flips here: Quad counts down from the top, world space up, so q.y gives the upper
            // edge y1. The corners go bottom left, top left, top right, bottom right, and uv below
            // must follow the same order.
            const float y1 = (halfH - float(q.y)) * unit, y0 = (halfH - float(q.y + q.h)) * unit;
            it.corners = {Vector3{x0, y0, 0}, Vector3{x0, y1, 0}, Vector3{x1, y1, 0},
                          Vector3{x1, y0, 0}};
            if (q.cell >= 0) {
                // Rows count from the top but v from the bottom: cell 10 is column 2, row 1, so u
                // runs from 0.25 to 0.375 and v from 0.75 to 0.875.
                const float u0 = float((q.cell % 8) * kCell) / kAtlas;
                const float v1 = 1.0f - float((q.cell / 8) * kCell) / kAtlas;
                const float u1 = u0 + float(kCell) / kAtlas, v0 = v1 - float(kCell) / kAtlas;
                it.uv = {Vector2{u0, v0}, Vector2{u0, v1}, Vector2{u1, v1}, Vector2{u1, v0}};
                it.texture = atlas;
                it.color = engine::Color::white();
            } else {
                it.kind = gui::DrawKind::text;
                it.color = {q.r / 255.0f, q.g / 255.0f, q.b / 255.0f, q.a / 255.0f};
            }
            list.items.push_back(std::move(it));
        }
    }
    void draw() { rs.render(*camera); }
};

void BM_Sprites_ours(benchmark::State& state) {
    UiFrame f(1280, 720, 2000, 200);
    f.draw();
    for (auto _ : state) {
        f.draw();
        benchmark::DoNotOptimize(f.rs.screen().image().pixels.data());
    }
}
BENCHMARK(BM_Sprites_ours)->Name("Sprites2000/ours")->Unit(benchmark::kMillisecond);

// --- Baseline: pixman compositing the same quads over a cleared target.

struct PixmanFrame {
    // pixman draws straight into and out of these vectors, so they must not be resized while dest
    // and atlas exist.
    std::vector<std::uint32_t> destPixels, atlasPixels;
    pixman_image_t* dest = nullptr;
    pixman_image_t* atlas = nullptr;
    std::vector<Quad> quads;
    PixmanFrame(int width, int height, int sprites, int boxes)
        : destPixels(std::size_t(width) * height), quads(makeQuads(sprites, boxes, width, height)) {
        engine::Image a = makeAtlas();
        atlasPixels.resize(std::size_t(kAtlas) * kAtlas);
        for (std::size_t i = 0; i < atlasPixels.size(); ++i) {
            const std::uint8_t* p = &a.pixels[i * 4];
            const std::uint32_t al = p[3];
            // pixman expects premultiplied colour while makeAtlas writes straight alpha. Adding
            // 127 rounds: c = 200, al = 128 gives 25727 / 255 = 100.
            auto pm = [al](std::uint32_t c) { return (c * al + 127) / 255; };
            atlasPixels[i] = al << 24 | pm(p[0]) << 16 | pm(p[1]) << 8 | pm(p[2]);
        }
        dest =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, destPixels.data(), width * 4);
        atlas = pixman_image_create_bits(PIXMAN_a8r8g8b8, kAtlas, kAtlas, atlasPixels.data(),
                                         kAtlas * 4);
        pixman_image_set_filter(atlas, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    ~PixmanFrame() {
        pixman_image_unref(dest);
        pixman_image_unref(atlas);
    }
    void draw() {
        // The camera's background of 0.1, 0.1, 0.15 on pixman's 16-bit scale: 0.15 * 65535 is
        // about 9830.
        const pixman_color_t bg{6554, 6554, 9830, 65535};
        const pixman_rectangle16_t all{0, 0, std::uint16_t(pixman_image_get_width(dest)),
                                       std::uint16_t(pixman_image_get_height(dest))};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, dest, &bg, 1, &all);
        for (const Quad& q : quads) {
            if (q.cell < 0) {
                // Multiplying by 257 stretches a byte to 16 bits, 255 to 65535. Colour is also
                // multiplied by alpha: 240 with alpha 160 becomes 38701.
                const std::uint16_t a = std::uint16_t(q.a * 257);
                const pixman_color_t c{std::uint16_t(q.r * 257 * q.a / 255),
                                       std::uint16_t(q.g * 257 * q.a / 255),
                                       std::uint16_t(q.b * 257 * q.a / 255), a};
                const pixman_rectangle16_t r{std::int16_t(q.x), std::int16_t(q.y),
                                             std::uint16_t(q.w), std::uint16_t(q.h)};
                pixman_image_fill_rectangles(PIXMAN_OP_OVER, dest, &c, 1, &r);
                continue;
            }
            // Destination pixel -> atlas texel: scale by cell / size around the cell's origin.
            pixman_transform_t t;
            // The transform maps destination to source, so the scale is texels per drawn pixel: 32
            // / 40 = 0.8 for the smallest sprite. One factor serves both axes because sprites are
            // square.
            const double s = double(kCell) / q.w;
            pixman_transform_init_scale(&t, pixman_double_to_fixed(s), pixman_double_to_fixed(s));
            pixman_image_set_transform(atlas, &t);
            // Source offsets are given before the transform, so the cell's origin is divided by s:
            // cell 10 starts at texel 64, 32 and at s = 0.8 gets sx = 80, sy = 40.
            const int sx = int((q.cell % 8) * kCell / s), sy = int((q.cell / 8) * kCell / s);
            pixman_image_composite32(PIXMAN_OP_OVER, atlas, nullptr, dest, sx, sy, 0, 0, q.x, q.y,
                                     q.w, q.h);
        }
    }
};

void BM_Sprites_pixman(benchmark::State& state) {
    PixmanFrame f(1280, 720, 2000, 200);
    f.draw();
    for (auto _ : state) {
        f.draw();
        benchmark::DoNotOptimize(f.destPixels.data());
    }
}
BENCHMARK(BM_Sprites_pixman)->Name("Sprites2000/baseline")->Unit(benchmark::kMillisecond);

// Growth of our UI pass with the number of sprites and with the resolution.
void BM_SpriteScaling(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1)), n = int(state.range(2));
    UiFrame f(w, h, n, n / 10);
    f.draw();
    for (auto _ : state) f.draw();
    state.counters["sprites"] = n;
    state.counters["pixels"] = double(w) * h;
}
// Four sprite counts at one resolution, then 2,000 sprites at a smaller and a larger one, so each
// cost can be read with the other held fixed.
BENCHMARK(BM_SpriteScaling)
    ->Args({1280, 720, 500})
    ->Args({1280, 720, 1000})
    ->Args({1280, 720, 2000})
    ->Args({1280, 720, 4000})
    ->Args({640, 360, 2000})
    ->Args({1920, 1080, 2000})
    ->Unit(benchmark::kMillisecond);

// --- Bloom.

engine::Image sceneImage(int w, int h) {
    UiFrame f(w, h, 300, 30);
    f.draw();
    return f.rs.screen().image();
}

struct BloomFrame {
    engine::Engine engine;
    render::RenderSystem& rs;
    world::MainCamera_RenderImage* fx = nullptr;
    render::RenderTexture* src = nullptr;
    render::RenderTexture* dest = nullptr;
    BloomFrame() : rs(render::RenderSystem::of(engine)) {
        engine.screen().setSize(1280, 720);
        engine::SceneObject& o = engine.createObject("Main Camera");
        o.addComponent<render::Camera>();
        fx = &o.addComponent<world::MainCamera_RenderImage>();
        fx->renderShader = engine::Ref<engine::Shader>(rs.shader("Tavrin/ScreenEffect"));
        src = &rs.createTarget(1280, 720);
        dest = &rs.createTarget(1280, 720);
        src->create();
        // The same picture PlainBloom starts from, so both versions filter identical pixels.
        src->image().pixels = sceneImage(1280, 720).pixels;
    }
    void run() { fx->onRenderImage(*src, *dest); }
};

void BM_Bloom_ours(benchmark::State& state) {
    BloomFrame f;
    f.run();  // warms the pool and the material
    // Taken after the warm-up run, so the figure covers the loop alone; dividing by runs gives
    // allocations per frame.
    const long before = gAllocations.load();
    std::int64_t runs = 0;
    for (auto _ : state) {
        f.run();
        ++runs;
    }
    state.counters["allocs_per_frame"] = double(gAllocations.load() - before) / double(runs);
    state.counters["pool_targets"] = f.rs.pool().created();
}
BENCHMARK(BM_Bloom_ours)->Name("Bloom1280/ours")->Unit(benchmark::kMillisecond);

// The same passes written as plain loops over plain arrays.
struct PlainBloom {
    int w = 1280, h = 720, dw = 640, dh = 360;
    std::vector<std::uint8_t> src, a, b, out;
    PlainBloom()
        : src(sceneImage(1280, 720).pixels),
          a(640 * 360 * 4),
          b(640 * 360 * 4),
          out(1280 * 720 * 4) {}

    static int fixedCoord(float c, int size) {
        // Turns a 0..1 coordinate into a texel position with 8 fraction bits; subtracting 0.5 puts
        // texel centres on whole numbers. For the first of 640 columns over a 1280-wide source, c
        // * size is 1, giving 0.5 * 256 = 128: halfway between texels 0 and 1.
        float t = std::clamp(c * float(size) - 0.5f, -2.0f, float(size) + 1.0f);
        return int(std::floor(t * 256.0f));
    }
    static void sample(const std::uint8_t* im, int w, int h, int fx, int fy, std::uint32_t* o) {
        int x0 = fx >> 8, y0 = fy >> 8;
        const std::uint32_t wx = fx & 255, wy = fy & 255;
        // x1 and y1 come from the unclamped x0 and y0. At x0 = -1 both neighbours then end on
        // column 0; clamping x0 first would blend in column 1.
        const int x1 = std::clamp(x0 + 1, 0, w - 1), y1 = std::clamp(y0 + 1, 0, h - 1);
        x0 = std::clamp(x0, 0, w - 1);
        y0 = std::clamp(y0, 0, h - 1);
        const std::uint8_t* p00 = im + (y0 * w + x0) * 4;
        const std::uint8_t* p10 = im + (y0 * w + x1) * 4;
        const std::uint8_t* p01 = im + (y1 * w + x0) * 4;
        const std::uint8_t* p11 = im + (y1 * w + x1) * 4;
        for (int c = 0; c < 4; ++c) {
            const std::uint32_t top = p00[c] * (256 - wx) + p10[c] * wx;
            const std::uint32_t bot = p01[c] * (256 - wx) + p11[c] * wx;
            // The weights of both axes multiply to a total of 65536, so the shift divides them out
            // and 32768 rounds; four 255s give 255 again.
            o[c] = (top * (256 - wy) + bot * wy + 32768) >> 16;
        }
    }
    void brightPass() {
        for (int y = 0; y < dh; ++y) {
            const int fy = fixedCoord((y + 0.5f) / dh, h);
            for (int x = 0; x < dw; ++x) {
                std::uint32_t p[4];
                sample(src.data(), w, h, fixedCoord((x + 0.5f) / dw, w), fy, p);
                // Weights add up to 256, so grey 200 has lum 200. Then k = 72 and each channel
                // becomes (200 * 72 + 127) / 255 = 56; pixels with lum 128 or less turn black.
                const int lum = int((54 * p[0] + 183 * p[1] + 19 * p[2]) >> 8);
                const std::uint32_t k = std::uint32_t(std::clamp(lum - 128, 0, 255));
                std::uint8_t* o = &a[(y * dw + x) * 4];
                for (int c = 0; c < 3; ++c) o[c] = std::uint8_t((p[c] * k + 127) / 255);
                o[3] = 255;
            }
        }
    }
    // One direction of a separable blur. The two buffers must differ, since later pixels still
    // read their unblurred neighbours.
    void blur(const std::vector<std::uint8_t>& from, std::vector<std::uint8_t>& to, float size,
              bool horizontal) {
        // The five weights add up to 256, which the final shift by 8 divides out.
        static const std::uint32_t k[5] = {14, 63, 102, 63, 14};
        // Tap spacing in the same 8-bit fraction as fixedCoord: size 2.58 gives 660, so the outer
        // taps lie 1320 / 256, about 5.16 texels, away.
        const int step = int(std::lround(size * 256.0f));
        for (int y = 0; y < dh; ++y) {
            const int fy = fixedCoord((y + 0.5f) / dh, dh);
            for (int x = 0; x < dw; ++x) {
                const int fx = fixedCoord((x + 0.5f) / dw, dw);
                // Starting at 128 rounds the shift below to nearest; all-white taps reach 65408
                // and still give 255.
                std::uint32_t sum[4] = {128, 128, 128, 128}, p[4];
                for (int t = 0; t < 5; ++t) {
                    const int off = (t - 2) * step;
                    sample(from.data(), dw, dh, horizontal ? fx + off : fx,
                           horizontal ? fy : fy + off, p);
                    for (int c = 0; c < 4; ++c) sum[c] += p[c] * k[t];
                }
                std::uint8_t* o = &to[(y * dw + x) * 4];
                for (int c = 0; c < 4; ++c) o[c] = std::uint8_t(sum[c] >> 8);
            }
        }
    }
    void composite() {
        for (int y = 0; y < h; ++y) {
            const int fy = fixedCoord((y + 0.5f) / h, h);
            // The same screen row on the half-size grid: y = 0 gives -0.25 * 256 = -64, which
            // sample clamps to the top row.
            const int by = fixedCoord((y + 0.5f) / h, dh);
            for (int x = 0; x < w; ++x) {
                std::uint32_t p[4], q[4];
                sample(src.data(), w, h, fixedCoord((x + 0.5f) / w, w), fy, p);
                sample(a.data(), dw, dh, fixedCoord((x + 0.5f) / w, dw), by, q);
                std::uint8_t* o = &out[(y * w + x) * 4];
                // The sum saturates before narrowing: 200 + 100 gives 255, where a bare cast would
                // wrap to 44.
                for (int c = 0; c < 3; ++c)
                    o[c] = std::uint8_t(std::min<std::uint32_t>(255, p[c] + q[c]));
                o[3] = 255;
            }
        }
    }
    void run() {
        brightPass();
        // Each iteration goes a to b and back, so the result ends in a, which composite reads.
        // Spacing widens through 1, 2.58, 4.16 and 5.74 texels.
        for (int i = 0; i < 4; ++i) {
            blur(a, b, 1.0f + float(i) * 1.58f, true);
            blur(b, a, 1.0f + float(i) * 1.58f, false);
        }
        composite();
    }
};

void BM_Bloom_plain(benchmark::State& state) {
    PlainBloom f;
    f.run();
    for (auto _ : state) {
        f.run();
        benchmark::DoNotOptimize(f.out.data());
    }
}
BENCHMARK(BM_Bloom_plain)->Name("Bloom1280/baseline")->Unit(benchmark::kMillisecond);

// --- Screenshot: read the screen and encode it, against libpng alone on the same RGB pixels.

struct ShotFrame {
    UiFrame ui{1280, 720, 2000, 200};
    std::vector<std::uint8_t> rgb;
    ShotFrame() {
        // The screen is drawn once here, outside the timed loops. rgb holds the same pixels for
        // libpng, so its runs time encoding without the read.
        ui.draw();
        rgb = ui.rs.readScreen({0, 0, 1280, 720}, 3).bytes;
    }
};

void BM_Screenshot_ours(benchmark::State& state) {
    ShotFrame f;
    std::size_t bytes = 0;
    for (auto _ : state) {
        render::RenderSystem::Picture p = f.ui.rs.readScreen({0, 0, 1280, 720}, 3);
        std::string error;
        auto png = render::encodePng(p.bytes.data(), p.width, p.height, 3, error);
        bytes = png ? png->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_Screenshot_ours)->Name("Screenshot1280/ours")->Unit(benchmark::kMillisecond);

// Writes a 1280x720 RGB picture, so rgb must hold 2,764,800 bytes. out is cleared but keeps its
// capacity between calls.
void libpngWrite(const std::vector<std::uint8_t>& rgb, int level, std::vector<std::uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, after which the structs are freed and
    // out keeps what was written so far.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return;
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            auto* o = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            o->insert(o->end(), d, d + n);
        },
        nullptr);
    png_set_IHDR(png, info, 1280, 720, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < 720; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgb[std::size_t(y) * 1280 * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

void BM_Screenshot_libpng(benchmark::State& state) {
    ShotFrame f;
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        // The benchmark's Arg is the compression level: 1 for the baseline, 0 for the stored run.
        libpngWrite(f.rgb, int(state.range(0)), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["png_bytes"] = double(out.size());
}
BENCHMARK(BM_Screenshot_libpng)
    ->Arg(1)
    ->Name("Screenshot1280/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Screenshot_libpng)
    ->Arg(0)
    ->Name("Screenshot1280/stored")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The names are those set with Name; /1 and /0 are the Arg values appended to them. The stored
    // row serves as a reference and has no target.
    return benchreport::run(
        argc, argv,
        {{"2,000 sprites + 200 text boxes, 1280x720, vs pixman", "Sprites2000/baseline",
          "Sprites2000/ours", benchreport::Sense::cost, "<= 1.5x"},
         {"bloom 1280x720 (4 iterations) vs plain loops", "Bloom1280/baseline", "Bloom1280/ours",
          benchreport::Sense::cost, "<= 1.5x"},
         {"screenshot 1280x720 (read + PNG) vs libpng level 1", "Screenshot1280/baseline/1",
          "Screenshot1280/ours", benchreport::Sense::cost, "< 2x"},
         {"screenshot vs libpng level 0 (stored, no compression)", "Screenshot1280/stored/0",
          "Screenshot1280/ours", benchreport::Sense::cost, "(for reference)"}});
}
