// A camera component: draws the scene objects of its culling mask into the screen or a target
// texture, in depth order with the other cameras, and converts between screen, viewport and
// world points.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Ray.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/render/CommandList.h"
#include "platform/render/RenderTexture.h"

namespace gui {
struct DrawList;
}

namespace engine {
class Engine;
}

namespace render {

enum class ClearFlags : int { skybox = 1, solidColor = 2, depth = 3, nothing = 4 };

class Camera : public engine::Component {
public:
    // Settings (public fields, as scripts see them).
    float fieldOfView = 60.0f;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;    // cameras draw in increasing depth
    int cullingMask = -1;  // bit n set: objects of layer n are drawn
    ClearFlags clearFlags = ClearFlags::skybox;
    engine::Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
    engine::Rect rect{0, 0, 1, 1};  // normalised viewport
    engine::Ref<RenderTexture> targetTexture;

    Camera() = default;
    Camera(const Camera& other) = default;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // Takes over every setting of `other` and its object's world position and rotation.
    void copyFrom(const Camera& other);

    // Target size in pixels (the screen's, or the target texture's).
    int targetWidth() const;
    int targetHeight() const;
    // Viewport in target pixels, bottom-left origin.
    engine::Rect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }
    float aspect() const;

    // View space looks down -z (the camera's forward is +z in the world).
    engine::Matrix4x4 worldToCameraMatrix() const;
    engine::Matrix4x4 projectionMatrix() const;
    engine::Matrix4x4 viewProjection() const { return projectionMatrix() * worldToCameraMatrix(); }

    // Screen points are pixels from the bottom-left of the target, z = world distance in front
    // of the camera; viewport points are 0..1 across the camera's viewport.
    engine::Vector3 worldToScreenPoint(engine::Vector3 p) const;
    engine::Vector3 screenToWorldPoint(engine::Vector3 p) const;
    engine::Vector3 worldToViewportPoint(engine::Vector3 p) const;
    engine::Vector3 viewportToWorldPoint(engine::Vector3 p) const;
    engine::Vector3 screenToViewportPoint(engine::Vector3 p) const;
    engine::Vector3 viewportToScreenPoint(engine::Vector3 p) const;
    engine::Ray screenPointToRay(engine::Vector3 p) const;
    engine::Ray viewportPointToRay(engine::Vector3 p) const;

    // Command lists.
    void addCommandList(CameraEvent at, std::shared_ptr<CommandList> list);
    void removeCommandList(CameraEvent at, const CommandList& list);
    void removeAllCommandLists();
    const std::vector<std::shared_ptr<CommandList>>& commandLists(CameraEvent at) const;
    std::size_t commandListCount() const;

    // A camera with a draw-list source draws the widget toolkit's list after everything else
    // of its frame (the UI camera).
    using DrawListSource = std::function<const gui::DrawList*()>;
    void setDrawListSource(DrawListSource source) { drawList_ = std::move(source); }
    const DrawListSource& drawListSource() const { return drawList_; }

    // The first enabled camera tagged "MainCamera", the camera now rendering (nullptr outside
    // rendering), and every enabled camera in drawing order.
    static Camera* main(engine::Engine& e);
    static Camera* current(engine::Engine& e);
    static std::vector<Camera*> allCameras(engine::Engine& e);

private:
    std::vector<std::shared_ptr<CommandList>> afterOpaque_;
    std::vector<std::shared_ptr<CommandList>> afterEverything_;
    DrawListSource drawList_;
};

}  // namespace render
