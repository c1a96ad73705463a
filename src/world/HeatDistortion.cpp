// The "Perturbation" command list, rebuilt each time a camera is about to draw the object.
#include "world/HeatDistortion.h"

#include <algorithm>
#include <memory>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/CommandList.h"
#include "world/ScreenEffects.h"

namespace world {

void HeatDistortion::start() {
    if (!checkScreenEffectSupport(*this)) return;
    m_Cam = engine::Ref<render::Camera>(render::Camera::current(engine()));
}

void HeatDistortion::update() {
    const float dt = static_cast<float>(engine().clock().deltaTime());
    // Scaling by the frame time keeps the speed independent of the frame rate: a 0.02 s frame
    // turns the object by 6 degrees.
    transform().rotate(engine::Vector3{0, dt * kDegreesPerSecond, 0}, engine::Space::Self);
}

void HeatDistortion::onEnable() {
    clearCommandLists();
}

void HeatDistortion::onDisable() {
    clearCommandLists();
}

void HeatDistortion::onDestroy() {
    clearCommandLists();
}

void HeatDistortion::clearCommandLists() {
    if (render::Camera* cam = m_Cam.get()) cam->removeAllCommandLists();
}

void HeatDistortion::onWillRenderObject() {
    // A lookup happens only while the reference is empty, which covers a start that returned
    // before setting it; a camera once found is kept.
    if (!m_Cam) m_Cam = engine::Ref<render::Camera>(render::Camera::current(engine()));
    if (!sceneObject().activeInHierarchy()) {
        clearCommandLists();
        return;
    }
    // The old list has to go before a new one is added, or each draw would leave one more copy of
    // the grab on the camera.
    clearCommandLists();
    render::Camera* cam = m_Cam.get();
    if (!enabled() || !cam) return;
    // A downSample of 0 or less counts as 1, so the sizes passed below stay negative; the default
    // of 2 gives -2 for both.
    const int divisor = std::max(downSample, 1);
    auto list = std::make_shared<render::CommandList>(kListName);
    list->getTemporary("_ScreenCopyTexture", -1, -1, 0, render::FilterMode::bilinear);
    list->blit(render::TargetId::active(), "_ScreenCopyTexture");
    list->getTemporary("_Temp1", -divisor, -divisor, 0, render::FilterMode::bilinear);
    list->blit("_ScreenCopyTexture", "_Temp1");
    // The first copy is needed only until _Temp1 has been filled from it.
    list->releaseTemporary("_ScreenCopyTexture");
    list->setGlobalTexture("_ScreenPerturbationTexture", "_Temp1");
    list->releaseTemporary("_Temp1");
    cam->addCommandList(render::CameraEvent::afterOpaque, list);
}

}  // namespace world
