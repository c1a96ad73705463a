// The blurred background camera: its creation, the switch, both blurs and the composite.
#include <gtest/gtest.h>

#include "ScreenEffectFixture.h"
#include "world/CreateNPCCamera.h"

namespace {

using render::TraceEvent;
using world::CreateNPCCamera;
using worldtest::EffectScene;

// The effect sits on the main camera's own object, and one frame has already run when a test
// begins, so tests start from a finished setup.
struct BlurScene : EffectScene {
    // The reference points at a component owned by the scene, so it must not be used after that
    // component is destroyed.
    CreateNPCCamera& fx;
    BlurScene() : fx(main.sceneObject().addComponent<CreateNPCCamera>()) {
        // The shader is assigned before the first frame, because the component sets itself up
        // during that frame.
        fx.bloomShader = engine::Ref<engine::Shader>(effectShader());
        engine.runFrame();  // start: the background camera is made
    }
};

TEST(CreateNPCCamera, CreationSetsMasksSizesAndTheChildCamera) {
    BlurScene s;
    EXPECT_EQ(s.main.cullingMask, -36897);
    engine::SceneObject* bg = s.fx.cameraObject.get();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->name(), "NPCCamera");
    // As a child of the main camera the background camera moves and turns with it.
    EXPECT_EQ(bg->transform().parent(), &s.main.transform());
    render::Camera* cam = s.fx.cameraComponent.get();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->cullingMask, 1);
    EXPECT_EQ(cam->backgroundColor, engine::Color(0, 0, 0, 1));
    EXPECT_EQ(cam->orthographicSize, s.main.orthographicSize);
    EXPECT_EQ(s.fx.tWidth, 80);
    EXPECT_EQ(s.fx.tHeight, 45);
    ASSERT_NE(s.fx.renderTexture.get(), nullptr);
    EXPECT_EQ(s.fx.renderTexture->depthBits(), 16);
    // The background camera draws into the small texture instead of the screen, and the blur
    // passes take it from there.
    EXPECT_EQ(cam->targetTexture.get(), s.fx.renderTexture.get());
    EXPECT_EQ(s.fx.mainC.get(), &s.main);
    // Off until scripts switch it on.
    EXPECT_FALSE(s.fx.ScreenBlur());
    EXPECT_FALSE(bg->activeSelf());
    EXPECT_FALSE(cam->enabled());
    // The field of view is changed only now, after the background camera was made. The match at
    // the end shows that it is copied again later and not just on creation.
    s.main.fieldOfView = 42;
    s.fx.setScreenBlur(true);
    s.engine.runFrame();
    EXPECT_TRUE(bg->activeSelf());
    EXPECT_TRUE(cam->isActiveAndEnabled());
    EXPECT_EQ(cam->fieldOfView, 42);
}

// Switching the blur off skips the blur passes but not the effect: saturation and shake are
// applied in pass 3, which must still run.
TEST(CreateNPCCamera, BlurOffClearsTheBloomAndStillComposites) {
    BlurScene s;
    s.fx.saturationVal = 0.4f;
    s.fx.ScreenShake = true;
    s.fx.shakeAmountX = 0.02f;
    s.engine.runFrame();
    EXPECT_EQ(s.passes(), (std::vector<int>{3}));
    const TraceEvent* c = s.lastBlitOfPass(3);
    EXPECT_EQ(c->textures.at("_Bloom"), "none");
    EXPECT_FLOAT_EQ(c->floats.at("_Saturation"), 0.4f);
    EXPECT_FLOAT_EQ(c->floats.at("_ShakeAmountX"), 0.02f);
    rendertest::expectGolden(rendertest::screenImage(s.rs), "effect_saturation");
}

TEST(CreateNPCCamera, GaussianBlurOfTheBackgroundLayer) {
    BlurScene s;
    s.fx.setScreenBlur(true);
    s.engine.runFrame();
    // Pass 4 comes first, then two rounds of passes 1 and 2, and pass 3 puts the result on the
    // screen.
    EXPECT_EQ(s.passes(), (std::vector<int>{4, 1, 2, 1, 2, 3})) << s.rs.trace().text();
    EXPECT_FLOAT_EQ(s.lastBlitOfPass(4)->floats.at("_BloomAmount"), 0.97f);
    EXPECT_EQ(s.lastBlitOfPass(4)->srcWidth, 80);
    EXPECT_FLOAT_EQ(s.lastBlitOfPass(2)->floats.at("_BlurSize"), 1.0f + 1.35f);
    // The composite reads the blurred picture at the small size, not at the size of the screen.
    EXPECT_EQ(s.lastBlitOfPass(3)->textures.at("_Bloom"), "80x45");
    // The temporary targets must all be handed back within the frame, or the pool would grow with
    // each one.
    s.expectPoolEmptyAfterCallbacks();
    // The background target gives its storage back after every frame.
    EXPECT_FALSE(s.fx.renderTexture->isCreated());
    rendertest::expectGolden(rendertest::screenImage(s.rs), "effect_background_gaussian");
}

TEST(CreateNPCCamera, BoxBlurTapsAndIterations) {
    BlurScene s;
    s.fx.setScreenBlur(true);
    // Type 1 replaces the pairs of passes 1 and 2 with a single pass 5 per iteration, so 3
    // iterations give three draws of pass 5.
    s.fx.SetBlurType(1);
    s.fx.iterations = 3;
    s.engine.runFrame();
    EXPECT_EQ(s.passes(), (std::vector<int>{4, 5, 5, 5, 3}));
    // The check covers every pass 5 draw, not just the last, so each iteration must use four taps.
    for (const auto* e : s.rs.trace().of(TraceEvent::Kind::blit))
        if (e->pass == 5) {
            EXPECT_EQ(e->name, "taps=4");
        }
    s.expectPoolEmptyAfterCallbacks();
    rendertest::expectGolden(rendertest::screenImage(s.rs), "effect_background_box");
}

TEST(CreateNPCCamera, OtherBlurTypesKeepTheLastBloom) {
    BlurScene s;
    s.fx.setScreenBlur(true);
    // One frame with the Gaussian blur has to run first, so that there is a bloom texture to keep.
    s.engine.runFrame();
    engine::Texture* last = s.fx.material()->getTexture("_Bloom");
    ASSERT_NE(last, nullptr);
    // Type 2 is stored as given but matches neither blur, so no blur pass runs and the material
    // goes on using the texture of the frame before.
    s.fx.SetBlurType(2);
    EXPECT_EQ(s.fx.blurType, 2);
    s.engine.runFrame();
    EXPECT_EQ(s.passes(), (std::vector<int>{3}));
    EXPECT_EQ(s.fx.material()->getTexture("_Bloom"), last);
}

TEST(CreateNPCCamera, WithoutAMainCameraItStandsDown) {
    rendertest::Scene s;
    auto log = s.engine.log().capture();
    engine::SceneObject& o = s.engine.createObject("lonely");
    auto& fx = o.addComponent<CreateNPCCamera>();
    s.engine.runFrame();
    EXPECT_FALSE(fx.enabled());
    // The component gives up before it creates anything, so no background camera is left behind.
    EXPECT_FALSE(fx.cameraObject);
    EXPECT_TRUE(log->contains("[E] CreateNPCCamera: no main camera; the component is disabled"));
}

TEST(CreateNPCCamera, WithoutACameraOnItsObjectItStandsDown) {
    EffectScene s;
    engine::SceneObject& o = s.engine.createObject("elsewhere");
    auto& fx = o.addComponent<CreateNPCCamera>();
    s.engine.runFrame();
    // The main camera's mask is already changed at this point: the component looks for a camera on
    // its own object only after that step.
    EXPECT_EQ(s.main.cullingMask, -36897);
    EXPECT_FALSE(fx.enabled());
    EXPECT_FALSE(fx.cameraObject);
    EXPECT_TRUE(s.log->contains(
        "[E] CreateNPCCamera: no camera on 'elsewhere'; the component is disabled"));
}

TEST(CreateNPCCamera, UnsupportedDeviceStillMakesTheBackgroundCamera) {
    EffectScene s;
    // Support is switched off before the first frame. BlurScene cannot be used here because its
    // constructor already runs that frame.
    s.rs.supportsRenderTextures = false;
    auto& fx = s.main.sceneObject().addComponent<CreateNPCCamera>();
    s.engine.runFrame();
    EXPECT_FALSE(fx.enabled());
    // The background camera is made before the support check disables the component, so it exists
    // even though the effect stays off.
    EXPECT_TRUE(fx.cameraObject);
}

TEST(CreateNPCCamera, DestroyingTakesTheBackgroundCameraAlong) {
    BlurScene s;
    // Both refs are copied out first, because the component that holds them is about to be
    // destroyed. A ref turns false once its object is gone.
    engine::Ref<engine::SceneObject> bg = s.fx.cameraObject;
    engine::Ref<render::RenderTexture> target = s.fx.renderTexture;
    // Only the component is destroyed. The main camera's object stays, so the child camera would
    // remain unless the component removed it.
    s.engine.destroy(s.fx);
    // The refs are checked after two frames instead of right after the call, which leaves time for
    // the component and then for what it owns to go.
    s.engine.runFrame();
    s.engine.runFrame();
    EXPECT_FALSE(bg);
    EXPECT_FALSE(target);
}

}  // namespace
