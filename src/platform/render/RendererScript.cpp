// Renderer and MeshRenderer for scripts: material, tint and the simple meshes.
#include <stdexcept>
#include <string>

#include "platform/render/Mesh.h"
#include "platform/render/RenderScripts.h"
#include "platform/render/Renderer.h"
#include "platform/script/Registry.h"

namespace render {

namespace {

// Gives scripts the material, tint and mesh of renderers. SetMesh looks the shape up by name and
// replaces the mesh only when one is found; an unknown name throws and leaves the old mesh in
// place. Renderer is registered as the base that carries material and color for MeshRenderer.
void setMesh(MeshRenderer& r, const std::string& shape) {
    std::shared_ptr<const Mesh> m = Mesh::shape(shape);
    if (!m)
        throw std::invalid_argument("SetMesh: the shape is quad, box or sphere, not '" + shape +
                                    "'");
    r.mesh = std::move(m);
}

}  // namespace

void registerRenderer(script::Registry& r) {
    r.cls<Renderer>("Renderer", "Something a scene object draws")
        .base<engine::Component>()
        .component()
        .property<&Renderer::material, &Renderer::setMaterial>("material",
                                                               "The material drawn with")
        .variable<&Renderer::color>("color", "Tint multiplied with the material colour")
        .end();
    // Addable, unlike Renderer, which is abstract because draw() is pure virtual and so cannot be
    // created itself.
    r.cls<MeshRenderer>("MeshRenderer", "Draws a simple mesh with the object's transform")
        .base<Renderer>()
        .component()
        .addable()
        .function<&setMesh>("SetMesh", "Selects the mesh: quad, box or sphere")
        .end();
}

}  // namespace render
