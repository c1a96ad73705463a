// World point -> game viewport -> UI world point, snapped to whole units in the UI.
#include "ui/UIFollowTarget.h"

#include <cmath>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

namespace ui {

namespace {

// The same computation as the utilities' plane-line intersection, kept here on purpose.
engine::Vector3 planeLineIntersect(engine::Vector3 planeNormal, engine::Vector3 planePoint,
                                   engine::Vector3 lineDirection, engine::Vector3 linePoint) {
    // The dot product is zero when the line runs parallel to the plane; dividing by it below would
    // give no usable point.
    const float d = engine::Vector3::dot(planeNormal, lineDirection);
    if (d == 0.0f)
        throw std::out_of_range(
            "Specified argument was out of the range of valid values: "
            "直线与平面平行，无交点");
    // The direction needs no unit length, because d carries the same factor. For the plane z = 0,
    // a point at z = 5 and a direction with z = -10, t is -5 / -10 = 0.5, which lands on z = 0.
    const float t = engine::Vector3::dot(planeNormal, planePoint - linePoint) / d;
    return linePoint + t * lineDirection;
}

}  // namespace

void UIFollowTarget::ToView(render::Camera* gameCam, render::Camera* uiCam,
                            engine::SceneObject* tgt, engine::SceneObject* transform,
                            engine::Vector3 off) {
    if (!gameCam || !uiCam || !tgt || !transform) return;
    const engine::Vector3 v = gameCam->worldToViewportPoint(tgt->transform().position() + off);
    engine::Transform& t = transform->transform();
    if (uiCam->orthographic) {
        t.setPosition(uiCam->viewportToWorldPoint(v + off));
        const engine::Vector3 local = t.localPosition();
        // Floor rounds towards minus infinity, so -3.2 becomes -4. It works on the local position,
        // which is why the world position is set first and read back.
        t.setLocalPosition({std::floor(local.x), std::floor(local.y), 0.0f});
        return;
    }
    const engine::Vector3 p = uiCam->viewportToWorldPoint(v);
    t.setPosition(p);
    // Follows the line from the unprojected point to the UI camera until it meets the plane z = 0.
    t.setPosition(planeLineIntersect({0, 0, 1}, {0, 0, 0}, uiCam->transform().position() - p, p));
}

// Reports a missing target once and switches the component off, instead of failing again in each
// update.
void UIFollowTarget::start() {
    if (target) return;
    engine().log().error("Expected to have 'target' set to a valid transform");
    setEnabled(false);
}

// The target is tested again here because the reference can become empty after start.
void UIFollowTarget::update() {
    if (!target) return;
    ToView(gameCamera.get(), uiCamera.get(), target.get(), &sceneObject(), offset);
}

}  // namespace ui
