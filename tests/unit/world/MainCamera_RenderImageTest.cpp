// Bloom and screen shake on the main camera.
#include <gtest/gtest.h>

#include "ScreenEffectFixture.h"
#include "platform/engine/FieldRegistry.h"
#include "platform/engine/ObjectBuilder.h"
#include "platform/engine/ObjectTree.h"
#include "platform/render/RenderFields.h"
#include "world/MainCamera_RenderImage.h"
#include "world/WorldFields.h"

namespace {

using render::TraceEvent;
using world::MainCamera_RenderImage;
using worldtest::EffectScene;

// The main camera with the bloom component on it. The base is built first, so `main` exists when
// the reference is bound, and the shader is set before any frame runs.
struct BloomScene : EffectScene {
    MainCamera_RenderImage& fx;
    BloomScene() : fx(main.sceneObject().addComponent<MainCamera_RenderImage>()) {
        fx.renderShader = engine::Ref<engine::Shader>(effectShader());
    }
};

TEST(MainCamera_RenderImage, BloomPassesSizesAndGolden) {
    BloomScene s;
    s.fx.iterations = 2;
    s.engine.runFrame();
    // Pass 0 shrinks the picture, passes 1 and 2 are the two blur directions and repeat once per
    // iteration, and pass 3 puts the result over the picture.
    EXPECT_EQ(s.passes(), (std::vector<int>{0, 1, 2, 1, 2, 3})) << s.rs.trace().text();
    const TraceEvent* down = s.lastBlitOfPass(0);
    // The default divisor is 2, so the 160 by 90 screen shrinks to 80 by 45.
    EXPECT_EQ(down->destWidth, 80);
    EXPECT_EQ(down->destHeight, 45);
    EXPECT_FLOAT_EQ(down->floats.at("_LuminanceThreshold"), 0.5f);
    EXPECT_FLOAT_EQ(down->floats.at("_BloomAmount"), 7.7f);
    // The blur radius grows by blurSpread per iteration.
    EXPECT_FLOAT_EQ(s.lastBlitOfPass(2)->floats.at("_BlurSize"), 1.0f + 1.58f);
    const TraceEvent* composite = s.lastBlitOfPass(3);
    EXPECT_EQ(composite->textures.at("_Bloom"), "80x45");
    EXPECT_EQ(composite->destWidth, 160);
    s.expectPoolEmptyAfterCallbacks();
    rendertest::expectGolden(rendertest::screenImage(s.rs), "effect_bloom");
}

TEST(MainCamera_RenderImage, ZeroIterationsCompositeTheSingleDownsample) {
    BloomScene s;
    s.fx.iterations = 0;
    s.engine.runFrame();
    // Without blur passes the shrunken picture itself must reach the composite, and it still has
    // to go back to the pool afterwards.
    EXPECT_EQ(s.passes(), (std::vector<int>{0, 3}));
    EXPECT_EQ(s.lastBlitOfPass(3)->textures.at("_Bloom"), "80x45");
    s.expectPoolEmptyAfterCallbacks();
}

TEST(MainCamera_RenderImage, ShakeOnlyWhileShaking) {
    BloomScene s;
    // With bloom off, the composite pass alone remains, and it also carries the shake.
    s.fx.ScreenBloom = false;
    s.fx.shakeAmountX = 0.05f;
    s.fx.shakeAmountY = -0.1f;
    s.engine.runFrame();
    EXPECT_EQ(s.passes(), (std::vector<int>{3}));
    // The amounts are set above but ScreenShake is still off, so the shader has to receive 0 for
    // both.
    EXPECT_EQ(s.lastBlitOfPass(3)->floats.at("_ShakeAmountX"), 0.0f);
    EXPECT_EQ(s.lastBlitOfPass(3)->floats.at("_ShakeAmountY"), 0.0f);
    engine::Image still = rendertest::screenImage(s.rs);
    s.fx.ScreenShake = true;
    s.engine.runFrame();
    EXPECT_FLOAT_EQ(s.lastBlitOfPass(3)->floats.at("_ShakeAmountX"), 0.05f);
    EXPECT_FLOAT_EQ(s.lastBlitOfPass(3)->floats.at("_ShakeAmountY"), -0.1f);
    engine::Image shaken = rendertest::screenImage(s.rs);
    // Compares pictures as well as shader values, since the amounts could be passed on and yet
    // have no visible effect.
    EXPECT_NE(still, shaken);
    rendertest::expectGolden(shaken, "effect_shake");
}

TEST(MainCamera_RenderImage, WithoutAShaderThePicturePassesThrough) {
    // A scene without the component supplies the reference picture; the two must match exactly,
    // not nearly.
    EffectScene plain;
    plain.engine.runFrame();
    BloomScene s;
    s.fx.renderShader.reset();
    s.engine.runFrame();
    EXPECT_EQ(s.fx.material(), nullptr);
    EXPECT_TRUE(s.passes().empty());
    EXPECT_EQ(rendertest::screenImage(s.rs), rendertest::screenImage(plain.rs));
    // An unsupported shader gives no material either.
    s.fx.renderShader = engine::Ref<engine::Shader>(s.rs.shader("Tavrin/NoSuchProgram"));
    EXPECT_EQ(s.fx.material(), nullptr);
}

TEST(MainCamera_RenderImage, MaterialIsMadeOnceAndRemadeForANewShader) {
    BloomScene s;
    engine::Material* m = s.fx.material();
    ASSERT_NE(m, nullptr);
    // A second call with the same shader returns the same material, so asking for it each frame
    // costs no new one.
    EXPECT_EQ(s.fx.material(), m);
    EXPECT_EQ(s.fx.renderMaterial.get(), m);
    s.fx.renderShader = engine::Ref<engine::Shader>(s.rs.shader("Tavrin/Unlit"));
    // Changing the shader field is enough: the next call notices that the material was built for
    // another program and makes a new one.
    engine::Material* other = s.fx.material();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->shader()->programName(), "Tavrin/Unlit");
}

TEST(MainCamera_RenderImage, TinyScreensAndBadDivisorsStillGiveAPixel) {
    struct Case {
        int w, h, downSample, wantW, wantH;
    } cases[] = {{160, 90, 0, 160, 90}, {160, 90, -3, 160, 90}, {1, 1, 2, 1, 1}, {3, 1, 4, 1, 1}};
    for (const Case& c : cases) {
        BloomScene s;
        s.engine.screen().setSize(c.w, c.h);
        s.fx.downSample = c.downSample;
        s.fx.iterations = 1;
        s.engine.runFrame();
        const TraceEvent* down = s.lastBlitOfPass(0);
        ASSERT_NE(down, nullptr) << s.rs.trace().text();
        EXPECT_EQ(down->destWidth, c.wantW);
        EXPECT_EQ(down->destHeight, c.wantH);
    }
}

TEST(MainCamera_RenderImage, UnsupportedDeviceDisablesTheComponent) {
    EffectScene s;
    // Has to be cleared before the frame runs, as that is when the component checks for support
    // and switches itself off.
    s.rs.supportsImageEffects = false;
    auto& fx = s.main.sceneObject().addComponent<MainCamera_RenderImage>();
    s.engine.runFrame();
    EXPECT_FALSE(fx.enabled());
    EXPECT_TRUE(
        s.log->contains("[W] This platform does not support image effects or render textures."));
}

TEST(MainCamera_RenderImage, WarmPoolAllocatesNothing) {
    BloomScene s;
    s.engine.runFrame();
    // The first frame fills the pool. Later frames of the same size must get by with those
    // targets, so the count of created ones stands still.
    const int made = s.rs.pool().created();
    for (int i = 0; i < 5; ++i) s.engine.runFrame();
    EXPECT_EQ(s.rs.pool().created(), made);
}

// A scene's camera carries its bloom: the shader by program name, the settings as authored.
TEST(MainCamera_RenderImage, APrefabCameraComesWithItsBloom) {
    EffectScene s;
    // The field tables come before the build, because the prefab names its components and fields
    // as text and these tables turn the names into types and members.
    render::registerFields(s.engine.fields());
    world::registerFields(s.engine.fields());
    std::string error;
    auto tree = engine::ObjectTree::parsePrefab(R"({"root": {"name": "Eye", "components": [
        {"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 3}},
        {"type": "MainCamera_RenderImage", "fields": {"renderShader": "Tavrin/ScreenEffect",
            "iterations": 1, "luminanceThreshold": 0.25, "bloomAmount": 2}}]}})",
                                                error);
    ASSERT_TRUE(tree) << error;
    // Switched off so that the passes in the trace come from the prefab's camera alone.
    s.main.setEnabled(false);
    auto roots = engine::buildObjectTree(s.engine, *tree, nullptr, false);
    ASSERT_EQ(roots.size(), 1u);
    roots[0]->setTag("MainCamera");
    auto* fx = roots[0]->getComponent<MainCamera_RenderImage>();
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->renderShader.get(), nullptr);
    EXPECT_EQ(fx->renderShader->programName(), "Tavrin/ScreenEffect");
    // Read through the field table, the shader comes back as its program name and not as a
    // reference, the same form in which the prefab writes it.
    EXPECT_EQ(std::get<std::string>(*s.engine.fields().get(*fx, "renderShader")),
              "Tavrin/ScreenEffect");
    s.engine.runFrame();
    EXPECT_EQ(s.passes(), (std::vector<int>{0, 1, 2, 3})) << s.rs.trace().text();
    // The authored 0.25 and 2 differ from the defaults of 0.5 and 7.7 seen in the first test, so
    // they prove that the prefab's settings arrived.
    EXPECT_FLOAT_EQ(s.lastBlitOfPass(0)->floats.at("_LuminanceThreshold"), 0.25f);
    EXPECT_FLOAT_EQ(s.lastBlitOfPass(0)->floats.at("_BloomAmount"), 2.0f);
    // An empty name takes the shader away: the picture passes through.
    EXPECT_EQ(s.engine.fields().set(*fx, "renderShader", engine::FieldValue(std::string())),
              engine::FieldSetResult::Ok);
    EXPECT_EQ(fx->renderShader.get(), nullptr);
}

}  // namespace
