// Scales the particle sizes of an effect and feeds the effect's camera-space position and scale
// to the materials of its particle systems before each camera draws it.
#pragma once

#include <optional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/render/CameraHooks.h"

namespace world {

using engine::Vector3;

class ParticleSystemScale : public engine::Component, public render::CameraListener {
public:
    Vector3 psScale;
    // Collected on start (or on the first SetScaleInParticleSystem).
    std::optional<std::vector<engine::Ref<engine::ParticleSystem>>> ps;
    std::vector<engine::Ref<engine::Material>> mat;
    bool enableScale = false;
    Vector3 cScale;

    // Multiplies every start size by s.x (again on every call) and remembers s.
    void SetScaleInParticleSystem(Vector3 s);

    void awake() override;
    void start() override;
    void onDestroy() override;
    // Before each camera that draws the object's layer.
    void onCameraPreRender(render::Camera& camera) override;
    // Sets "_Position" (the object's position through `worldToCamera`, with perspective
    // division) and "_Scale" on every collected material; what the hook does per camera.
    void applyCamera(const engine::Matrix4x4& worldToCamera);

private:
    void collect();
};

}  // namespace world
