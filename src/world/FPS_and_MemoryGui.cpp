// The monitor's window: the memory and frame-rate texts in red over a white-tinted window.
#include "platform/engine/Engine.h"
#include "platform/gui/ImmediateGui.h"
#include "world/FPS_and_Memory.h"

namespace world {

void FPS_and_Memory::onGUI() {
    if (!isShowFPS) return;
    gui::ImmediateGui& g = gui::ImmediateGui::of(engine());
    g.color = engine::Color::white();
    startRect = g.window(
        0, startRect,
        [this, &g](int) {
            if (!OnMemoryGUI) return;
            // Fixed-rectangle labels take the skin's label style: red 16-pixel text for these two.
            gui::GuiStyle& label = g.skin().label;
            const gui::GuiStyle saved = label;
            label.textColor = engine::Color::red();
            label.fontSize = 16;
            g.color = engine::Color::red();
            // Window coordinates: from the window's corner.
            const float x = startRect.x, y = startRect.y;
            g.label(engine::Rect(x + 10, y + 10, 200, 60), sUserMemory);
            g.label(engine::Rect(x + 10, y + 60, 100, 30), FPSAAA);
            label = saved;
        },
        "");
}

}  // namespace world
