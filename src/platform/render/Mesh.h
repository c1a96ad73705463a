// Triangle meshes in an object's local space, and the simple shapes the renderers draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace render {

struct Mesh {
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Vector2> uv;       // one per vertex, or empty
    std::vector<engine::Color32> colors;   // one per vertex, or empty (white)
    std::vector<std::uint32_t> triangles;  // three indices per triangle

    // A unit quad in the xy plane facing -z (towards a camera looking +z), centred.
    static std::shared_ptr<const Mesh> quad();
    // A unit cube centred on the origin, four vertices per face (faces can be coloured alone).
    static std::shared_ptr<const Mesh> box();
    // A sphere of diameter 1 made of `rings` latitude bands and `segments` longitude ones.
    static std::shared_ptr<const Mesh> sphere(int rings = 12, int segments = 24);
    // The shared mesh of a simple shape by name ("quad", "box", "sphere"), nullptr for another
    // name; and the name of a shared shape mesh ("" for any other mesh).
    static std::shared_ptr<const Mesh> shape(std::string_view name);
    static std::string_view shapeName(const Mesh* mesh);
    // Copies of a box whose six faces carry the given colours (+x, -x, +y, -y, +z, -z).
    static std::shared_ptr<Mesh> coloredBox(const engine::Color32 (&faces)[6]);
};

}  // namespace render
