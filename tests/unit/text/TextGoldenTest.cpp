// Labels drawn through the renderer's UI pass with real glyphs, compared with golden PNGs.
#include <gtest/gtest.h>

#include "TextFixture.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/gui/DrawListBuilder.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Root.h"
#include "platform/gui/ScrollView.h"
#include "platform/text/TextSystem.h"
#include "unit/render/RenderTestSupport.h"

namespace texttest {
namespace {

// A UI root whose content height is the screen's, so one toolkit unit is one pixel, drawn by
// a camera whose draw list goes through the text service.
struct UiText {
    // Declared before the two references below because members initialise in declaration order and
    // both are looked up from this engine.
    engine::Engine e;
    render::RenderSystem& rs;
    text::TextSystem& text;
    engine::SceneObject* rootObject = nullptr;
    gui::DrawListBuilder builder;
    // Rebuilt by the camera's source on each draw and passed on by pointer, so it has to be a
    // member and not a local of the lambda.
    gui::DrawList list;

    UiText(int w, int h) : rs(render::RenderSystem::of(e)), text(text::TextSystem::of(e)) {
        e.log().clearSinks();
        e.clock().setMode(engine::ClockMode::FixedStep);
        e.screen().setSize(w, h);
        rootObject = &e.createObject("UI Root");
        auto& root = rootObject->addComponent<gui::Root>();
        root.setContentHeight(h);
        text.attach(root);
        engine::SceneObject& co = e.createObject("Camera");
        auto& cam = co.addComponent<render::Camera>();
        cam.orthographic = true;
        cam.orthographicSize = 1;
        cam.clearFlags = render::ClearFlags::solidColor;
        cam.backgroundColor = {0.08f, 0.1f, 0.16f, 1};
        co.transform().setPosition({0, 0, -10});
        // The source captures this, so a UiText must stay at its address while its camera can
        // draw. Labels are read when the list is built, which is why a test may go on changing
        // them until it calls frame().
        cam.setDrawListSource([this] {
            builder.build(*rootObject, list);
            return text.drawn(&list);
        });
    }
    // The position is set after the parent, so p counts in the parent's units from the parent's
    // origin.
    engine::SceneObject& child(engine::SceneObject& parent, const char* name, engine::Vector3 p) {
        engine::SceneObject& o = e.createObject(name);
        o.transform().setParent(&parent.transform(), false);
        o.transform().setLocalPosition(p);
        return o;
    }
    // With the top-left pivot, p is the corner the text grows right and down from. The origin is
    // the screen's centre: on an 80 by 20 screen, (-36, 6) is 4 pixels in from the left and from
    // the top.
    gui::Label& label(engine::SceneObject& parent, engine::Vector3 p, const std::string& font,
                      int size, engine::Color c) {
        auto& l = child(parent, "label", p).addComponent<gui::Label>();
        l.setPivot(gui::Pivot::TopLeft);
        l.setFont(font);
        l.setFontSize(size);
        l.setColor(c);
        return l;
    }
    engine::Image frame() {
        e.runFrames(1);
        return rendertest::screenImage(rs);
    }
};

TEST(TextGolden, BitmapFontLabelWithChineseAndDigits) {
    UiText ui(80, 20);
    std::string error;
    auto font = packedPixelFont(ui.e, error);
    ASSERT_TRUE(font) << error;
    // Registered before a label names it: an unknown name resolves to the default font, and the
    // width and the image would then come from the wrong glyphs.
    ui.text.fonts().add("Pixel", font);
    gui::Label& l = ui.label(*ui.rootObject, {-36, 6, 0}, "Pixel", 12, {1, 0.85f, 0.3f, 1});
    l.setOverflow(gui::LabelOverflow::ResizeFreely);
    l.setText("技能ID = 3");
    // An advance is the cell width plus one, so 12 gives 13 and 6 gives 7. The sum is 62, with the
    // last glyph's spare column counted too.
    EXPECT_EQ(l.width(), 13 + 13 + 7 + 7 + 4 + 7 + 4 + 7);  // advances, spaces 4
    rendertest::expectGolden(ui.frame(), "text_bitmap_label");
}

TEST(TextGolden, WrappedDynamicFontLabel) {
    UiText ui(96, 48);
    gui::Label& l = ui.label(*ui.rootObject, {-44, 20, 0}, "", 12, {0.9f, 0.95f, 1, 1});
    l.setOverflow(gui::LabelOverflow::ResizeHeight);
    l.setWidth(88);
    l.setText("动态字体 wraps inside the label 技能");
    // Metrics first: the height is the wrapped line count at the label's width.
    text::TextLayout L;
    // The size 12 and width 88 repeat what the label was given, and the empty name resolves to the
    // same default font. If one of them changes alone, the line counts no longer compare.
    text::layoutText(*ui.text.fonts().resolve(""), l.printedText(), {12, 0, 0, 88}, L);
    ASSERT_GE(L.lines.size(), 3u);
    EXPECT_EQ(l.height(), 12 * int(L.lines.size()));
    for (const auto& line : L.lines) EXPECT_LE(line.width, 88.0f);
    rendertest::expectGolden(ui.frame(), "text_wrapped_dynamic_label");
}

TEST(TextGolden, ClippedLabelInsideAScrolledPanel) {
    UiText ui(80, 40);
    std::string error;
    auto font = packedPixelFont(ui.e, error);
    ASSERT_TRUE(font) << error;
    ui.text.fonts().add("Pixel", font);
    engine::SceneObject& po = ui.child(*ui.rootObject, "panel", {0, 0, 0});
    auto& panel = po.addComponent<gui::Panel>();
    panel.baseClipRegion = {0, 0, 56, 22};
    auto& view = po.addComponent<gui::ScrollView>();
    view.movement = gui::Movement::Vertical;
    gui::Label& l = ui.label(po, {-34, 11, 0}, "Pixel", 12, {0.6f, 1, 0.6f, 1});
    l.setOverflow(gui::LabelOverflow::ResizeFreely);
    l.setText("技能ID = 3\nID = 3 技能\n3 = ID");
    // The first line moves from 11..-1 to 18..6 and the clip ends at 11, so 5 of its 12 rows stay
    // visible. The third line, now at -6..-18, is cut by the bottom edge at -11.
    view.moveRelative({0, 7, 0});  // the first line scrolls up past the clip's top edge
    rendertest::expectGolden(ui.frame(), "text_clipped_scrolled_label");
}

TEST(TextGolden, GradientBoldItalicAndJustifiedLabels) {
    UiText ui(72, 56);
    std::string error;
    auto font = packedPixelFont(ui.e, error);
    ASSERT_TRUE(font) << error;
    ui.text.fonts().add("Pixel", font);
    // The labels' tops are at 27, 13 and -1: 12-unit lines with gaps of 2, so the styles do not
    // overlap much in the one image.
    gui::Label& shaded = ui.label(*ui.rootObject, {-34, 27, 0}, "Pixel", 12, {1, 1, 1, 1});
    shaded.setOverflow(gui::LabelOverflow::ResizeFreely);
    shaded.setText("技能 ID");
    shaded.applyGradient = true;
    shaded.gradientTop = {1, 0.9f, 0.2f, 1};
    shaded.gradientBottom = {0.9f, 0.2f, 0.1f, 1};
    shaded.fontStyle = gui::FontStyle::Bold;
    // The shadow is a separate item drawn before the text, and it takes the bold style but not the
    // gradient.
    shaded.effect = gui::LabelEffect::Shadow;
    gui::Label& leaning = ui.label(*ui.rootObject, {-34, 13, 0}, "Pixel", 12, {0.6f, 0.9f, 1, 1});
    leaning.setOverflow(gui::LabelOverflow::ResizeFreely);
    leaning.setText("ID = 3");
    leaning.fontStyle = gui::FontStyle::Italic;
    gui::Label& spread = ui.label(*ui.rootObject, {-34, -1, 0}, "Pixel", 12, {0.7f, 1, 0.6f, 1});
    spread.setOverflow(gui::LabelOverflow::ResizeHeight);
    spread.setWidth(68);
    spread.alignment = gui::LabelAlignment::Justified;
    // The advances up to 技 add up to 53 and 能 would pass 68, so the line breaks there and is
    // stretched to the full width. "能 ID" is the last line and keeps its left alignment.
    spread.setText("ID 3 = 技 能 ID");
    rendertest::expectGolden(ui.frame(), "text_styled_labels");
}

}  // namespace
}  // namespace texttest
