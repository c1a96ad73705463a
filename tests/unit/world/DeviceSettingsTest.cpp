// The quality test panel's effects on the renderer and the blur camera, the process memory
// figures, and the windmill's turn.
#include <gtest/gtest.h>

#include "ScreenEffectFixture.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Screen.h"
#include "platform/gui/ImmediateGui.h"
#include "world/CreateNPCCamera.h"
#include "world/FPS_and_Memory.h"
#include "world/PlaySetting.h"
#include "world/ProcessMemory.h"
#include "world/SceneWindmill.h"

namespace {

using world::PlaySetting;
using worldtest::EffectScene;

// Scene for the settings panel: a root that carries both the frame rate monitor and PlaySetting,
// with the panel's parts as named children and a blur component on the main camera. The
// constructor ends by running one frame, so each test begins with the panel already started and
// its references looked up.
struct PanelScene : EffectScene {
    engine::SceneObject& root = engine.createObject("Settings");
    PlaySetting* panel = nullptr;
    world::CreateNPCCamera& blur = main.sceneObject().addComponent<world::CreateNPCCamera>();

    explicit PanelScene(bool withQuality = true, bool withBlur = true) {
        blur.bloomShader = engine::Ref<engine::Shader>(effectShader());
        child(root, "Panel");
        for (const char* path : {"Panel/FPSText", "Panel/Scrollbar"}) at(path);
        // Leaving these toggles out is how a test reaches the branch of ButtonClick(1) that finds
        // no blur controls and logs a message. withQuality does the same for ButtonClick(2).
        if (withBlur)
            for (const char* name : {"Toggle_NPC_GaussianBlur", "Toggle_NPC_BoxBlur"})
                child(at("Panel/BlurType"), name);
        if (withQuality)
            for (const char* name :
                 {"Toggle_Quality_Low", "Toggle_Quality_Mid", "Toggle_Quality_Height"})
                child(at("Panel/Quality"), name);
        root.addComponent<world::FPS_and_Memory>();
        panel = &root.addComponent<PlaySetting>();
        // Both values differ from what the start sets (400 and 0), so a start that did nothing
        // would show up in the first test.
        rs.maximumLOD = 600;
        rs.globals().setFloat("_DiscolorVal", 0.7f);
        engine.runFrame();
    }
    engine::SceneObject& child(engine::SceneObject& parent, const std::string& name) {
        engine::SceneObject& o = engine.createObject(name);
        o.transform().setParent(&parent.transform(), false);
        return o;
    }
    // The object at `path` under the root, made with its missing parents.
    engine::SceneObject& at(const std::string& path) {
        // Walks the path one name at a time. "Panel/Quality" gives "Panel" (from 0, to 5), then
        // "Quality" (from 6, to 13), and from = 14 passes the size 13 and ends the loop.
        engine::SceneObject* o = &root;
        std::size_t from = 0;
        while (from <= path.size()) {
            // After the last slash find() returns npos; min() turns that into the end of the path,
            // so from = to + 1 cannot wrap round to 0 and loop for good.
            const std::size_t to = std::min(path.find('/', from), path.size());
            const std::string name = path.substr(from, to - from);
            engine::SceneObject* next = o->find(name);
            // An existing child is reused, so two toggles asked for under "Panel/Quality" share
            // one parent instead of getting one each.
            o = next ? next : &child(*o, name);
            from = to + 1;
        }
        return *o;
    }
};

TEST(PlaySetting, StartSetsTheDefaultsAndFindsItsParts) {
    PanelScene s;
    EXPECT_EQ(s.rs.maximumLOD, 400);
    EXPECT_EQ(s.rs.globals().getFloat("_DiscolorVal", -1), 0.0f);
    EXPECT_EQ(s.panel->CNC.get(), &s.blur);
    EXPECT_NE(s.panel->fps.get(), nullptr);
    EXPECT_TRUE(s.panel->qualityHigh.present());
    EXPECT_TRUE(s.log->contains("[I] Camera: Main Camera current null"));
    s.engine.runFrame();
    const world::FPS_and_Memory& m = *s.panel->fps;
    // The panel's text is put together from the monitor's strings and has to match them exactly at
    // the end of the frame, so the panel must read them after the monitor's last change.
    EXPECT_EQ(s.panel->fpsText, m.sUserMemory + "\r" + m.FPSAAA + "\r" + m.warning);
    EXPECT_NE(m.sUserMemory.find("AllMemory:"), std::string::npos);
}

// ButtonClick(2) turns the three toggles into a level, testing low first, then mid, then high:
// 200, 300 or 400 for the level of detail, and 0, 1 or 2 for the quality level.
TEST(PlaySetting, QualityTogglesSetTheLevelOfDetailAndTheQualityLevel) {
    struct Case {
        bool low, mid, high;
        int lod, level;
    } cases[] = {
        {true, false, true, 200, 0},  // low and high both on: low wins
        {false, true, true, 300, 1},
        {false, false, true, 400, 2},
        {false, false, false, 400, 2},  // none on: no change (start set 400, level 2)
    };
    for (const Case& c : cases) {
        // A fresh scene for each case: the last row expects the values set by the start, and would
        // otherwise see whatever the row before it left behind.
        PanelScene s;
        s.panel->qualityLow.isOn = c.low;
        s.panel->qualityMid.isOn = c.mid;
        s.panel->qualityHigh.isOn = c.high;
        s.panel->ButtonClick(2);
        EXPECT_EQ(s.rs.maximumLOD, c.lod) << c.low << c.mid << c.high;
        EXPECT_EQ(s.rs.qualityLevel(), c.level);
        EXPECT_TRUE(s.log->contains("[I] here::::: 2"));
    }
    PanelScene missing(false);
    // Without quality toggles the click logs a message and leaves the level of detail at the 400
    // set by the start.
    missing.panel->ButtonClick(2);
    EXPECT_TRUE(missing.log->contains("[I] 没有获取控制Shader组件对象！"));
    EXPECT_EQ(missing.rs.maximumLOD, 400);
}

TEST(PlaySetting, BlurTogglesPanelAndFade) {
    PanelScene s;
    s.panel->boxBlur.isOn = true;
    s.panel->ButtonClick(1);
    EXPECT_TRUE(s.blur.ScreenBlur());
    EXPECT_EQ(s.blur.blurType, 1);
    // The box toggle is still on from the step above, so both are on here and the result 0 shows
    // that gaussian takes precedence over box.
    s.panel->gaussianBlur.isOn = true;
    s.panel->ButtonClick(1);
    EXPECT_EQ(s.blur.blurType, 0);
    s.panel->gaussianBlur.isOn = s.panel->boxBlur.isOn = false;
    s.panel->ButtonClick(1);
    EXPECT_FALSE(s.blur.ScreenBlur());
    EXPECT_EQ(s.blur.blurType, 0) << "no toggle on: the type stays";

    // ButtonClick(0) flips the panel between open and closed: the first click moves it 400 to the
    // left, the second puts it back at 0.
    s.panel->ButtonClick(0);
    EXPECT_TRUE(s.panel->openPanel);
    EXPECT_EQ(s.panel->panelRT->transform().localPosition(), engine::Vector3(-400, 0, 0));
    s.panel->ButtonClick(0);
    EXPECT_EQ(s.panel->panelRT->transform().localPosition(), engine::Vector3(0, 0, 0));

    s.panel->sb.value = 0.35f;
    // The slider's value is set directly, so the handler is called by hand. The number goes
    // through to the shader global unchanged, which is why an exact comparison works.
    s.panel->OnSliderDiscolorValueChange();
    EXPECT_EQ(s.rs.globals().getFloat("_DiscolorVal"), 0.35f);

    PanelScene noToggles(true, false);
    noToggles.panel->ButtonClick(1);
    EXPECT_TRUE(noToggles.log->contains("[I] 没有获取控制模糊的UI组件对象！"));
    PanelScene noCamera;
    // Cleared after the constructor's frame, because the start finds the camera's blur component
    // by itself and would fill the field.
    noCamera.panel->CNC = nullptr;
    noCamera.panel->ButtonClick(1);
    EXPECT_TRUE(noCamera.log->contains("[I] 没有获取CreateNPCCamera组件！"));
}

TEST(FPS_and_Memory, WindowShowsTheTextsInRedWhereTheScreenSizePutsIt) {
    engine::Engine e;
    e.screen().setSize(800, 600);
    auto& m = e.createObject("monitor").addComponent<world::FPS_and_Memory>();
    m.SetScreenSize(801, 600, true);
    // The window is 190 wide and centred on the halved width: 400 - 190 / 2 = 305. The integer
    // division drops the odd pixel of 801.
    EXPECT_EQ(m.startRect, engine::Rect(305, 0, 190, 150)) << "801 / 2 is 400";
    for (int i = 0; i < 40; ++i) e.runFrame();  // past the first half-second rate
    ASSERT_FALSE(m.FPSAAA.empty());
    const gui::GuiFrame& frame = gui::ImmediateGui::of(e).lastFrame();
    const gui::GuiControlRecord* window = frame.find(gui::GuiControlKind::window, "");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->rect.x, 305);
    const gui::GuiControlRecord* memory = frame.find(m.sUserMemory);
    const gui::GuiControlRecord* rate = frame.find(m.FPSAAA);
    // The labels are looked up by the text they show, so a text that changed after being drawn
    // would not be found. The strings are printed on failure for that reason.
    ASSERT_TRUE(memory && rate) << m.sUserMemory << m.FPSAAA;
    EXPECT_EQ(memory->color, engine::Color::red());
    EXPECT_EQ(rate->color, engine::Color::red());
    EXPECT_EQ(memory->window, 0);
    // Window coordinates: from the window's corner.
    EXPECT_EQ(memory->rect, engine::Rect(315, 10, 200, 60));
    // The records hold positions with the window's corner added: 305 + 10 = 315 for both labels,
    // and the window's y of 0 leaves 10 and 60 as they are.
    EXPECT_EQ(rate->rect, engine::Rect(315, 60, 100, 30));
    // Two switches, tested one after the other: this one takes away the texts, while isShowFPS
    // further down takes away the window itself. The last frame is fetched again after each run,
    // since the earlier record describes an older picture.
    m.OnMemoryGUI = false;
    e.runFrame();
    EXPECT_EQ(gui::ImmediateGui::of(e).lastFrame().find(m.FPSAAA), nullptr);
    m.isShowFPS = false;
    e.runFrame();
    EXPECT_EQ(gui::ImmediateGui::of(e).lastFrame().find(gui::GuiControlKind::window, ""), nullptr);
}

TEST(PlaySetting, PanelControlsReachTheRenderer) {
    PanelScene s;
    gui::ImmediateGui& g = gui::ImmediateGui::of(s.engine);
    // One frame runs first so that the control has been drawn and can be found by its label; two
    // more let the click arrive and its effect reach the renderer. A failed ASSERT here leaves the
    // lambda alone, and the test goes on after it.
    auto click = [&](const char* label) {
        s.engine.runFrame();
        ASSERT_TRUE(g.click(label)) << label;
        s.engine.runFrame();
        s.engine.runFrame();
    };
    click("设置");
    EXPECT_TRUE(s.panel->openPanel);
    click("Toggle_Quality_Mid");
    EXPECT_TRUE(s.panel->qualityMid.isOn);
    // The toggle only selects; the test expects 300 and level 1 after this button, the same
    // outcome as ButtonClick(2) with mid on.
    click("Quality");
    EXPECT_EQ(s.rs.maximumLOD, 300);
    EXPECT_EQ(s.rs.qualityLevel(), 1);
    click("Toggle_NPC_BoxBlur");
    click("BlurType");
    EXPECT_TRUE(s.blur.ScreenBlur());
    EXPECT_EQ(s.blur.blurType, 1);
    const gui::GuiControlRecord* text = g.lastFrame().find(s.panel->fpsText);
    EXPECT_NE(text, nullptr);
}

TEST(ProcessMemory, ReadsAnonymousResidentAndReservedData) {
    // Figures in kB become bytes. Allocated comes from RssAnon, not from the larger VmRSS, and
    // reserved is VmData plus VmStk: 10000 + 136 = 10136. What is unused is the difference, 10136
    // - 4000 = 6136.
    const auto m = world::ProcessMemory::parse(
        "Name:\ttavrin\nVmRSS:\t  9000 kB\nRssAnon:\t  4000 kB\nVmData:\t 10000 kB\n"
        "VmStk:\t   136 kB\n");
    EXPECT_EQ(m.allocated, 4000u * 1024);
    EXPECT_EQ(m.reserved, 10136u * 1024);
    EXPECT_EQ(m.unusedReserved(), 6136u * 1024);
    // A text without the expected lines gives 0 rather than an error.
    EXPECT_EQ(world::ProcessMemory::parse("Name: x\n").allocated, 0u);
    // The figures of the running test process change from run to run, so just their sign and order
    // are checked.
    const auto self = world::ProcessMemory::read();
    EXPECT_GT(self.allocated, 0u);
    EXPECT_GE(self.reserved, self.allocated);
}

TEST(SceneWindmill, TurnsByRateTimesFrameTimeTimesSpeed) {
    engine::Engine e;
    e.clock().setTargetFrameRate(10);
    auto& mill = e.createObject("mill").addComponent<world::SceneWindmill>();
    // The rate is 45 degrees a second about z, and the speed of 2 doubles it to 90.
    mill.vec3 = {0, 0, 45};
    mill.speed = 2;
    for (int i = 0; i < 5; ++i) e.runFrame();  // 90 degrees a second
    // Guards the check below: with the clock still near 0 an angle of 0 would pass even if nothing
    // turned. The run is also short enough for the angle to stay far below 360, where it would
    // wrap.
    ASSERT_GT(e.clock().time(), 0.35);
    EXPECT_NEAR(mill.transform().localEulerAngles().z, 90 * e.clock().time(), 1e-3);
}

}  // namespace
