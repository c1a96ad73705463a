// Field tables of the renderer's components. Names are the ones scripts use. Textures,
// materials and target textures are assets, not objects of the file, so prefabs leave them to
// scripts.
#include "platform/render/RenderFields.h"

#include <string>

#include "platform/engine/FieldRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace render {

namespace {

// Index = value; 0 is no clear flag and is refused.
const std::vector<std::string> kClearFlags = {"", "Skybox", "SolidColor", "Depth", "Nothing"};

std::string meshName(const MeshRenderer& r) {
    return std::string(Mesh::shapeName(r.mesh.get()));
}

// "" takes the mesh away; other names than the shapes' are refused.
bool setMeshName(MeshRenderer& r, const std::string& name) {
    std::shared_ptr<const Mesh> m = Mesh::shape(name);
    if (!m && !name.empty()) return false;
    r.mesh = std::move(m);
    return true;
}

void cameraFields(engine::FieldRegistry& reg) {
    reg.define<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("cullingMask", &Camera::cullingMask)
        .checkedProperty<ClearFlags>(
            "clearFlags", [](const Camera& c) { return c.clearFlags; },
            [](Camera& c, ClearFlags f) {
                const int v = static_cast<int>(f);
                if (v < 1 || v > 4) return false;
                c.clearFlags = f;
                return true;
            })
        .valueNames(kClearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("rect", &Camera::rect);
}

void rendererFields(engine::FieldRegistry& reg) {
    reg.define<Renderer>("Renderer").field("color", &Renderer::color);
    reg.define<MeshRenderer>("MeshRenderer")
        .inherits("Renderer")
        .checkedProperty<std::string>("mesh", &meshName, &setMeshName);
    reg.define<SpriteRenderer>("SpriteRenderer")
        .inherits("Renderer")
        .field("textureRect", &SpriteRenderer::textureRect)
        .field("pivot", &SpriteRenderer::pivot)
        .field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY);
    reg.define<BillboardRenderer>("BillboardRenderer")
        .inherits("Renderer")
        .field("size", &BillboardRenderer::size);
}

}  // namespace

void registerFields(engine::FieldRegistry& fields) {
    cameraFields(fields);
    rendererFields(fields);
}

}  // namespace render
