// Simple shapes.
#include "platform/render/Mesh.h"

#include <cmath>

#include "platform/engine/MathUtil.h"

namespace render {

using engine::Vector2;
using engine::Vector3;

// Builds the vertex, uv and index lists of a quad, a box and a sphere. The quad, the box and the
// default sphere are kept as shared const meshes, and shape and shapeName search one table of them
// by name or by address. coloredBox starts from a fresh makeBox result instead, so its colours
// never touch the shared box.
std::shared_ptr<const Mesh> Mesh::quad() {
    static const std::shared_ptr<const Mesh> kQuad = [] {
        auto m = std::make_shared<Mesh>();
        m->vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
        m->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        m->triangles = {0, 1, 2, 0, 2, 3};
        return m;
    }();
    return kQuad;
}

namespace {

std::shared_ptr<Mesh> makeBox() {
    auto m = std::make_shared<Mesh>();
    // Per face: its normal axis and two axes spanning it.
    const Vector3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const Vector3& n : normals) {
        // Picks an axis at right angles to the normal: x for the top and bottom faces, y for the
        // others. The cross product gives the third: normal +x and u = +y make v = +z.
        Vector3 u = std::abs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
        Vector3 v = Vector3::cross(n, u);
        // Each face indexes its own four vertices, starting at 0, 4, 8 and so on.
        auto base = static_cast<std::uint32_t>(m->vertices.size());
        const Vector2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const Vector2& c : corners) {
            m->vertices.push_back(n * 0.5f + u * (c.x * 0.5f) + v * (c.y * 0.5f));
            m->uv.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->triangles.push_back(base + i);
    }
    return m;
}

}  // namespace

std::shared_ptr<const Mesh> Mesh::box() {
    static const std::shared_ptr<const Mesh> kBox = makeBox();
    return kBox;
}

std::shared_ptr<Mesh> Mesh::coloredBox(const engine::Color32 (&faces)[6]) {
    auto m = makeBox();
    // Follows makeBox's face order, so faces[1] colours vertices 4 to 7.
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < 4; ++i) m->colors.push_back(faces[f]);
    return m;
}

std::shared_ptr<const Mesh> Mesh::sphere(int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    auto m = std::make_shared<Mesh>();
    for (int r = 0; r <= rings; ++r) {
        const float lat = engine::math::kPi * (static_cast<float>(r) / static_cast<float>(rings));
        // The last column repeats the first one's positions with u = 1 instead of 0, so a texture
        // does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float lon =
                2.0f * engine::math::kPi * (static_cast<float>(s) / static_cast<float>(segments));
            m->vertices.push_back({0.5f * std::sin(lat) * std::cos(lon), 0.5f * std::cos(lat),
                                   0.5f * std::sin(lat) * std::sin(lon)});
            m->uv.push_back({static_cast<float>(s) / static_cast<float>(segments),
                             1.0f - static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r < std::uint32_t(rings); ++r)
        for (std::uint32_t s = 0; s < std::uint32_t(segments); ++s) {
            // The same column in two neighbouring rings: with 24 segments a row is 25 vertices, so
            // r = 1, s = 2 gives 27 and 52.
            const std::uint32_t a = r * row + s, b = a + row;
            for (std::uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m->triangles.push_back(i);
        }
    return m;
}

namespace {
struct Shape {
    std::string_view name;
    std::shared_ptr<const Mesh> mesh;
};
const Shape (&shapes())[3] {
    // Mesh::sphere builds a new mesh per call; this table holds the one that counts as shared.
    static const Shape kShapes[3] = {
        {"quad", Mesh::quad()}, {"box", Mesh::box()}, {"sphere", Mesh::sphere()}};
    return kShapes;
}
}  // namespace

std::shared_ptr<const Mesh> Mesh::shape(std::string_view name) {
    for (const Shape& s : shapes())
        if (s.name == name) return s.mesh;
    return nullptr;
}

std::string_view Mesh::shapeName(const Mesh* mesh) {
    // Compared by address, so an equal mesh from another sphere call has no name.
    for (const Shape& s : shapes())
        if (mesh && s.mesh.get() == mesh) return s.name;
    return {};
}

}  // namespace render
