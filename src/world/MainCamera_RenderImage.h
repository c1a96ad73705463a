// Full-screen bloom and screen shake on the camera that carries the component.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Shader.h"
#include "platform/render/CameraHooks.h"

namespace world {

class MainCamera_RenderImage : public engine::Component, public render::ImageEffect {
public:
    engine::Ref<engine::Shader> renderShader;
    bool ScreenBloom = true;
    int downSample = 2;
    int iterations = 4;
    float blurSpread = 1.58f;
    float luminanceThreshold = 0.5f;
    float bloomAmount = 7.7f;
    bool ScreenShake = false;
    float shakeAmountX = 0.0f;
    float shakeAmountY = 0.0f;
    engine::Ref<engine::Material> renderMaterial;

    void start() override;
    // The effect material, made from renderShader on first use.
    engine::Material* material();
    void onRenderImage(render::RenderTexture& src, render::RenderTexture& dest) override;
};

}  // namespace world
