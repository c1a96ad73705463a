// The software rasteriser. Compiled with -ffp-contract=off (see CMakeLists.txt): a fused
// multiply-add would round differently from the separate operations written here.
#include "platform/render/Raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/render/PixelMath.h"

// The four-pixel loops use SSE2 (every x86-64 processor has it); elsewhere, or built with
// TAVRIN_RASTER_SCALAR (the test of the plain loops), the one-pixel loops do all the work.
#if defined(__SSE2__) && !defined(TAVRIN_RASTER_SCALAR)
#define TAVRIN_RASTER_SSE2 1
#include <emmintrin.h>
#endif

namespace render {

using engine::Color32;

PixelRect PixelRect::intersect(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

namespace {

constexpr float kMaxCoord = float(1 << 24);

// 28.4 fixed point, rounded to nearest.
std::int64_t toFixed(float v) {
    v = std::clamp(v, -kMaxCoord, kMaxCoord);
    return static_cast<std::int64_t>(std::floor(v * 16.0f + 0.5f));
}

// Smallest n with n * 16 + 8 >= f: the first pixel whose centre lies at or after f.
int firstCentreAtOrAfter(std::int64_t f) {
    std::int64_t t = f - 8;
    return static_cast<int>(t >= 0 ? (t + 15) / 16 : -((-t) / 16));
}

std::uint32_t quantDepth(float z) {
    return static_cast<std::uint32_t>(z * 16777215.0f + 0.5f);
}

bool depthPasses(DepthTest t, std::uint32_t z, std::uint32_t stored) {
    switch (t) {
        case DepthTest::always:
            return true;
        case DepthTest::less:
            return z < stored;
        case DepthTest::lessEqual:
            return z <= stored;
    }
    return true;
}

inline void blendPixel(std::uint8_t* d, std::uint32_t s, Blend b) {
    switch (b) {
        case Blend::opaque:
            px::store(d, s);
            return;
        case Blend::alpha: {
            const std::uint32_t a = s >> 24;
            if (a == 0) return;
            if (a == 255) {
                px::store(d, s);
                return;
            }
            px::store(d, px::over(s, px::load(d)));
            return;
        }
        case Blend::additive: {
            const std::uint32_t a = s >> 24;
            for (int c = 0; c < 3; ++c) {
                std::uint32_t v = d[c] + px::div255(((s >> (8 * c)) & 255) * a);
                d[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 255));
            }
            return;
        }
    }
}

// The colour a fragment takes before blending.
struct Shading {
    const RasterState& st;
    const Surface& target;
    std::uint32_t tint;

    std::uint32_t texel(float u, float v) const {
        const engine::Image* im = st.texture.image;
        if (!im || im->pixels.empty()) return 0xFFFFFFFFu;
        int fx = px::texelFixed(u, im->width), fy = px::texelFixed(1.0f - v, im->height);
        return st.texture.bilinear ? px::bilinear(*im, fx, fy) : px::nearest(*im, fx, fy);
    }
    std::uint32_t shade(int x, int y, float u, float v, std::uint32_t color) const {
        std::uint32_t t = texel(u, v);
        if (st.screenTexture && !st.screenTexture->pixels.empty()) {
            float su = (static_cast<float>(x) + 0.5f) / static_cast<float>(target.width);
            float sv = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(target.height);
            su += (static_cast<float>(t & 255) / 255.0f - 0.5f) * st.distortion;
            sv += (static_cast<float>((t >> 8) & 255) / 255.0f - 0.5f) * st.distortion;
            const engine::Image& sc = *st.screenTexture;
            t = px::bilinear(sc, px::texelFixed(su, sc.width),
                             px::texelFixed(1.0f - sv, sc.height));
            t |= 0xFF000000u;
        }
        return px::modulate(t, color);
    }
};

struct Edge {
    std::int64_t a, b, c;  // E(x, y) = a * x + b * y + c, in fixed units
    std::int64_t bias;
    Edge(std::int64_t px, std::int64_t py, std::int64_t qx, std::int64_t qy) {
        const std::int64_t dx = qx - px, dy = qy - py;
        a = -dy;
        b = dx;
        c = dy * px - dx * py;
        // Top-left rule (rows grow downwards): pixels on a top or left edge belong to the
        // triangle, on the other edges to the neighbour.
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        bias = topLeft ? 0 : -1;
    }
    std::int64_t at(std::int64_t x, std::int64_t y) const { return a * x + b * y + c; }
};

// One axis-aligned rectangle's rows, for one blend mode (the mode is fixed per draw).
struct RectJob {
    Surface* s;
    const RasterState* st;
    int cx0, cx1, cy0, cy1;
    std::uint32_t zq, tint;
    const engine::Image* image;  // nullptr: solid tint
    const px::BilinearTap* columns = nullptr;
    float v1 = 0, dv = 0, y0 = 0;
    bool useDepth;
};

#if defined(TAVRIN_RASTER_SSE2)
// Four pixels at a time in 16-bit lanes: the same integer steps as lerpPacked and over, lane by
// lane, so the pictures are the same as the one-pixel loop's.
inline __m128i lerpLanes(__m128i a, __m128i b, __m128i w) {
    const __m128i iw = _mm_sub_epi16(_mm_set1_epi16(256), w);
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(a, iw), _mm_mullo_epi16(b, w));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_set1_epi16(128)), 8);
}
inline __m128i overLanes(__m128i s, __m128i d) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    const __m128i opaque = _mm_or_si128(s, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
    __m128i x = _mm_add_epi16(_mm_mullo_epi16(opaque, a), _mm_mullo_epi16(d, ia));
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
inline __m128i weightLanes(std::uint32_t w0, std::uint32_t w1) {
    const auto a = static_cast<short>(w0), b = static_cast<short>(w1);
    return _mm_set_epi16(b, b, b, b, a, a, a, a);
}

// Per-draw column data for the four-pixel loop: where each pixel's texel pair starts in the
// blended row, and the weights already spread over the lanes. A pair always reads texels l and
// l + 1: where the tap clamps to one texel (right == left) the weight becomes 0, which gives
// the left texel exactly as before (the row carries one spare texel for that read).
struct WideColumns {
    std::vector<std::uint32_t> left;
    // Lane weights of pixels 4k, 4k + 1 (lo) and 4k + 2, 4k + 3 (hi), as stored vectors.
    std::vector<std::array<std::int16_t, 8>> weightsLo, weightsHi;
    void build(const px::BilinearTap* cols, int n, std::uint32_t first) {
        left.resize(std::size_t(n));
        for (int i = 0; i < n; ++i) left[i] = cols[i].off0 / 4 - first;
        auto w = [cols](int i) { return cols[i].off1 == cols[i].off0 ? 0u : cols[i].w; };
        weightsLo.resize(std::size_t(n / 4));
        weightsHi.resize(std::size_t(n / 4));
        for (int i = 0; i + 4 <= n; i += 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(weightsLo[i / 4].data()),
                             weightLanes(w(i), w(i + 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(weightsHi[i / 4].data()),
                             weightLanes(w(i + 2), w(i + 3)));
        }
    }
};

// Texels l and l + 1 of the blended row, as the low 64 bits.
inline __m128i texelPair(const std::uint32_t* blended, std::uint32_t l) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(blended + l));
}

// Alpha-blends pixels [0, n) of a row; returns how many it did (a multiple of four).
int overRowWide(std::uint8_t* row, int n, const std::uint32_t* blended, const WideColumns* cols,
                std::uint32_t solid) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i lo, hi;
        if (blended) {
            const std::uint32_t* l = cols->left.data() + i;
            // Lefts of two pixels in the low half, their rights in the high half.
            const __m128i p01 =
                _mm_unpacklo_epi32(texelPair(blended, l[0]), texelPair(blended, l[1]));
            const __m128i p23 =
                _mm_unpacklo_epi32(texelPair(blended, l[2]), texelPair(blended, l[3]));
            lo = lerpLanes(
                _mm_unpacklo_epi8(p01, zero), _mm_unpackhi_epi8(p01, zero),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols->weightsLo[i / 4].data())));
            hi = lerpLanes(
                _mm_unpacklo_epi8(p23, zero), _mm_unpackhi_epi8(p23, zero),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols->weightsHi[i / 4].data())));
        } else {
            lo = hi = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(solid)), zero);
        }
        __m128i* p = reinterpret_cast<__m128i*>(row + std::size_t(i) * 4);
        // Four clear sources leave the row as it is, four opaque ones replace it: what "over"
        // gives for alpha 0 and 255, exactly.
        const __m128i src = _mm_packus_epi16(lo, hi);
        const __m128i alpha = _mm_srli_epi32(src, 24);
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
        if (clear == 0xFFFF) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xFFFF) {
            _mm_storeu_si128(p, src);
            continue;
        }
        const __m128i d = _mm_loadu_si128(p);
        lo = overLanes(lo, _mm_unpacklo_epi8(d, zero));
        hi = overLanes(hi, _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
    }
    return i;
}
#endif

// out[t] = the texel t of row r0 blended towards row r1 by w / 256 (lerpPacked per texel).
void blendRows(std::uint32_t* out, const std::uint8_t* r0, const std::uint8_t* r1,
               std::uint32_t count, std::uint32_t w) {
    if (w == 0) {  // lerpPacked gives the first row exactly
        std::memcpy(out, r0, std::size_t(count) * 4);
        return;
    }
    std::uint32_t t = 0;
#if defined(TAVRIN_RASTER_SSE2)
    const __m128i zero = _mm_setzero_si128(), wv = _mm_set1_epi16(static_cast<short>(w));
    for (; t + 4 <= count; t += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + t * 4));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + t * 4));
        const __m128i lo = lerpLanes(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), wv);
        const __m128i hi = lerpLanes(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), wv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; t < count; ++t) out[t] = px::lerpPacked(px::load(r0 + t * 4), px::load(r1 + t * 4), w);
}

template <Blend B>
void rectRows(const RectJob& j) {
    const bool white = j.tint == 0xFFFFFFFFu;
    const engine::Image* im = j.image;
    const int n = j.cx1 - j.cx0;
    // The texels the columns read, blended between the two source rows once per row.
    std::uint32_t first = 0, count = 0;
    thread_local std::vector<std::uint32_t> blended;
    if (im) {
        first = std::min(j.columns[0].off0, j.columns[n - 1].off0) / 4;
        const std::uint32_t last = std::max(j.columns[0].off1, j.columns[n - 1].off1) / 4;
        count = last - first + 1;
        blended.resize(count + 1);  // the spare texel of the four-pixel loop's pairs
        blended[count] = 0;
    }
    const std::size_t stride = im ? std::size_t(im->width) * 4 : 0;
#if defined(TAVRIN_RASTER_SSE2)
    // Textured with a white tint, or solid, without depth: four pixels at a time.
    const bool wideOk = B == Blend::alpha && !j.useDepth && (!im || white);
    thread_local WideColumns wide;
    if (wideOk && im) wide.build(j.columns, n, first);
#endif
    for (int y = j.cy0; y < j.cy1; ++y) {
        std::uint8_t* row = j.s->rgba + (std::size_t(y) * j.s->width + j.cx0) * 4;
        std::uint32_t* drow =
            j.useDepth ? j.s->depth + std::size_t(y) * j.s->width + j.cx0 : nullptr;
        if (im) {
            const float v = j.v1 + ((static_cast<float>(y) + 0.5f) - j.y0) * j.dv;
            int f = px::texelFixed(1.0f - v, im->height);
            if (!j.st->texture.bilinear) f = ((f + 128) >> 8) << 8;
            const px::BilinearTap ty = px::bilinearTap(f, static_cast<int>(im->height));
            const std::uint8_t* r0 = im->pixels.data() + (ty.off0 / 4) * stride + first * 4;
            const std::uint8_t* r1 = im->pixels.data() + (ty.off1 / 4) * stride + first * 4;
            blendRows(blended.data(), r0, r1, count, ty.w);
        }
        int i = 0;
#if defined(TAVRIN_RASTER_SSE2)
        if constexpr (B == Blend::alpha) {
            if (wideOk) i = overRowWide(row, n, im ? blended.data() : nullptr, &wide, j.tint);
        }
        row += std::size_t(i) * 4;
#endif
        for (; i < n; ++i, row += 4) {
            if (drow) {
                if (!depthPasses(j.st->depthTest, j.zq, drow[i])) continue;
                if (j.st->depthWrite) drow[i] = j.zq;
            }
            std::uint32_t c = j.tint;
            if (im) {
                const px::BilinearTap& x = j.columns[i];
                c = px::lerpPacked(blended[x.off0 / 4 - first], blended[x.off1 / 4 - first], x.w);
                if (!white) c = px::modulate(c, j.tint);
            }
            blendPixel(row, c, B);
        }
    }
}

}  // namespace

Color32 sampleImage(const Sampler& s, float u, float v) {
    if (!s.image || s.image->pixels.empty()) return {255, 255, 255, 255};
    int fx = px::texelFixed(u, s.image->width), fy = px::texelFixed(1.0f - v, s.image->height);
    return px::unpack(s.bilinear ? px::bilinear(*s.image, fx, fy) : px::nearest(*s.image, fx, fy));
}

void clearSurface(Surface& s, const PixelRect& rect, bool color, Color32 c, bool depth) {
    PixelRect r = rect.intersect(s.bounds());
    if (r.empty()) return;
    const std::uint32_t v = px::pack(c);
    for (int y = r.y0; y < r.y1; ++y) {
        if (color) {
            std::uint8_t* row = s.rgba + (std::size_t(y) * s.width + r.x0) * 4;
            for (int x = r.x0; x < r.x1; ++x, row += 4) px::store(row, v);
        }
        if (depth && s.depth)
            std::fill_n(s.depth + std::size_t(y) * s.width + r.x0, r.x1 - r.x0, kDepthFar);
    }
}

void drawTriangle(Surface& s, const RasterState& st, const RasterVertex& va, const RasterVertex& vb,
                  const RasterVertex& vc) {
    const RasterVertex* v[3] = {&va, &vb, &vc};
    std::int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) X[i] = toFixed(v[i]->x), Y[i] = toFixed(v[i]->y);
    std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) return;
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }
    const PixelRect clip = st.clip.intersect(s.bounds());
    const int minX = std::max(clip.x0, int(std::min({X[0], X[1], X[2]}) >> 4));
    const int maxX = std::min(clip.x1 - 1, int(std::max({X[0], X[1], X[2]}) >> 4));
    const int minY = std::max(clip.y0, int(std::min({Y[0], Y[1], Y[2]}) >> 4));
    const int maxY = std::min(clip.y1 - 1, int(std::max({Y[0], Y[1], Y[2]}) >> 4));
    if (minX > maxX || minY > maxY) return;

    // Edge i is opposite vertex i, so its value is vertex i's barycentric weight × area.
    const Edge e[3] = {Edge(X[1], Y[1], X[2], Y[2]), Edge(X[2], Y[2], X[0], Y[0]),
                       Edge(X[0], Y[0], X[1], Y[1])};
    const float inv = 1.0f / static_cast<float>(area);
    const bool sameColor = v[0]->color == v[1]->color && v[1]->color == v[2]->color;
    const std::uint32_t tint = px::pack(st.tint);
    const Shading shading{st, s, tint};
    float uw[3], vw[3];
    for (int i = 0; i < 3; ++i) uw[i] = v[i]->u * v[i]->invW, vw[i] = v[i]->v * v[i]->invW;

    for (int y = minY; y <= maxY; ++y) {
        const std::int64_t py = std::int64_t(y) * 16 + 8;
        std::int64_t px0 = std::int64_t(minX) * 16 + 8;
        std::int64_t w[3];
        for (int i = 0; i < 3; ++i) w[i] = e[i].at(px0, py);
        std::uint8_t* row = s.rgba + std::size_t(y) * s.width * 4;
        std::uint32_t* drow = s.depth ? s.depth + std::size_t(y) * s.width : nullptr;
        for (int x = minX; x <= maxX; ++x) {
            const bool inside =
                w[0] + e[0].bias >= 0 && w[1] + e[1].bias >= 0 && w[2] + e[2].bias >= 0;
            if (inside) {
                const float b0 = static_cast<float>(w[0]) * inv;
                const float b1 = static_cast<float>(w[1]) * inv;
                const float b2 = static_cast<float>(w[2]) * inv;
                const float z = v[0]->z * b0 + v[1]->z * b1 + v[2]->z * b2;
                bool keep = z >= 0.0f && z <= 1.0f;
                const std::uint32_t zq = keep ? quantDepth(z) : 0;
                if (keep && drow && !depthPasses(st.depthTest, zq, drow[x])) keep = false;
                if (keep) {
                    const float iw = v[0]->invW * b0 + v[1]->invW * b1 + v[2]->invW * b2;
                    const float u = (uw[0] * b0 + uw[1] * b1 + uw[2] * b2) / iw;
                    const float tv = (vw[0] * b0 + vw[1] * b1 + vw[2] * b2) / iw;
                    std::uint32_t color = px::pack(v[0]->color);
                    if (!sameColor) {
                        Color32 c;
                        auto mix = [&](std::uint8_t Color32::*ch) {
                            float f = float(v[0]->color.*ch) * b0 + float(v[1]->color.*ch) * b1 +
                                      float(v[2]->color.*ch) * b2;
                            return static_cast<std::uint8_t>(std::clamp(f + 0.5f, 0.0f, 255.0f));
                        };
                        c.r = mix(&Color32::r), c.g = mix(&Color32::g), c.b = mix(&Color32::b);
                        c.a = mix(&Color32::a);
                        color = px::pack(c);
                    }
                    color = px::modulate(color, tint);
                    blendPixel(row + x * 4, shading.shade(x, y, u, tv, color), st.blend);
                    if (drow && st.depthWrite) drow[x] = zq;
                }
            }
            for (int i = 0; i < 3; ++i) w[i] += e[i].a * 16;
        }
    }
}

void drawRect(Surface& s, const RasterState& st, float x0, float y0, float x1, float y1, float u0,
              float v0, float u1, float v1, float z) {
    const PixelRect clip = st.clip.intersect(s.bounds());
    const std::int64_t X0 = toFixed(x0), X1 = toFixed(x1), Y0 = toFixed(y0), Y1 = toFixed(y1);
    const int cx0 = std::max(clip.x0, firstCentreAtOrAfter(X0));
    const int cx1 = std::min(clip.x1, firstCentreAtOrAfter(X1));
    const int cy0 = std::max(clip.y0, firstCentreAtOrAfter(Y0));
    const int cy1 = std::min(clip.y1, firstCentreAtOrAfter(Y1));
    if (cx0 >= cx1 || cy0 >= cy1 || z < 0.0f || z > 1.0f) return;
    const std::uint32_t zq = quantDepth(z);
    const std::uint32_t tint = px::pack(st.tint);
    const engine::Image* im = st.texture.image;
    const bool textured = im && !im->pixels.empty() && !st.screenTexture;
    if (st.screenTexture) {
        // Distortion is rare on rectangles: take the general per-pixel route.
        RasterVertex a{x0, y1, z, 1, u0, v0}, b{x0, y0, z, 1, u0, v1}, c{x1, y0, z, 1, u1, v1},
            d{x1, y1, z, 1, u1, v0};
        drawTriangle(s, st, a, b, c);
        drawTriangle(s, st, a, c, d);
        return;
    }
    RectJob job;
    job.s = &s;
    job.st = &st;
    job.cx0 = cx0, job.cx1 = cx1, job.cy0 = cy0, job.cy1 = cy1;
    job.zq = zq;
    job.tint = tint;
    job.image = textured ? im : nullptr;
    job.useDepth = s.depth && (st.depthTest != DepthTest::always || st.depthWrite);
    if (textured) {
        // Column taps are the same on every row: work them out once.
        thread_local std::vector<px::BilinearTap> columns;
        columns.resize(std::size_t(cx1 - cx0));
        const float du = (u1 - u0) / (x1 - x0);
        for (int x = cx0; x < cx1; ++x) {
            const float u = u0 + ((static_cast<float>(x) + 0.5f) - x0) * du;
            int f = px::texelFixed(u, im->width);
            // Nearest sampling is the bilinear tap rounded to a whole texel.
            if (!st.texture.bilinear) f = ((f + 128) >> 8) << 8;
            columns[x - cx0] = px::bilinearTap(f, static_cast<int>(im->width));
        }
        job.columns = columns.data();
        job.v1 = v1;
        job.dv = (v0 - v1) / (y1 - y0);
        job.y0 = y0;
    }
    switch (st.blend) {
        case Blend::opaque:
            rectRows<Blend::opaque>(job);
            break;
        case Blend::alpha:
            rectRows<Blend::alpha>(job);
            break;
        case Blend::additive:
            rectRows<Blend::additive>(job);
            break;
    }
}

}  // namespace render
