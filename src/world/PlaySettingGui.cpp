// The quality test panel's controls: the toggles and the scrollbar that the test scene placed
// (those present), their apply buttons and the monitor's text, drawn by the immediate-mode GUI.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/gui/ImmediateGui.h"
#include "world/PlaySetting.h"

namespace world {

namespace {

void drawToggle(gui::ImmediateGui& g, PlaySetting::Toggle& t) {
    if (engine::SceneObject* o = t.object.get()) t.isOn = g.toggle(t.isOn, o->name());
}

}  // namespace

// Buttons act after the frame's GUI passes, so that opening the panel does not change the
// controls between the passes of one frame.
void PlaySetting::lateUpdate() {
    const std::vector<int> clicks = std::move(clicked_);
    clicked_.clear();
    for (int index : clicks) ButtonClick(index);
}

void PlaySetting::onGUI() {
    gui::ImmediateGui& g = gui::ImmediateGui::of(engine());
    if (g.button("设置")) clicked_.push_back(0);
    if (!openPanel) return;
    drawToggle(g, gaussianBlur);
    drawToggle(g, boxBlur);
    if (g.button("BlurType")) clicked_.push_back(1);
    drawToggle(g, qualityLow);
    drawToggle(g, qualityMid);
    drawToggle(g, qualityHigh);
    if (g.button("Quality")) clicked_.push_back(2);
    if (sb.object.get()) {
        const float v = g.horizontalScrollbar(sb.value, 0.1f, 0, 1.1f);
        if (v != sb.value) {
            sb.value = v;
            OnSliderDiscolorValueChange();
        }
    }
    if (fpsTextObject.get()) g.label(fpsText);
}

}  // namespace world
