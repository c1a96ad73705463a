// Geometry inside a camera pass: projection, clipping against the near plane and a guard band,
// the axis-aligned rectangle fast path, renderer shading state, and screen reading.
#include <algorithm>
#include <cmath>

#include "platform/engine/Matrix4x4.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"

namespace render {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

// A vertex in clip space with its attributes, as the clipper carries it.
struct ClipVertex {
    // The position stays undivided by w until toRaster, because the plane tests and the
    // interpolation at a cut are linear only before the divide.
    Vector4 p;
    float u, v;
    // Colour channels run from 0 to 255 as floats, so a cut edge can hold fractions until toRaster
    // rounds them.
    float r, g, b, a;
};

// Position and attributes share one t, so a vertex made on a cut edge keeps the texture coordinate
// and colour that belong to that point.
ClipVertex lerp(const ClipVertex& x, const ClipVertex& y, float t) {
    auto f = [t](float a, float b) { return a + (b - a) * t; };
    return {{f(x.p.x, y.p.x), f(x.p.y, y.p.y), f(x.p.z, y.p.z), f(x.p.w, y.p.w)},
            f(x.u, y.u),
            f(x.v, y.v),
            f(x.r, y.r),
            f(x.g, y.g),
            f(x.b, y.b),
            f(x.a, y.a)};
}

// Guard band in multiples of w: far enough that little is cut, near enough for 28.4 fixed point.
constexpr float kGuard = 64.0f;

// Signed distance to one of five planes, with zero or more counting as inside. With w = 2, the
// plane of case 1 lies at x = 128, so x = 130 gives -2 and is cut. Opposite guard planes together
// also force w >= 0, since their distances add up to 128 * w.
float planeDistance(const Vector4& p, int plane) {
    switch (plane) {
        case 0:
            return p.z + p.w;  // near: z >= -w
        case 1:
            return kGuard * p.w - p.x;
        case 2:
            return kGuard * p.w + p.x;
        case 3:
            return kGuard * p.w - p.y;
        default:
            return kGuard * p.w + p.y;
    }
}

// Sutherland-Hodgman against the near plane and the guard band; at most 3 + 5 vertices out.
int clipPolygon(ClipVertex* poly, int n) {
    // Each plane reads poly and writes tmp, then copies back, so the next plane works on the
    // result of the last. Both callers' buffers and tmp hold 16 vertices.
    ClipVertex tmp[16];
    for (int plane = 0; plane < 5 && n > 0; ++plane) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const ClipVertex& a = poly[i];
            const ClipVertex& b = poly[(i + 1) % n];
            const float da = planeDistance(a.p, plane), db = planeDistance(b.p, plane);
            // Each edge emits its start point if that is inside, then the crossing point if its
            // ends lie on different sides. This keeps the winding order of the polygon.
            if (da >= 0) tmp[m++] = a;
            // The differing signs guarantee a non-zero divisor. With da = 3 and db = -1, t is 3 /
            // 4, so the new vertex lies three quarters of the way from a to b.
            if ((da >= 0) != (db >= 0)) tmp[m++] = lerp(a, b, da / (da - db));
        }
        n = std::min(m, 15);
        std::copy_n(tmp, n, poly);
    }
    return n;
}

struct Viewport {
    float x0, y0, w, h;  // image space: x0 left, y0 top
};

// Divides by w and maps to pixels with y pointing down. In a viewport 800 wide starting at 0, x /
// w = 0.5 gives (0.25 + 0.5) * 800 = 600, while y / w = 1 lands on the top edge y0. Depth goes
// from -1..1 to 0..1. Texture coordinates are passed on undivided, next to 1 / w.
RasterVertex toRaster(const ClipVertex& c, const Viewport& vp) {
    const float iw = 1.0f / c.p.w;
    RasterVertex r;
    r.x = vp.x0 + (c.p.x * iw * 0.5f + 0.5f) * vp.w;
    r.y = vp.y0 + (0.5f - c.p.y * iw * 0.5f) * vp.h;
    r.z = c.p.z * iw * 0.5f + 0.5f;
    r.invW = iw;
    r.u = c.u;
    r.v = c.v;
    // Adding 0.5 before the truncating cast rounds to nearest, and the clamp keeps the value
    // within a byte: 127.6 becomes 128.
    auto q = [](float f) { return static_cast<std::uint8_t>(std::clamp(f + 0.5f, 0.0f, 255.0f)); };
    r.color = {q(c.r), q(c.g), q(c.b), q(c.a)};
    return r;
}

// The camera's rectangle counts y from the bottom, the image from the top. With a target 600 high,
// a rectangle at y = 100 with height 200 starts at row 600 - 300 = 300.
Viewport viewportOf(const Camera& camera, const RenderTexture& target) {
    engine::Rect r = camera.pixelRect();
    return {r.x, static_cast<float>(target.heightPx()) - (r.y + r.height), r.width, r.height};
}

// The guard band lets triangles reach far past the viewport, so this rectangle travels in the
// raster state as the pixel limit.
PixelRect clipOf(const Viewport& vp) {
    return {static_cast<int>(vp.x0), static_cast<int>(vp.y0), static_cast<int>(vp.x0 + vp.w),
            static_cast<int>(vp.y0 + vp.h)};
}

void drawClipped(RenderDevice& device, RenderTexture& target, const RasterState& st,
                 const Viewport& vp, ClipVertex (&tri)[3]) {
    // The clipper works in place and can add vertices, hence a copy in a larger buffer.
    ClipVertex poly[16] = {tri[0], tri[1], tri[2]};
    const int n = clipPolygon(poly, 3);
    if (n < 3) return;
    // A polygon of n vertices yields n - 2 triangles, and clipPolygon returns at most 15, so at
    // most 39 of these 42 entries are used.
    RasterVertex fan[3 * 14];
    int k = 0;
    const RasterVertex first = toRaster(poly[0], vp);
    RasterVertex prev = toRaster(poly[1], vp);
    // All triangles share the first vertex, which is enough because a clipped triangle stays
    // convex. Four vertices give (0, 1, 2) and (0, 2, 3).
    for (int i = 2; i < n; ++i) {
        RasterVertex cur = toRaster(poly[i], vp);
        fan[k++] = first;
        fan[k++] = prev;
        fan[k++] = cur;
        prev = cur;
    }
    device.drawTriangles(target, st, std::span<const RasterVertex>(fan, std::size_t(k)));
}

}  // namespace

// Builds the device state for one draw from the material, the renderer's colour and the active
// target. It needs the target of the running pass to be set, because the clip rectangle is
// measured against it.
RasterState RenderSystem::stateFor(const Renderer& renderer, const engine::Texture* texture,
                                   const Camera& camera) {
    const engine::Material* m = renderer.material();
    const PassProgram* p = nullptr;
    // The program comes from the material's shader, or its shader name if no shader object is set.
    // If that finds nothing, the renderer's default program is tried, then the default-constructed
    // pass below.
    if (m) p = programs_.find(m->shader() ? m->shader()->programName() : m->shaderName(), 0);
    if (!p) p = programs_.find(renderer.defaultProgram(), 0);
    static const PassProgram kFallback;
    const DrawPass& dp = p ? p->draw : kFallback.draw;
    const ValueLookup values{m, &globals_};
    RasterState st;
    st.blend = dp.blend;
    st.depthTest = dp.depthTest;
    st.depthWrite = dp.depthWrite;
    const engine::Texture* tex = dp.texture ? values.getTexture(dp.texture) : nullptr;
    // The texture named by the program wins; the caller's texture is used only if that lookup
    // gives none.
    if (!tex) tex = texture;
    st.texture.image = tex ? &tex->image() : nullptr;
    // Only a render texture carries a filter mode here. For other textures, and for null, the cast
    // gives null and the sampler keeps its default.
    if (auto* rt = dynamic_cast<const RenderTexture*>(tex))
        st.texture.bilinear = rt->filter() == FilterMode::bilinear;
    engine::Color c =
        dp.color ? values.getColor(dp.color, engine::Color::white()) : engine::Color::white();
    st.tint = (c * renderer.color).toColor32();
    if (dp.screenTexture) {
        const engine::Texture* s = values.getTexture(dp.screenTexture);
        st.screenTexture = s ? &s->image() : nullptr;
        st.distortion = values.getFloat(dp.distortion ? dp.distortion : "", 0.05f);
    }
    st.clip = clipOf(viewportOf(camera, activeTarget()));
    return st;
}

void RenderSystem::drawMesh(Camera& camera, const Mesh& mesh, const engine::Matrix4x4& model,
                            const Renderer& renderer, const engine::Texture* texture) {
    RenderTexture& target = activeTarget();
    const RasterState st = stateFor(renderer, texture, camera);
    const engine::Matrix4x4 mvp = camera.viewProjection() * model;
    const Viewport vp = viewportOf(camera, target);
    auto vertex = [&](std::uint32_t i) {
        const Vector3& p = mesh.vertices[i];
        ClipVertex c;
        c.p = mvp * Vector4{p.x, p.y, p.z, 1.0f};
        Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2{};
        c.u = uv.x;
        c.v = uv.y;
        engine::Color32 col =
            i < mesh.colors.size() ? mesh.colors[i] : engine::Color32{255, 255, 255, 255};
        c.r = col.r, c.g = col.g, c.b = col.b, c.a = col.a;
        return c;
    };
    // The condition t + 2 < size ignores leftover indices: with 7 indices, triangles start at 0
    // and 3 and the last index is dropped.
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        // An index beyond the vertex array drops just that triangle. The vertex lambda checks only
        // the uv and colour arrays, so this test must come first.
        if (mesh.triangles[t] >= mesh.vertices.size() ||
            mesh.triangles[t + 1] >= mesh.vertices.size() ||
            mesh.triangles[t + 2] >= mesh.vertices.size())
            continue;
        ClipVertex tri[3] = {vertex(mesh.triangles[t]), vertex(mesh.triangles[t + 1]),
                             vertex(mesh.triangles[t + 2])};
        drawClipped(*device_, target, st, vp, tri);
    }
}

void RenderSystem::drawQuad(Camera& camera, const Vector3 (&corners)[4], const Vector2 (&uv)[4],
                            const RasterState& state) {
    RenderTexture& target = activeTarget();
    const engine::Matrix4x4 vpm = camera.viewProjection();
    const Viewport vp = viewportOf(camera, target);
    ClipVertex c[4];
    for (int i = 0; i < 4; ++i) {
        c[i].p = vpm * Vector4{corners[i].x, corners[i].y, corners[i].z, 1.0f};
        c[i].u = uv[i].x;
        c[i].v = uv[i].y;
        // Corners are plain white, so the quad's colour is left to the tint in the state.
        c[i].r = c[i].g = c[i].b = c[i].a = 255;
    }
    // Screen-aligned rectangles (sprites and widgets under an orthographic camera) take the
    // rectangle path, which covers exactly the pixels of the two triangles.
    const bool flat = c[0].p.w == 1.0f && c[1].p.w == 1.0f && c[2].p.w == 1.0f && c[3].p.w == 1.0f;
    if (flat) {
        RasterVertex r[4];
        for (int i = 0; i < 4; ++i) r[i] = toRaster(c[i], vp);
        // The comparisons are exact and also fix the corner order on screen: 0 bottom left, 1 top
        // left, 2 top right, 3 bottom right. A rotated or mirrored quad fails them and is drawn as
        // two triangles.
        const bool aligned = r[0].x == r[1].x && r[2].x == r[3].x && r[0].y == r[3].y &&
                             r[1].y == r[2].y && r[0].x < r[2].x && r[1].y < r[0].y &&
                             r[0].z == r[2].z && r[0].z == r[1].z && r[0].z == r[3].z &&
                             uv[0].x == uv[1].x && uv[2].x == uv[3].x && uv[0].y == uv[3].y &&
                             uv[1].y == uv[2].y;
        if (aligned) {
            device_->drawRect(
                target, state,
                {r[0].x, r[1].y, r[2].x, r[0].y, uv[0].x, uv[0].y, uv[2].x, uv[2].y, r[0].z});
            return;
        }
    }
    ClipVertex t1[3] = {c[0], c[1], c[2]};
    ClipVertex t2[3] = {c[0], c[2], c[3]};
    drawClipped(*device_, target, state, vp, t1);
    drawClipped(*device_, target, state, vp, t2);
}

RenderSystem::Picture RenderSystem::readScreen(engine::Rect rect, int channels) {
    RenderTexture& s = screen();
    channels = channels == 4 ? 4 : 3;
    const int h = s.heightPx();
    // Converts to top-down rows and widens to whole pixels, so partly covered ones are included.
    // With h = 600, y from 10.2 to 20.7 gives rows 579 up to, but not including, 590.
    PixelRect r{
        static_cast<int>(std::floor(rect.xMin())), h - static_cast<int>(std::ceil(rect.yMax())),
        static_cast<int>(std::ceil(rect.xMax())), h - static_cast<int>(std::floor(rect.yMin()))};
    r = r.intersect(s.image().pixels.empty() ? PixelRect{} : PixelRect{0, 0, s.widthPx(), h});
    Picture p;
    p.channels = channels;
    // An area outside the screen returns a picture with only its channel count set, and the device
    // is not asked to read.
    if (r.empty()) return p;
    p.width = r.x1 - r.x0;
    p.height = r.y1 - r.y0;
    device_->read(s, r, channels, p.bytes);
    return p;
}

}  // namespace render
