// The camera-effect classes as scripts reach them.
#include <gtest/gtest.h>

#include "ScreenEffectFixture.h"
#include "platform/render/RenderScript.h"
#include "platform/script/EngineBindings.h"
#include "unit/script/ScriptTestUtil.h"
#include "world/CreateNPCCamera.h"
#include "world/ShotScreen.h"
#include "world/WorldScript.h"

namespace {

using script::testing::TestState;

// Each test builds the component in C++, drives it from a Lua chunk through s, then reads the C++
// fields back to see that the script names reach them.
class WorldScript : public ::testing::Test {
protected:
    // All three sets of bindings are registered before s.start(), and test scripts run only after
    // it.
    WorldScript() : s(false) {
        script::bindEngine(s, scene.engine);
        script::Registry r = s.registry();
        render::registerScriptClasses(r);
        world::registerScriptClasses(r);
        s.start();
    }
    // Must stay declared before s: members are destroyed in reverse order, so the engine bound to
    // s outlives it.
    worldtest::EffectScene scene;
    TestState s;
};

TEST_F(WorldScript, CreateNPCCameraNames) {
    auto& fx = scene.main.sceneObject().addComponent<world::CreateNPCCamera>();
    fx.bloomShader = engine::Ref<engine::Shader>(scene.effectShader());
    scene.engine.runFrame();
    // Script names can differ from the fields: writing ScreenBlur shows up as isBlur below.
    // Comparing material with itself checks that two separate reads yield equal values.
    s.run(R"(
        local fx = Camera.main:GetComponent("CreateNPCCamera")
        assert(fx.ScreenBlur == false)
        fx.ScreenBlur = true
        fx:SetBlurType(1)
        fx.downSample = 4
        fx.iterations = 3
        fx.blurSpread = 2
        fx.blurIntensity = 0.5
        fx.ScreenShake = true
        fx.shakeAmountX = 0.01
        fx.shakeAmountY = 0.02
        fx.saturationVal = 0.3
        assert(fx.material ~= nil and fx.material == fx.material)
        assert(fx.bloomShader ~= nil)
    )");
    EXPECT_TRUE(fx.isBlur);
    EXPECT_EQ(fx.blurType, 1);
    EXPECT_EQ(fx.downSample, 4);
    EXPECT_EQ(fx.iterations, 3);
    EXPECT_FLOAT_EQ(fx.saturationVal, 0.3f);
    EXPECT_TRUE(fx.cameraComponent->enabled());
    // An empty string would mean no error, so this requires that assigning material from a script
    // fails.
    EXPECT_NE(s.errorOf("Camera.main:GetComponent('CreateNPCCamera').material = nil"), "");
}

TEST_F(WorldScript, ShotScreenNames) {
    auto& shot = scene.engine.createObject("shot").addComponent<world::ShotScreen>();
    s.run(R"(
        local shot = Engine.Find("shot"):GetComponent("ShotScreen")
        shot:SetStrImagePath("/tmp/elsewhere.png")
        assert(shot:GetStrImagePath() == "/tmp/elsewhere.png")
    )");
    // The script's setter and getter work on this field, spelled strImagtPath in C++.
    EXPECT_EQ(shot.strImagtPath, "/tmp/elsewhere.png");
}

}  // namespace
