// The blurred background camera: a second, low-resolution camera that draws layer 0 into a
// texture, blurred (Gaussian or box) and handed to the composite of the main picture, with
// screen shake and colour saturation.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraHooks.h"
#include "platform/render/RenderTexture.h"

namespace world {

class CreateNPCCamera : public engine::Component, public render::ImageEffect {
public:
    engine::Ref<engine::Shader> bloomShader;
    bool isBlur = false;
    int blurType = 0;  // 0 Gaussian, 1 box, anything else no blur pass
    int downSample = 2;
    int iterations = 2;
    float blurSpread = 1.35f;
    float blurIntensity = 0.97f;
    bool ScreenShake = false;
    float shakeAmountX = 0.0f;
    float shakeAmountY = 0.0f;
    float saturationVal = 1.0f;
    engine::Ref<render::Camera> mainC;
    engine::Ref<engine::SceneObject> cameraObject;
    engine::Ref<render::Camera> cameraComponent;
    engine::Ref<render::RenderTexture> renderTexture;
    int tWidth = 0;
    int tHeight = 0;
    engine::Ref<engine::Material> bloomMaterial;

    // The main camera draws every layer but 5, 12 and 15.
    static constexpr int kMainCullingMask = -36897;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void onRenderImage(render::RenderTexture& src, render::RenderTexture& dest) override;

    bool ScreenBlur() const { return isBlur; }
    // Stores the flag and switches the background camera's object and camera with it.
    void setScreenBlur(bool on);
    void SetBlurType(int bt) { blurType = bt; }
    engine::Material* material();

private:
    void createBackgroundCamera();
    // The blur of the background picture into a temporary ("_Bloom"); nullptr for none.
    render::RenderTexture* gaussianBlur(engine::Material& m);
    render::RenderTexture* boxBlur(engine::Material& m);
};

}  // namespace world
