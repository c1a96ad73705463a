/*
 * Scales particle start sizes on start or on a script's call, and hands the effect's place in each
 * camera's view to the particle materials. awake subscribes to the camera hook, start collects the
 * systems, applies psScale and gathers the materials, and applyCamera writes nothing until
 * enableScale is set and mat is filled.
 */
#include "world/ParticleSystemScale.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector4.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace world {

void ParticleSystemScale::collect() {
    std::vector<engine::Ref<engine::ParticleSystem>> found;
    for (engine::ParticleSystem* p :
         sceneObject().getComponentsInChildren<engine::ParticleSystem>())
        found.emplace_back(*p);
    ps = std::move(found);
}

void ParticleSystemScale::awake() {
    render::RenderSystem::of(engine()).addListener(*this, *this);
}

void ParticleSystemScale::onDestroy() {
    if (auto* system = engine().service<render::RenderSystem>()) system->removeListener(*this);
}

void ParticleSystemScale::onCameraPreRender(render::Camera& camera) {
    // One bit stands for each layer: layer 5 tests bit value 32.
    if (camera.cullingMask & (1 << sceneObject().layer()))
        applyCamera(camera.worldToCameraMatrix());
}

void ParticleSystemScale::start() {
    collect();
    if (psScale.x == 0.0f || psScale.y == 0.0f || psScale.z == 0.0f) return;
    SetScaleInParticleSystem(psScale);
    mat.clear();
    for (const auto& p : *ps)
        if (p) mat.push_back(p->material);
}

void ParticleSystemScale::SetScaleInParticleSystem(Vector3 s) {
    if (!ps) collect();
    enableScale = true;
    cScale = s;
    // Multiplies the current size, so calls compound: 2 and then 3 turn a start size of 1 into 6.
    // Only s.x counts here.
    for (const auto& p : *ps)
        if (p) p->startSize *= s.x;
}

void ParticleSystemScale::applyCamera(const engine::Matrix4x4& worldToCamera) {
    if (!enableScale || mat.empty()) return;
    const Vector3 q = worldToCamera.multiplyPoint(transform().position());
    for (const auto& m : mat) {
        if (!m) continue;
        m->setVector("_Position", engine::Vector4(q.x, q.y, q.z, 0.0f));
        m->setVector("_Scale", engine::Vector4(cScale.x, cScale.y, cScale.z, 1.0f));
    }
}

}  // namespace world
