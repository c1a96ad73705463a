// The background camera's life and the composite of its blurred picture.
#include "world/CreateNPCCamera.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/RenderSystem.h"
#include "world/ScreenEffects.h"

namespace world {

// Runs a second camera that draws into a small texture and mixes its blurred picture into the main
// image. awake() limits what the main camera draws, and start() builds the second camera and its
// target from the camera on this object. On each onRenderImage call one of the blur methods turns
// that target into a temporary texture, which the material combines with the source.
// setScreenBlur() switches the flag, the camera and its object together, and onDestroy() gives
// back the object and the target.
void CreateNPCCamera::awake() {
    render::Camera* main = render::Camera::main(engine());
    if (!main) {
        // Without a main camera there is nothing to blur behind: say so and stand down.
        engine().log().error("CreateNPCCamera: no main camera; the component is disabled");
        setEnabled(false);
        return;
    }
    main->cullingMask = kMainCullingMask;
}

void CreateNPCCamera::start() {
    checkScreenEffectSupport(*this);
    createBackgroundCamera();
}

// Without a camera on this object the refs stay empty, and update(), setScreenBlur() and the blur
// methods each test for that.
void CreateNPCCamera::createBackgroundCamera() {
    render::Camera* own = sceneObject().getComponent<render::Camera>();
    if (!own) {
        engine().log().error("CreateNPCCamera: no camera on '" + sceneObject().name() +
                             "'; the component is disabled");
        setEnabled(false);
        return;
    }
    engine::SceneObject& o = engine().createObject("NPCCamera");
    cameraObject = o.ref();
    const engine::Screen& screen = engine().screen();
    // The size is fixed here and reused for the blur temporaries, so they match the target; a
    // later change of downSample does not resize them.
    tWidth = downsampled(screen.width(), downSample);
    tHeight = downsampled(screen.height(), downSample);
    // This is the camera on this object, whose field of view update() copies; awake() looked up
    // the main camera separately.
    mainC = engine::Ref<render::Camera>(own);
    render::Camera& cam = o.addComponent<render::Camera>();
    // The copy comes first because it would overwrite the settings below, such as the mask 1,
    // which is bit 0 and so layer 0 alone.
    cam.copyFrom(*own);
    cam.backgroundColor = {0, 0, 0, 1};
    cam.cullingMask = 1;
    render::RenderTexture& target = render::RenderSystem::of(engine()).createTarget(
        tWidth, tHeight, 16, render::FilterMode::bilinear);
    target.dontSave = true;
    target.setName("NPCCamera target");
    renderTexture = engine::Ref<render::RenderTexture>(target);
    cam.targetTexture = renderTexture;
    cameraComponent = engine::Ref<render::Camera>(cam);
    o.transform().setParent(&transform(), true);
    // Starts with the background camera off, whatever isBlur held before; blur has to be switched
    // on after this point.
    setScreenBlur(false);
}

void CreateNPCCamera::update() {
    if (render::Camera* cam = cameraComponent.get())
        if (render::Camera* main = mainC.get()) cam->fieldOfView = main->fieldOfView;
}

void CreateNPCCamera::onDestroy() {
    if (engine::SceneObject* o = cameraObject.get()) engine().destroy(*o);
    // The target was created through the render system rather than as part of the camera object,
    // so it is released and destroyed separately.
    if (render::RenderTexture* t = renderTexture.get()) {
        t->release();
        render::RenderSystem::of(engine()).destroy(*t);
    }
    renderTexture.reset();
}

// Before the background camera exists this changes just the flag.
void CreateNPCCamera::setScreenBlur(bool on) {
    isBlur = on;
    if (engine::SceneObject* o = cameraObject.get()) o->setActive(on);
    if (render::Camera* cam = cameraComponent.get()) cam->setEnabled(on);
}

engine::Material* CreateNPCCamera::material() {
    return screenEffectMaterial(*this, bloomShader.get(), bloomMaterial);
}

void CreateNPCCamera::onRenderImage(render::RenderTexture& src, render::RenderTexture& dest) {
    render::RenderSystem& rs = render::RenderSystem::of(engine());
    engine::Material* m = material();
    render::RenderTexture* bloom = nullptr;
    // No material means no effect: the picture is passed through unchanged, so dest is still
    // filled.
    if (!m) {
        rs.blit(src, dest);
    } else {
        if (isBlur) {
            if (blurType == 0)
                bloom = gaussianBlur(*m);
            else if (blurType == 1)
                bloom = boxBlur(*m);
            // Other types run no blur pass; "_Bloom" keeps what it had.
            if (bloom) m->setTexture("_Bloom", bloom);
        } else {
            // Lets go of the last blurred picture, whose temporary was already handed back at the
            // end of its frame.
            m->setTexture("_Bloom", nullptr);
        }
        // Zero is written while shaking is off, since the material would otherwise keep the last
        // amounts.
        m->setFloat("_ShakeAmountX", ScreenShake ? shakeAmountX : 0.0f);
        m->setFloat("_ShakeAmountY", ScreenShake ? shakeAmountY : 0.0f);
        m->setFloat("_Saturation", saturationVal);
        rs.blit(src, dest, m, 3);
        // The composite above still reads this texture, so it can go back only after that blit.
        if (bloom) rs.releaseTemporary(*bloom);
    }
    // The background target's storage goes back after every frame; drawing makes it again.
    if (render::RenderTexture* t = renderTexture.get()) t->release();
}

// Returns a temporary that the caller must release, or null without a target. With iterations at 0
// it is the pass 4 copy, unblurred.
render::RenderTexture* CreateNPCCamera::gaussianBlur(engine::Material& m) {
    render::RenderTexture* bg = renderTexture.get();
    if (!bg) return nullptr;
    render::RenderSystem& rs = render::RenderSystem::of(engine());
    m.setFloat("_BloomAmount", blurIntensity);
    render::RenderTexture* a = &rs.getTemporary(tWidth, tHeight);
    rs.blit(*bg, *a, &m, 4);
    for (int i = 0; i < iterations; ++i) {
        // The radius grows with each round: at a blurSpread of 1.35 it is 1.0, then 2.35.
        m.setFloat("_BlurSize", 1.0f + static_cast<float>(i) * blurSpread);
        render::RenderTexture& b = rs.getTemporary(tWidth, tHeight);
        rs.blit(*a, b, &m, 1);
        // Each texture is returned as soon as it has been read, so no more than two temporaries
        // are held at a time.
        rs.releaseTemporary(*a);
        a = &rs.getTemporary(tWidth, tHeight);
        rs.blit(b, *a, &m, 2);
        rs.releaseTemporary(b);
    }
    return a;
}

render::RenderTexture* CreateNPCCamera::boxBlur(engine::Material& m) {
    render::RenderTexture* bg = renderTexture.get();
    if (!bg) return nullptr;
    render::RenderSystem& rs = render::RenderSystem::of(engine());
    m.setFloat("_BloomAmount", blurIntensity);
    render::RenderTexture* a = &rs.getTemporary(tWidth, tHeight);
    rs.blit(*bg, *a, &m, 4);
    for (int i = 0; i < iterations; ++i) {
        render::RenderTexture& b = rs.getTemporary(tWidth, tHeight);
        // The offset starts at half a unit and grows by blurSpread: 0.5, then 1.85 at 1.35.
        const float s = static_cast<float>(i) * blurSpread + 0.5f;
        // The taps as they stand: the first and third are the same, (-s, -s) is missing.
        const engine::Vector2 taps[4] = {{s, s}, {-s, s}, {s, s}, {s, -s}};
        rs.blitMultiTap(*a, b, m, 5, taps);
        rs.releaseTemporary(*a);
        // One pass per round leaves the result in b, so b becomes the next source and, after the
        // last round, the texture the caller must release.
        a = &b;
    }
    return a;
}

}  // namespace world
