// The test panel's buttons, pressed through the immediate-mode GUI's injected clicks: the
// window's tweens and log lines, the sequence of "下一层", and a missing window logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/gui/ImmediateGui.h"
#include "platform/gui/Sprite.h"
#include "platform/gui/Tweens.h"
#include "platform/tween/TweenManager.h"
#include "ui/VexaTest2.h"

namespace {

using engine::SceneObject;

class VexaTest2Test : public ::testing::Test {
protected:
    engine::Engine e;
    // Declared after the engine because its initializer uses the engine's log; members are
    // initialized in the order of declaration.
    std::shared_ptr<engine::CaptureLogSink> log = e.log().capture();
    ui::VexaTest2* panel = nullptr;

    VexaTest2Test() {
        e.clock().setMode(engine::ClockMode::FixedStep);
        e.screen().setSize(800, 600);
        tween::TweenManager::install(e);
        panel = &e.createObject("Panel").addComponent<ui::VexaTest2>();
    }
    SceneObject& node(SceneObject& parent, const char* name) {
        SceneObject& o = e.createObject(name);
        o.transform().setParent(&parent.transform(), false);
        return o;
    }
    // The window "加载UI" would load: SceneBlack and SceneName with their tweens, WinPanel/Win.
    SceneObject& window() {
        // All tweens start disabled and WinPanel inactive, so a test can tell what a button
        // switched on. The alphas differ for the same reason: 0.25 must turn up in the log, and
        // the name's 0 must become 1.
        SceneObject& w = e.createObject("Window_BattleFront(Clone)");
        SceneObject& black = node(w, "SceneBlack");
        black.addComponent<gui::Sprite>().setAlpha(0.25f);
        black.addComponent<gui::AlphaTween>().setEnabled(false);
        SceneObject& name = node(w, "SceneName");
        name.addComponent<gui::Sprite>().setAlpha(0.0f);
        name.addComponent<gui::ScaleTween>().setEnabled(false);
        name.addComponent<gui::AlphaTween>().setEnabled(false);
        SceneObject& winPanel = node(w, "WinPanel");
        SceneObject& win = node(winPanel, "Win");
        win.addComponent<gui::ScaleTween>().setEnabled(false);
        win.addComponent<gui::PositionTween>().setEnabled(false);
        winPanel.setActive(false);
        return w;
    }
    void press(const char* label) {
        // A failed ASSERT leaves only this helper, so the calling test would carry on. The frame
        // run afterwards lets the panel handle the click.
        ASSERT_TRUE(gui::ImmediateGui::of(e).click(label)) << label;
        e.runFrame();
    }
    // Whether a line holds `text` (lines carry their level mark first).
    bool logged(const std::string& text) const {
        // This is a substring search, so a short text also matches longer lines that contain it.
        for (const std::string& l : log->lines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(VexaTest2Test, DrawsTheSixButtonsInAColumn) {
    // The buttons are read from the last drawn frame, so one has to run first.
    e.runFrame();
    const gui::GuiFrame& f = gui::ImmediateGui::of(e).lastFrame();
    const auto buttons = f.all(gui::GuiControlKind::button);
    ASSERT_EQ(buttons.size(), 6u);
    const char* labels[] = {"加载UI", "显示动画", "消失UI", "下一层", "胜利", "失败"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(buttons[i]->text, labels[i]);
        if (i) {
            EXPECT_GT(buttons[i]->rect.y, buttons[i - 1]->rect.y);
        }
    }
}

TEST_F(VexaTest2Test, ButtonsPlayTheWindowsTweens) {
    SceneObject& w = window();
    // The window is handed over directly, so these tests need no prefab to load.
    ui::VexaTest2::setWindow(e, &w);
    e.runFrame();
    press("显示动画");
    EXPECT_TRUE(logged("初始alpha = 0.25"));
    EXPECT_TRUE(w.find("SceneBlack")->getComponent<gui::AlphaTween>()->enabled());
    EXPECT_FLOAT_EQ(w.find("SceneName")->getComponent<gui::Sprite>()->alpha(), 1.0f);
    EXPECT_TRUE(w.find("SceneName")->getComponent<gui::ScaleTween>()->enabled());
    press("消失UI");
    EXPECT_TRUE(logged("隐蔽动画 = "));
    EXPECT_TRUE(w.find("SceneName")->getComponent<gui::AlphaTween>()->enabled());
    press("胜利");
    EXPECT_TRUE(w.find("WinPanel")->activeSelf());
    EXPECT_TRUE(w.find("WinPanel/Win")->getComponent<gui::PositionTween>()->enabled());
    // Counting lines shows that "失败" logs nothing at all, neither a result nor a complaint.
    const std::size_t before = log->lines().size();
    press("失败");
    EXPECT_EQ(log->lines().size(), before);
}

TEST_F(VexaTest2Test, NextLayerReversesTheBlackThenShowsAgainASecondLater) {
    SceneObject& w = window();
    ui::VexaTest2::setWindow(e, &w);
    e.runFrame();
    press("下一层");
    // This text would also match "初始alpha = 0.25", the line logged when the window is shown. The
    // check after three frames rules that line out, so the match here comes from the button's own
    // message.
    EXPECT_TRUE(logged("alpha = 0.25"));
    e.runFrames(3);
    EXPECT_EQ(w.find("SceneBlack")->getComponent<gui::AlphaTween>()->direction(), -1);
    EXPECT_FALSE(logged("初始alpha = "));
    // The fixed step makes this simulated time; 1.2 seconds covers the one-second wait with some
    // margin.
    e.runFor(1.2);
    EXPECT_TRUE(logged("初始alpha = "));
}

// No window is set here, so the first button has nothing to animate and the second finds no
// prefab. The log check comes after both presses, so a line from either one satisfies it.
TEST_F(VexaTest2Test, WithoutAWindowOrItsPrefabTheButtonsLogAndDoNothing) {
    e.runFrame();
    press("显示动画");
    press("加载UI");
    EXPECT_TRUE(logged("VexaTest2: "));
    EXPECT_EQ(panel->window(), nullptr);
}

}  // namespace
