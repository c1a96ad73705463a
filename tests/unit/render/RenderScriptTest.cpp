// The renderer's script names: Camera.main, camera settings and conversions, materials and the
// shader globals, driven from Lua.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/render/RenderScript.h"
#include "platform/script/EngineBindings.h"
#include "unit/script/ScriptTestUtil.h"

namespace {

using script::testing::TestState;

// A script state bound to a small rendered scene. The scene is declared before the state, so it is
// built first and destroyed last, and the engine outlives the state bound to it.
class RenderScript : public ::testing::Test {
protected:
    // The engine's names and then the renderer's classes are registered before the state starts,
    // so scripts run by the tests find both.
    RenderScript() : s(false) {
        scene.engine.log().setEnabled(false);
        script::bindEngine(s, scene.engine);
        script::Registry r = s.registry();
        render::registerScriptClasses(r);
        s.start();
    }
    rendertest::Scene scene;
    TestState s;
};

TEST_F(RenderScript, MainCameraSettingsAndConversions) {
    EXPECT_TRUE(s.eval<bool>("Camera.main == nil"));
    render::Camera& cam = scene.camera();
    // Camera.main goes by this tag, written without a space, and not by the object's name, which
    // is "Main Camera".
    cam.sceneObject().setTag("MainCamera");
    // With a half height of 3, the 90 pixel rows span 6 units. World y = 3 is the top edge, pixel
    // 90, and x = 0 is the middle column, 80. Screen y therefore grows upwards.
    s.run(R"(
        local c = Camera.main
        assert(c ~= nil and c.orthographic)
        c.orthographicSize = 3
        c.cullingMask = -36897
        c.clearFlags = 2
        local p = c:WorldToScreenPoint(Vector3.New(0, 3, 0))
        assert(math.abs(p.x - 80) < 1e-3 and math.abs(p.y - 90) < 1e-3, tostring(p))
        local w = c:ScreenToWorldPoint(p)
        assert(math.abs(w.y - 3) < 1e-3)
        assert(#Camera.allCameras == 1)
    )");
    EXPECT_EQ(cam.orthographicSize, 3);
    // A negative mask must cross from Lua with its sign kept: -36897 is ~36896, all bits set
    // except 5, 12 and 15.
    EXPECT_EQ(cam.cullingMask, -36897);
    EXPECT_NE(s.errorOf("Camera.main.clearFlags = 9"), "");
}

TEST_F(RenderScript, MaterialsGlobalsAndQuality) {
    render::RenderSystem& rs = scene.rs;
    engine::Material& m = rs.createMaterial(rs.shader("Tavrin/ScreenEffect"));
    // The script looks this object up by name and asks for "Renderer", although the component
    // added is a MeshRenderer.
    engine::SceneObject& o = scene.engine.createObject("holder");
    auto& r = o.addComponent<render::MeshRenderer>(render::Mesh::box());
    r.setMaterial(&m);
    s.run(R"(
        local r = Engine.Find("holder"):GetComponent("Renderer")
        local m = r.material
        m:SetFloat("_BlurSize", 2.5)
        assert(m:GetFloat("_BlurSize") == 2.5)
        m.renderQueue = 3100
        Shader.SetGlobalFloat("_DiscolorVal", 0.25)
        Shader.SetGlobalMaximumLOD(300)
        QualitySettings.SetQualityLevel(1)
    )");
    // The script changed r.material and the change shows in m, so the property hands out the
    // assigned material itself and not a copy.
    EXPECT_EQ(m.getFloat("_BlurSize"), 2.5f);
    // The script set the queue on the material, and the renderer reports it from there.
    EXPECT_EQ(r.renderQueue(), 3100);
    EXPECT_EQ(rs.globals().getFloat("_DiscolorVal"), 0.25f);
    EXPECT_EQ(rs.maximumLOD, 300);
    EXPECT_EQ(rs.qualityLevel(), 1);
}

}  // namespace
