// Renderers: components that give their scene object something to draw (a mesh, a sprite, a
// camera-facing billboard), with a material and a render queue.
#pragma once

#include <memory>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Vector2.h"
#include "platform/render/Mesh.h"

namespace render {

class Camera;
class RenderSystem;

// Render queues: up to kQueueOpaqueMax drawn front to back before the "after opaque" command
// lists, above it back to front after them.
constexpr int kQueueOpaque = 2000;
constexpr int kQueueOpaqueMax = 2500;
constexpr int kQueueTransparent = 3000;

class Renderer : public engine::Component {
public:
    engine::Color color = engine::Color::white();  // multiplies the material's colour

    Renderer() = default;
    Renderer(const Renderer&) = default;

    // The material drawn with (shared; nullptr draws with the renderer's default program).
    engine::Material* material() const { return material_.get(); }
    void setMaterial(engine::Material* m) { material_ = engine::Ref<engine::Material>(m); }
    // The material's queue, or the renderer's default one without a material.
    int renderQueue() const;

    void onEnable() override;
    void onDisable() override;

    // Draws the renderer for `camera` (called by the render system inside the camera's pass).
    virtual void draw(RenderSystem& system, Camera& camera) = 0;

protected:
    // Program used without a material, and its queue.
    virtual const char* defaultProgram() const { return "Tavrin/Unlit"; }
    virtual int defaultQueue() const { return kQueueOpaque; }
    friend class RenderSystem;

private:
    engine::Ref<engine::Material> material_;
};

// Draws a mesh with the object's transform: quads, boxes, spheres.
class MeshRenderer : public Renderer {
public:
    std::shared_ptr<const Mesh> mesh;
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<const Mesh> m) : mesh(std::move(m)) {}
    void draw(RenderSystem& system, Camera& camera) override;
};

// A rectangle of a texture (an atlas cell) in the object's xy plane, `pixelsPerUnit` texture
// pixels to one world unit, placed by its pivot. Transparent by default.
class SpriteRenderer : public Renderer {
public:
    engine::Ref<engine::Texture> texture;
    engine::Rect textureRect;  // in texture pixels from the bottom-left; empty = whole texture
    engine::Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    bool flipX = false;
    bool flipY = false;
    void draw(RenderSystem& system, Camera& camera) override;

protected:
    const char* defaultProgram() const override { return "Tavrin/Sprite"; }
    int defaultQueue() const override { return kQueueTransparent; }
};

// A textured rectangle of `size` world units centred on the object that always faces the
// camera drawing it.
class BillboardRenderer : public Renderer {
public:
    engine::Ref<engine::Texture> texture;
    engine::Vector2 size{1.0f, 1.0f};
    void draw(RenderSystem& system, Camera& camera) override;

protected:
    const char* defaultProgram() const override { return "Tavrin/Transparent"; }
    int defaultQueue() const override { return kQueueTransparent; }
};

}  // namespace render
