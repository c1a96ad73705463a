// Camera settings, matrices and point conversions.
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/MathUtil.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/RenderSystem.h"

namespace render {

using engine::Matrix4x4;
using engine::Vector3;
using engine::Vector4;

void Camera::awake() {
    RenderSystem::of(engine());
}

void Camera::onEnable() {
    RenderSystem::of(engine()).addCamera(*this);
}

void Camera::onDisable() {
    // Looks the render system up without insisting on it; if there is none, there is nothing to
    // leave.
    if (auto* rs = engine().service<RenderSystem>()) rs->removeCamera(*this);
}

// Command lists and the draw-list source stay as they are on this camera, and so does the object's
// scale.
void Camera::copyFrom(const Camera& other) {
    fieldOfView = other.fieldOfView;
    orthographic = other.orthographic;
    orthographicSize = other.orthographicSize;
    nearClipPlane = other.nearClipPlane;
    farClipPlane = other.farClipPlane;
    depth = other.depth;
    cullingMask = other.cullingMask;
    clearFlags = other.clearFlags;
    backgroundColor = other.backgroundColor;
    rect = other.rect;
    targetTexture = other.targetTexture;
    transform().setPosition(other.transform().position());
    transform().setRotation(other.transform().rotation());
}

int Camera::targetWidth() const {
    if (RenderTexture* t = targetTexture.get()) return t->widthPx();
    // At least one pixel, so that a screen reporting zero size still gives a usable viewport and
    // aspect.
    return std::max(engine().screen().width(), 1);
}

int Camera::targetHeight() const {
    if (RenderTexture* t = targetTexture.get()) return t->heightPx();
    return std::max(engine().screen().height(), 1);
}

engine::Rect Camera::pixelRect() const {
    const float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
    // The edges are rounded, not the size, so viewports that touch share a pixel edge. On a target
    // 101 wide, 0..0.5 and 0.5..1 become 0..51 and 51..101, with no gap or overlap.
    const float x0 = std::round(std::clamp(rect.xMin(), 0.0f, 1.0f) * w);
    const float y0 = std::round(std::clamp(rect.yMin(), 0.0f, 1.0f) * h);
    const float x1 = std::round(std::clamp(rect.xMax(), 0.0f, 1.0f) * w);
    const float y1 = std::round(std::clamp(rect.yMax(), 0.0f, 1.0f) * h);
    // A viewport clamped or rounded away still keeps one pixel, which protects the divisions by
    // width and height in aspect() and screenToViewportPoint().
    return {x0, y0, std::max(x1 - x0, 1.0f), std::max(y1 - y0, 1.0f)};
}

float Camera::aspect() const {
    engine::Rect r = pixelRect();
    return r.width / r.height;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const engine::Transform& t = transform();
    // Unit scale is used so that scaling the camera's object does not distort the view.
    Matrix4x4 camToWorld = Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one());
    // The inverse alone would put points ahead of the camera at +z; the flip puts a point 5 units
    // ahead at z = -5, as the projection expects.
    return Matrix4x4::scale({1, 1, -1}) * camToWorld.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic)
        return Matrix4x4::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize,
                                orthographicSize, nearClipPlane, farClipPlane);
    return Matrix4x4::perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

// x and y come from clip space, but z is taken from view space, so it is a distance in world units
// that viewportToWorldPoint() can take back.
Vector3 Camera::worldToViewportPoint(Vector3 p) const {
    const Vector4 clip = viewProjection() * Vector4{p.x, p.y, p.z, 1.0f};
    const Vector3 view = worldToCameraMatrix().multiplyPoint3x4(p);
    // In perspective, w is zero for a point in the camera's own plane; a tiny value stands in to
    // avoid dividing by zero.
    const float w = clip.w != 0.0f ? clip.w : 1e-20f;
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -view.z};
}

Vector3 Camera::worldToScreenPoint(Vector3 p) const {
    return viewportToScreenPoint(worldToViewportPoint(p));
}

Vector3 Camera::viewportToWorldPoint(Vector3 p) const {
    const float nx = p.x * 2.0f - 1.0f, ny = p.y * 2.0f - 1.0f;
    Vector3 view;
    if (orthographic) {
        // With size 5, aspect 2 and the point (1, 0.5, 10), nx is 1 and ny is 0, giving (10, 0,
        // -10) in view space.
        view = {nx * orthographicSize * aspect(), ny * orthographicSize, -p.z};
    } else {
        const float t = std::tan(fieldOfView * 0.5f * engine::math::kDeg2Rad);
        // Here the view widens with distance: at 90 degrees t is 1, so the same point with aspect
        // 2 gives (20, 0, -10).
        view = {nx * p.z * t * aspect(), ny * p.z * t, -p.z};
    }
    return worldToCameraMatrix().inverse().multiplyPoint3x4(view);
}

Vector3 Camera::screenToWorldPoint(Vector3 p) const {
    return viewportToWorldPoint(screenToViewportPoint(p));
}

Vector3 Camera::screenToViewportPoint(Vector3 p) const {
    engine::Rect r = pixelRect();
    // The viewport's offset counts: with x = 100 and width 400, screen x 300 becomes 0.5. z passes
    // through unchanged.
    return {(p.x - r.x) / r.width, (p.y - r.y) / r.height, p.z};
}

Vector3 Camera::viewportToScreenPoint(Vector3 p) const {
    engine::Rect r = pixelRect();
    return {r.x + p.x * r.width, r.y + p.y * r.height, p.z};
}

// Starts on the near plane and points towards the matching point on the far plane, so it also
// holds for orthographic cameras, whose rays are parallel. p.z is ignored.
engine::Ray Camera::viewportPointToRay(Vector3 p) const {
    Vector3 a = viewportToWorldPoint({p.x, p.y, nearClipPlane});
    Vector3 b = viewportToWorldPoint({p.x, p.y, farClipPlane});
    return engine::Ray(a, b - a);
}

engine::Ray Camera::screenPointToRay(Vector3 p) const {
    return viewportPointToRay(screenToViewportPoint(p));
}

void Camera::addCommandList(CameraEvent at, std::shared_ptr<CommandList> list) {
    // Null lists are dropped here, so users of commandLists() find no null entries from this call.
    if (!list) return;
    (at == CameraEvent::afterOpaque ? afterOpaque_ : afterEverything_).push_back(std::move(list));
}

void Camera::removeCommandList(CameraEvent at, const CommandList& list) {
    auto& v = at == CameraEvent::afterOpaque ? afterOpaque_ : afterEverything_;
    // Matches by address, so a list added several times at this event is removed completely; its
    // entries at the other event stay.
    std::erase_if(v, [&](const auto& p) { return p.get() == &list; });
}

void Camera::removeAllCommandLists() {
    afterOpaque_.clear();
    afterEverything_.clear();
}

// Returns the live list, not a copy; adding or removing at the same event while iterating over it
// invalidates the iteration.
const std::vector<std::shared_ptr<CommandList>>& Camera::commandLists(CameraEvent at) const {
    return at == CameraEvent::afterOpaque ? afterOpaque_ : afterEverything_;
}

std::size_t Camera::commandListCount() const {
    return afterOpaque_.size() + afterEverything_.size();
}

Camera* Camera::main(engine::Engine& e) {
    RenderSystem* rs = e.service<RenderSystem>();
    // Without a render system no camera can be registered, so the answer is nullptr rather than an
    // error.
    if (!rs) return nullptr;
    for (Camera* c : rs->cameras())
        if (c->sceneObject().compareTag("MainCamera")) return c;
    return nullptr;
}

Camera* Camera::current(engine::Engine& e) {
    RenderSystem* rs = e.service<RenderSystem>();
    return rs ? rs->currentCamera() : nullptr;
}

// Returned by value, so the caller's list does not follow cameras enabled or disabled later.
std::vector<Camera*> Camera::allCameras(engine::Engine& e) {
    RenderSystem* rs = e.service<RenderSystem>();
    return rs ? rs->cameras() : std::vector<Camera*>{};
}

}  // namespace render
