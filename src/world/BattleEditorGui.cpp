// The battle camera editor's panel: one row of two columns, skills on the left and the
// selected skill's cameras on the right, drawn by the immediate-mode GUI on every GUI pass.
#include <charconv>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/gui/ImmediateGui.h"
#include "world/BattleEditor.h"

namespace world {

namespace {

// Shortest decimal text that reads back as the same float ("1", "0.5", "12.033334").
std::string decimalText(float v) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

}  // namespace

// A press takes effect after the frame's GUI passes, so that every pass of the frame declares
// the same controls (pausing swaps "暂停" for "开始", a skill brings its own camera buttons).
void BattleEditor::later(std::function<void()> action) {
    pressed_.push_back(std::move(action));
}

void BattleEditor::update() {
    std::vector<std::function<void()>> actions;
    actions.swap(pressed_);
    for (auto& action : actions) action();
}

void BattleEditor::onGUI() {
    if (!showBtns) return;
    gui::ImmediateGui& g = gui::ImmediateGui::of(engine());
    g.beginHorizontal();
    g.beginVertical();
    if (!pause && g.button("暂停")) later([this] { Pause(); });
    if (pause && g.button("开始")) later([this] { Resume(); });
    g.contentColor = engine::Color::red();  // labels and text areas; typed edits are dropped
    g.label("技能ID = " + std::to_string(curSkillID));
    g.label("当前TimeScale");
    g.textArea(decimalText(float(engine().clock().timeScale())));
    g.label("当前镜头时间");
    g.textArea(decimalText(CameraTime()));
    g.contentColor = engine::Color::white();
    for (int id : SkillIDs())
        if (g.button("技能-" + std::to_string(id))) later([this, id] { SelectSkill(id); });
    if (g.button("震屏")) later([this] { CallScript("ShakeCamera"); });
    if (g.button("震屏-暴击")) later([this] { CallScript("ShakeCameraCrit"); });
    if (g.button("测试")) later([this] { CallScript("Test"); });
    g.endVertical();
    g.beginVertical();
    for (const std::string& id : srcCameras)
        if (g.button("攻击相机-" + id)) later([this, id] { SetCamera(id); });
    for (const std::string& id : tarCameras)
        if (g.button("防守相机-" + id)) later([this, id] { SetCamera(id); });
    if (g.button("取消相机")) later([this] { SetCamera(""); });
    g.endVertical();
    g.endHorizontal();
}

}  // namespace world
