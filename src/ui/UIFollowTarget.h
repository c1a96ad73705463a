// Holds a UI object over a world object, through the world camera and the UI camera.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Camera.h"

namespace ui {

class UIFollowTarget : public engine::Component {
public:
    engine::Vector3 offset;
    engine::Ref<engine::SceneObject> target;
    engine::Ref<render::Camera> gameCamera;
    engine::Ref<render::Camera> uiCamera;

    // Places `transform` over `target` (+ offset): nothing when any of the four is missing.
    // With a perspective UI camera a line parallel to the plane z = 0 throws
    // std::out_of_range after the object was moved to the unprojected point.
    static void ToView(render::Camera* gameCamera, render::Camera* uiCamera,
                       engine::SceneObject* target, engine::SceneObject* transform,
                       engine::Vector3 offset);

    void start() override;
    void update() override;
};

}  // namespace ui
