// The renderers' geometry.
#include "platform/render/Renderer.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace render {

using engine::Vector2;
using engine::Vector3;

// Works out a renderer's place in the drawing order and supplies its geometry. Renderers join the
// render system when enabled and leave it when disabled; in between, draw() passes a mesh or a
// world-space quad to that system. Sprites build their corners from the object's transform,
// billboards from the camera's axes.
int Renderer::renderQueue() const {
    if (const engine::Material* m = material()) {
        // A queue set on the material itself wins; otherwise the material is asked only if it has
        // a shader, and without one the renderer's default applies.
        if (m->ownRenderQueue() != engine::Material::kQueueFromShader) return m->ownRenderQueue();
        if (m->shader()) return m->renderQueue();
    }
    return defaultQueue();
}

void Renderer::onEnable() {
    RenderSystem::of(engine()).addRenderer(*this);
}

void Renderer::onDisable() {
    // Asks for a system that is already installed, where of() would make one, and does nothing if
    // there is none.
    if (auto* rs = engine().service<RenderSystem>()) rs->removeRenderer(*this);
}

void MeshRenderer::draw(RenderSystem& system, Camera& camera) {
    if (!mesh) return;
    system.drawMesh(camera, *mesh, transform().localToWorldMatrix(), *this, nullptr);
}

void SpriteRenderer::draw(RenderSystem& system, Camera& camera) {
    engine::Texture* tex = texture.get();
    // A render texture whose storage was released has no pixels and is skipped here too.
    if (!tex || tex->image().pixels.empty()) return;
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    engine::Rect r =
        textureRect.width > 0 && textureRect.height > 0 ? textureRect : engine::Rect{0, 0, tw, th};
    // A 200x100 pixel rectangle at 100 pixels per unit becomes 2x1 units; with the pivot at (0.5,
    // 0.5) its bottom-left corner lies at (-1, -0.5).
    const float w = r.width / pixelsPerUnit, h = r.height / pixelsPerUnit;
    const float x0 = -pivot.x * w, y0 = -pivot.y * h;
    const engine::Transform& t = transform();
    const Vector3 corners[4] = {t.transformPoint({x0, y0, 0}), t.transformPoint({x0, y0 + h, 0}),
                                t.transformPoint({x0 + w, y0 + h, 0}),
                                t.transformPoint({x0 + w, y0, 0})};
    // A cell 64 pixels wide at x = 64 in a 256-pixel texture runs from u 0.25 to 0.5.
    float u0 = r.x / tw, u1 = (r.x + r.width) / tw, v0 = r.y / th, v1 = (r.y + r.height) / th;
    // Flips swap texture coordinates and leave the corners alone, so the pivot and the quad's
    // outline do not move.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    const Vector2 uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    system.drawQuad(camera, corners, uv, system.stateFor(*this, tex, camera));
}

void BillboardRenderer::draw(RenderSystem& system, Camera& camera) {
    const engine::Transform& cam = camera.transform();
    // Half extents along the camera's own axes; only the object's position is read, so its
    // rotation does not turn the billboard.
    const Vector3 right = cam.right() * (size.x * 0.5f), up = cam.up() * (size.y * 0.5f);
    const Vector3 c = transform().position();
    const Vector3 corners[4] = {c - right - up, c - right + up, c + right + up, c + right - up};
    const Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    system.drawQuad(camera, corners, uv, system.stateFor(*this, texture.get(), camera));
}

}  // namespace render
