// The screen overlay drawn over the cameras' picture: the immediate-mode GUI's controls in a
// golden picture, drawn in the frame that declared them, their texts through the text layer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RenderTestSupport.h"
#include "platform/engine/Log.h"
#include "platform/gui/ImmediateGui.h"
#include "platform/text/TextSystem.h"

namespace {

class Panel : public engine::Component {
public:
    std::function<void(gui::ImmediateGui&)> draw;
    void onGUI() override { draw(gui::ImmediateGui::of(engine())); }
};

TEST(OverlayPass, ImmediateGuiControlsGolden) {
    rendertest::Scene s(160, 120);
    s.engine.log().clearSinks();
    s.engine.clock().setMode(engine::ClockMode::FixedStep);
    s.camera();
    text::TextSystem::of(s.engine).attachOverlay(s.engine);
    std::string notes = "ab";
    bool sound = true;
    auto& panel = s.engine.createObject("panel").addComponent<Panel>();
    panel.draw = [&](gui::ImmediateGui& g) {
        g.beginHorizontal();
        g.button("OK");
        g.button("No");
        g.endHorizontal();
        g.contentColor = engine::Color::red();
        g.label("hp 3");
        g.contentColor = engine::Color::white();
        notes = g.textArea(notes);
        sound = g.toggle(sound, "snd");
        g.horizontalScrollbar(25, 25, 0, 100);
    };
    s.engine.runFrame();
    // Editing the area shows in the next frame's picture.
    auto& g = gui::ImmediateGui::of(s.engine);
    ASSERT_TRUE(g.click("ab"));
    g.type("c");
    s.engine.runFrame();
    EXPECT_EQ(notes, "abc");
    rendertest::expectGolden(rendertest::screenImage(s.rs), "imgui_controls");
    // Nothing declared, nothing drawn over the camera's clear colour.
    panel.draw = [](gui::ImmediateGui&) {};
    s.engine.runFrame();
    const engine::Image clear = rendertest::screenImage(s.rs);
    for (std::size_t i = 0; i < clear.pixels.size(); i += 4)
        ASSERT_EQ(clear.pixels[i + 2], clear.pixels[2]) << "pixel " << i / 4 << " still drawn";
}

}  // namespace
