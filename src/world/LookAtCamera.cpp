// Billboard turning.
#include "world/LookAtCamera.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace world {

// The camera is looked up once, so a later change of main camera is not followed.
void LookAtCamera::start() {
    render::Camera* main = render::Camera::main(engine());
    if (!main) {
        engine().log().error("LookAtCamera: no main camera; the component is disabled");
        setEnabled(false);
        return;
    }
    cameraT = engine::Ref<engine::Transform>(main->transform());
    if (auto* r = sceneObject().getComponent<render::Renderer>())
        if (engine::Material* m = r->material()) m->setRenderQueue(kRenderQueue);
}

// Copying the rotation, rather than aiming at the camera's position, keeps all such billboards
// parallel to each other; without a camera transform the last rotation stays.
void LookAtCamera::update() {
    if (engine::Transform* cam = cameraT.get()) transform().setRotation(cam->rotation());
}

}  // namespace world
