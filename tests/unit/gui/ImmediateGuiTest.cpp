// The immediate-mode GUI driven headless: recorded frames, injected clicks and keys, automatic
// layout, the engine's GUI passes.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GuiEvent.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/engine/ScriptedInputDriver.h"
#include "platform/gui/ImmediateGui.h"

namespace {

using gui::GuiControlKind;
using gui::ImmediateGui;

// A component whose onGUI runs the test's function.
class Panel : public engine::Component {
public:
    // Runs once for each GUI pass and not once a frame, so a function that counts or appends sees
    // several calls in one frame.
    std::function<void(ImmediateGui&)> draw;
    void onGUI() override {
        // The check matters because calling an empty std::function throws, and a new component has
        // no function until the fixture's panel() assigns one.
        if (draw) draw(ImmediateGui::of(engine()));
    }
};

class ImmediateGuiTest : public ::testing::Test {
protected:
    ImmediateGuiTest() {
        e.log().clearSinks();
        // The capturing sink replaces the default ones, so tests can search for reported GUI
        // errors.
        e.log().addSink(capture);
        e.clock().setMode(engine::ClockMode::FixedStep);
        // The expected values below derive from this size: 316 and 312 are the width less one or
        // two margins of 4, and 240 - y turns GUI rows into input pixels.
        e.screen().setSize(320, 240);
    }

    // The test lambdas capture locals by reference, so those locals must stay alive for as long as
    // the test still runs frames.
    Panel& panel(std::function<void(ImmediateGui&)> draw) {
        Panel& p = e.createObject("panel").addComponent<Panel>();
        p.draw = std::move(draw);
        return p;
    }
    ImmediateGui& g() { return ImmediateGui::of(e); }
    // Searches the last recorded frame, so a frame must have run first. A missing control throws,
    // which fails the test instead of dereferencing null. The reference belongs to that frame's
    // record: look the control up again after the next runFrame to see its new state.
    const gui::GuiControlRecord& shown(std::string_view text) {
        const gui::GuiControlRecord* c = g().lastFrame().find(text);
        if (!c) throw std::runtime_error("no control shows " + std::string(text));
        return *c;
    }

    engine::Engine e;
    std::shared_ptr<engine::CaptureLogSink> capture = std::make_shared<engine::CaptureLogSink>();
};

// Of the 320 pixels three margins of 4 are taken, which leaves 308, or 154 for each button: the
// left one covers 4..158 and the right one 162..316.
TEST_F(ImmediateGuiTest, TwoColumnRowSharesTheWidthBetweenItsButtons) {
    panel([](ImmediateGui& g) {
        g.label("标题");
        g.beginHorizontal();
        g.button("左");
        g.button("右");
        g.endHorizontal();
        g.button("下");
    });
    e.runFrame();
    const auto& left = shown("左");
    const auto& right = shown("右");
    const auto& title = shown("标题");
    EXPECT_EQ(left.kind, GuiControlKind::button);
    EXPECT_EQ(left.rect.y, right.rect.y);
    EXPECT_EQ(left.rect.width, right.rect.width);
    EXPECT_EQ(left.rect.height, right.rect.height);
    // Margins of 4 at the screen's edges and between the columns.
    EXPECT_EQ(left.rect.x, 4.0f);
    EXPECT_EQ(right.rect.x, left.rect.x + left.rect.width + 4.0f);
    EXPECT_EQ(right.rect.x + right.rect.width, 316.0f);
    // Rows stack downwards: the title, the row, the last button across the whole width.
    EXPECT_GE(left.rect.y, title.rect.y + title.rect.height);
    const auto& below = shown("下");
    EXPECT_GE(below.rect.y, left.rect.y + left.rect.height);
    EXPECT_EQ(below.rect.width, 312.0f);
    // Labels keep their text's width.
    EXPECT_LT(title.rect.width, 100.0f);
}

TEST_F(ImmediateGuiTest, ContentColourTintsLabelsAndTheirText) {
    panel([](ImmediateGui& g) {
        g.label("plain");
        // Takes effect from the next control on, so "plain", drawn before it, stays white.
        g.contentColor = engine::Color::red();
        g.label("技能ID = 3");
        g.label("red too");
    });
    e.runFrame();
    EXPECT_EQ(shown("plain").color, engine::Color::white());
    EXPECT_EQ(shown("技能ID = 3").color, engine::Color::red());
    EXPECT_EQ(shown("red too").color, engine::Color::red());
    // The recorded control and the emitted text item carry separate colours, so both are checked.
    // Two red labels must give two red text items.
    int redTexts = 0;
    for (const gui::DrawItem& d : g().drawList().items)
        if (d.kind == gui::DrawKind::text && d.color == engine::Color::red()) ++redTexts;
    EXPECT_EQ(redTexts, 2);
    // The tint does not leak into the next frame's first controls.
    e.runFrame();
    // The function leaves the colour red when it returns, so "plain" can only be white if the tint
    // is reset before the function runs again.
    EXPECT_EQ(shown("plain").color, engine::Color::white());
}

TEST_F(ImmediateGuiTest, InjectedClickByLabelPressesTheButton) {
    bool paused = false;
    int clicks = 0;
    panel([&](ImmediateGui& g) {
        // A button returns true in only one of the frame's passes, the one that handles the
        // release, which is why the count stays at 1 although the function runs several times.
        if (g.button("暂停")) paused = true, ++clicks;
        g.label(paused ? "已暂停" : "运行中");
    });
    e.runFrame();
    // The click looks for a control by its text in the frame already recorded, and reports false
    // when there is none. That is why a frame runs first.
    EXPECT_FALSE(g().click("没有"));
    ASSERT_TRUE(g().click("暂停"));
    EXPECT_FALSE(paused);  // input of the next frame
    e.runFrame();
    EXPECT_TRUE(paused);
    EXPECT_EQ(clicks, 1);
    // The label already shows the new state in the same frame, because the mouse passes come
    // before the repaint that is recorded.
    EXPECT_NE(g().lastFrame().find("已暂停"), nullptr);
    e.runFrame();
    // An injected click is used up by one frame and does not repeat.
    EXPECT_EQ(clicks, 1);
}

TEST_F(ImmediateGuiTest, PressMustStartAndEndOnTheButton) {
    int clicks = 0;
    panel([&](ImmediateGui& g) {
        if (g.button("A")) ++clicks;
        g.button("B");
    });
    e.runFrame();
    // Copies of the centres, so they stay usable while later frames replace the records.
    const auto a = shown("A").rect.center(), b = shown("B").rect.center();
    auto driver = std::make_shared<engine::ScriptedInputDriver>();
    // Scripted input is keyed by absolute frame number, and the next frame to run is the current
    // count plus one. Each press and its release fall in different frames, so the pressed button
    // has to be remembered from one frame to the next.
    const std::int64_t f = e.clock().frameCount() + 1;
    // Screen pixels count from the bottom.
    driver->mouseDown(f, {a.x, 240 - a.y}).mouseUp(f + 1, {b.x, 240 - b.y});
    driver->mouseDown(f + 2, {b.x, 240 - b.y}).mouseUp(f + 3, {a.x, 240 - a.y});
    driver->mouseDown(f + 4, {a.x, 240 - a.y}).mouseUp(f + 5, {a.x, 240 - a.y});
    e.input().setDriver(driver);
    // Covers the two crossed gestures, A to B and B to A. Neither may count, although one starts
    // on A and the other ends on it. The next two frames hold the full press and release on A.
    e.runFrames(4);
    EXPECT_EQ(clicks, 0);
    e.runFrames(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ImmediateGuiTest, TextAreaIsEditedByInjectedKeys) {
    std::string text = "hi";
    std::string field = "x";
    panel([&](ImmediateGui& g) {
        // The controls keep no text of their own: each call is given the current string and
        // returns the edited one, so the result has to be stored back.
        text = g.textArea(text);
        field = g.textField(field);
    });
    e.runFrame();
    // Typing before the area has focus changes nothing.
    g().type("zz");
    e.runFrame();
    EXPECT_EQ(text, "hi");
    // The click gives the area focus with the caret at the end, and the queued keys follow in
    // order: "hia技", then Backspace gives "hia", Return adds a line break and "c" ends it. All of
    // it is handled within one frame.
    ASSERT_TRUE(g().click("hi"));
    g().type("a技");
    g().pressKey(engine::KeyCode::Backspace);
    g().pressKey(engine::KeyCode::Return);
    g().type("c");
    e.runFrame();
    EXPECT_EQ(text, "hia\nc");
    EXPECT_EQ(field, "x");
    const auto& area = shown("hia\nc");
    EXPECT_EQ(area.kind, GuiControlKind::textArea);
    // For text controls this flag tells whether the control has the keyboard focus.
    EXPECT_TRUE(area.on);
    // The caret moves with the arrows; Delete removes after it.
    g().pressKey(engine::KeyCode::ArrowLeft);
    g().pressKey(engine::KeyCode::ArrowLeft);
    g().pressKey(engine::KeyCode::Delete);
    g().type("-");
    e.runFrame();
    EXPECT_EQ(text, "hia-c");
    // A click on the field moves the focus there; Return ends a field's focus.
    ASSERT_TRUE(g().click("x"));
    g().type("y");
    // In the one-line field Return gives up the focus instead of adding a break, so the "z" typed
    // after it goes nowhere.
    g().pressKey(engine::KeyCode::Return);
    g().type("z");
    e.runFrame();
    EXPECT_EQ(field, "xy");
    EXPECT_EQ(text, "hia-c");
    EXPECT_FALSE(shown("xy").on);
}

TEST_F(ImmediateGuiTest, TogglesFlipAndScrollbarsPageAndDrag) {
    bool on = false;
    float value = 0.0f;
    panel([&](ImmediateGui& g) {
        on = g.toggle(on, "声音");
        // The thumb covers 10 of the range 0..100, so the largest value it can reach is 90, not
        // 100.
        value = g.horizontalScrollbar(value, 10.0f, 0.0f, 100.0f);
    });
    e.runFrame();
    ASSERT_TRUE(g().click("声音"));
    e.runFrame();
    EXPECT_TRUE(on);
    EXPECT_TRUE(shown("声音").on);
    // The bar has no text to search for, so it is found by its kind.
    const auto bars = g().lastFrame().all(GuiControlKind::horizontalScrollbar);
    ASSERT_EQ(bars.size(), 1u);
    const engine::Rect track = bars[0]->rect;
    EXPECT_EQ(track.x, 4.0f);
    EXPECT_EQ(track.width, 312.0f);
    EXPECT_EQ(track.height, 12.0f);
    // A press on the track right of the thumb pages by the thumb's size.
    const float y = 240 - track.center().y;
    auto driver = std::make_shared<engine::ScriptedInputDriver>();
    const std::int64_t f = e.clock().frameCount() + 1;
    // Pages from 0 to 10: the value moves by one thumb size and does not jump to the pointer,
    // which is close to the far end.
    driver->mouseDown(f, {track.x + track.width - 2, y})
        .mouseUp(f + 1, {track.x + track.width - 2, y});
    // Dragging the thumb (10% of the track wide, now at value 10) to the far end.
    const float thumbCentre = track.x + track.width * 0.1f + track.width * 0.05f;
    driver->mouseDown(f + 2, {thumbCentre, y});
    // Far beyond the window on purpose: the drag goes on outside the track, and the value stops at
    // its limit.
    driver->mouseMove(f + 3, {thumbCentre + 1000.0f, y});
    driver->mouseUp(f + 4, {thumbCentre + 1000.0f, y});
    e.input().setDriver(driver);
    e.runFrames(2);
    EXPECT_FLOAT_EQ(value, 10.0f);
    e.runFrames(3);
    EXPECT_FLOAT_EQ(value, 90.0f);
    EXPECT_FLOAT_EQ(g().lastFrame().all(GuiControlKind::horizontalScrollbar)[0]->value, 90.0f);
}

TEST_F(ImmediateGuiTest, WindowsLayOutTheirContentsAndMoveByTheTitleBar) {
    // A height of 0 lets the window grow to fit its contents. The rectangle is passed in and the
    // returned one is stored back, which is how both the fitted height and a drag survive to the
    // next pass.
    engine::Rect where{50, 40, 150, 0};
    panel([&](ImmediateGui& g) {
        g.label("underneath");
        where = g.window(
            7, where,
            [&](int id) {
                g.label("inside " + std::to_string(id));
                g.button("ok");
            },
            "工具");
    });
    e.runFrame();
    const auto& win = shown("工具");
    EXPECT_EQ(win.kind, GuiControlKind::window);
    const auto& ok = shown("ok");
    // A control records the id of the window it was drawn in, or -1 when it was drawn outside any
    // window.
    EXPECT_EQ(ok.window, 7);
    EXPECT_EQ(shown("underneath").window, -1);
    // Inside the window below its title bar, across its width less the padding and margins.
    EXPECT_EQ(ok.rect.x, 50.0f + 6 + 4);
    EXPECT_EQ(ok.rect.width, 150.0f - 12 - 8);
    EXPECT_GT(shown("inside 7").rect.y, 40.0f + 22);
    // Fitted to its contents.
    EXPECT_EQ(win.rect.height, ok.rect.y + ok.rect.height + 4 + 6 - 40.0f);
    EXPECT_EQ(where.height, win.rect.height);
    // Windows are drawn (and recorded) after the other controls.
    EXPECT_EQ(g().lastFrame().controls.front().text, "underneath");
    // Dragging the title bar moves the window.
    auto driver = std::make_shared<engine::ScriptedInputDriver>();
    const std::int64_t f = e.clock().frameCount() + 1;
    // GUI point (60, 45) lies in the title bar, which starts at y = 40. The pointer then moves 30
    // right and 20 down to (90, 65), which takes the window from (50, 40) to (80, 60).
    driver->mouseDown(f, {60, 240 - 45})
        .mouseMove(f + 1, {90, 240 - 65})
        .mouseUp(f + 2, {90, 240 - 65});
    e.input().setDriver(driver);
    e.runFrames(3);
    EXPECT_EQ(where.x, 80.0f);
    EXPECT_EQ(where.y, 60.0f);
    // The contents follow the window: its new left edge plus padding 6 and margin 4.
    EXPECT_EQ(shown("ok").rect.x, 80.0f + 10);
}

TEST_F(ImmediateGuiTest, EachInputEventGetsALayoutPassAndItsOwnPass) {
    std::vector<engine::GuiEventType> seen, second;
    panel([&](ImmediateGui& g) {
        seen.push_back(g.event()->type);
        g.button("A");
    });
    // Created second, so its onGUI runs after the button has handled each event.
    Panel& other = panel([&](ImmediateGui& g) { second.push_back(g.event()->type); });
    (void)other;
    e.runFrame();
    using T = engine::GuiEventType;
    // With no input a frame has just two passes: one to measure the controls and one to draw them.
    EXPECT_EQ(seen, (std::vector<T>{T::layout, T::repaint}));
    seen.clear(), second.clear();
    g().click("A");
    e.runFrame();
    // The click becomes a press and a release. Each has its own layout pass before it, so controls
    // that changed in response to the press are placed afresh before the release is handled.
    EXPECT_EQ(seen, (std::vector<T>{T::layout, T::mouseDown, T::layout, T::mouseUp, T::layout,
                                    T::repaint}));
    // The button took both mouse events: the component after it sees them used.
    EXPECT_EQ(second,
              (std::vector<T>{T::layout, T::used, T::layout, T::used, T::layout, T::repaint}));
}

TEST_F(ImmediateGuiTest, MisuseIsReportedAndLeavesTheGuiWorking) {
    // No GUI pass is running here, and a control called outside one throws.
    EXPECT_THROW(g().label("outside"), std::logic_error);
    bool extra = true;
    panel([&](ImmediateGui& g) {
        // Left open on purpose; there is no matching end call.
        g.beginHorizontal();
        g.label("open row");
        // A control only in the layout pass: the later passes no longer match it.
        if (extra && g.event()->type == engine::GuiEventType::layout) g.label("only here");
        g.button("after");
    });
    Panel& bad = panel([](ImmediateGui& g) { g.endVertical(); });
    (void)bad;
    e.runFrame();
    EXPECT_TRUE(capture->contains("[E] GUI: panel began a group or area it did not end"));
    EXPECT_TRUE(capture->contains("[E] GUI: the controls of one frame changed between its passes"));
    // A control that no longer matches its slot gets an empty rectangle instead of the place of
    // another control.
    EXPECT_EQ(shown("after").rect, engine::Rect{});
    extra = false;
    e.runFrame();
    // The layout recovers in the next frame once the passes agree, even though the row is still
    // left open.
    EXPECT_GT(shown("after").rect.width, 0.0f);
}

TEST_F(ImmediateGuiTest, HistoryKeepsTheLastFrames) {
    int n = 0;
    panel([&](ImmediateGui& g) { g.label("frame " + std::to_string(n)); });
    g().historyLimit = 3;
    for (int i = 0; i < 5; ++i) {
        // Set before the frame runs, because the label reads it while drawing.
        n = i;
        e.runFrame();
    }
    ASSERT_EQ(g().frames().size(), 3u);
    // Frames 0 to 4 were drawn and the limit is 3, so 2, 3 and 4 remain, with the oldest at the
    // front.
    EXPECT_EQ(g().frames().front().controls.at(0).text, "frame 2");
    EXPECT_EQ(g().lastFrame().controls.at(0).text, "frame 4");
    EXPECT_EQ(g().lastFrame().frame, e.clock().frameCount());
}

}  // namespace
