// The frame loop's GUI passes: one layout pass and one event pass per input event of the frame,
// then layout and repaint; events in GUI space; observers around every pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GuiEvent.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/engine/ScriptedInputDriver.h"

using namespace engine;

namespace {

// Records what the frame loop hands to onGUI and to pass observers, and compares the sequence with
// the scripted input. Frames count from 1, so input scheduled for frame 2 shows up in the second
// runFrame, after a first frame without input. The fixture's screen is 100 high, which turns a
// pointer height y into 100 - y in GUI space. The last test drives an Input directly and looks at
// the event list from which the passes are made.
class GuiRecorder : public Component {
public:
    std::vector<GuiEvent> events;
    bool take = false;  // uses mouse-down events
    void onGUI() override {
        GuiEvent* e = engine().currentGuiEvent();
        // Copied before use() below changes the type, so a component that takes an event still
        // records it as mouseDown.
        events.push_back(*e);
        if (take && e->type == GuiEventType::mouseDown) e->use();
    }
    std::vector<GuiEventType> types() const {
        std::vector<GuiEventType> out;
        for (const auto& e : events) out.push_back(e.type);
        return out;
    }
};

// Turns each callback into a short string, + for the start of a pass and - for its end, so that
// order and nesting can be compared as one list.
class Watcher : public GuiPassObserver {
public:
    std::vector<std::string> calls;
    void beginGuiFrame() override { calls.push_back("frame"); }
    void endGuiFrame() override { calls.push_back("end"); }
    void beginPass(Component& c, GuiEvent& e) override { calls.push_back("+" + c.name()); }
    void endPass(Component& c, GuiEvent& e) override { calls.push_back("-" + c.name()); }
};

struct GuiPasses : ::testing::Test {
    Engine e;
    std::shared_ptr<ScriptedInputDriver> driver = std::make_shared<ScriptedInputDriver>();
    GuiPasses() {
        e.log().clearSinks();
        e.clock().setMode(ClockMode::FixedStep);
        e.screen().setSize(200, 100);
        e.input().setDriver(driver);
    }
};

using T = GuiEventType;

TEST_F(GuiPasses, EachEventOfTheFrameHasItsPassesInArrivalOrder) {
    auto& r = e.createObject("a").addComponent<GuiRecorder>();
    driver->at(2, [](Input& in) {
        in.setMousePosition({20, 30});
        in.pressMouseButton(1);
        in.setMousePosition({25, 40});
        in.releaseMouseButton(1);
        in.pressKey(KeyCode::A);
        in.typeText("é");
    });
    e.runFrame();
    EXPECT_EQ(r.types(), (std::vector<T>{T::layout, T::repaint}));
    r.events.clear();
    e.runFrame();
    // The first move, made with no button held, gets no pass. The other five inputs get a layout
    // and an event pass each, and the closing layout and repaint make twelve.
    EXPECT_EQ(r.types(), (std::vector<T>{T::layout, T::mouseDown, T::layout, T::mouseDrag,
                                         T::layout, T::mouseUp, T::layout, T::keyDown, T::layout,
                                         T::keyDown, T::layout, T::repaint}));
    const GuiEvent& down = r.events[1];
    EXPECT_EQ(down.button, 1);
    // GUI space counts from the top: 100 - 30.
    EXPECT_EQ(down.mousePosition.x, 20.0f);
    EXPECT_EQ(down.mousePosition.y, 70.0f);
    const GuiEvent& drag = r.events[3];
    EXPECT_EQ(drag.button, 1);
    EXPECT_EQ(drag.delta.x, 5.0f);
    // The pointer rose from 30 to 40, which in GUI space is a move from 70 to 60.
    EXPECT_EQ(drag.delta.y, -10.0f);
    EXPECT_EQ(r.events[5].mousePosition.y, 60.0f);
    // A key press and typed text arrive as separate keyDown events: this one has a key code and no
    // character, the one at index 9 the reverse.
    EXPECT_EQ(r.events[7].keyCode, KeyCode::A);
    EXPECT_EQ(r.events[7].character, 0u);
    EXPECT_EQ(r.events[9].keyCode, KeyCode::None);
    EXPECT_EQ(r.events[9].character, U'é');
    EXPECT_TRUE(r.events[9].isKey());
    EXPECT_TRUE(r.events[1].isMouse());
    // The layout pass before an event carries that event's pointer position.
    EXPECT_EQ(r.events[4].mousePosition.y, 60.0f);
}

TEST_F(GuiPasses, AUsedEventReachesLaterComponentsAsUsed) {
    auto& first = e.createObject("a").addComponent<GuiRecorder>();
    auto& second = e.createObject("b").addComponent<GuiRecorder>();
    first.take = true;
    driver->mouseDown(2, {5, 5});
    e.runFrames(2);
    // Index 3 in both lists: frame 1 gives layout and repaint, then frame 2 gives layout and the
    // mouse event.
    EXPECT_EQ(first.events[3].type, T::mouseDown);
    EXPECT_EQ(second.events[3].type, T::used);
}

TEST_F(GuiPasses, ObserversSeeEveryPassOfEveryComponent) {
    Watcher w;
    // The engine calls this very object, a local, so it is taken out again below before it goes
    // out of scope; the fixture's engine outlives it.
    e.addGuiPassObserver(w);
    e.runFrame();  // no component draws: the frame is still announced
    EXPECT_EQ(w.calls, (std::vector<std::string>{"frame", "end"}));
    w.calls.clear();
    e.createObject("a").addComponent<GuiRecorder>();
    e.createObject("b").addComponent<GuiRecorder>();
    e.runFrame();
    // One pass goes through both components before the next begins: layout for a and b, then
    // repaint for a and b.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"frame", "+a", "-a", "+b", "-b", "+a", "-a", "+b",
                                                 "-b", "end"}));
    e.removeGuiPassObserver(w);
    w.calls.clear();
    e.runFrame();
    EXPECT_TRUE(w.calls.empty());
    // Between frames there is no current event, so code outside onGUI gets null.
    EXPECT_EQ(e.currentGuiEvent(), nullptr);
}

TEST(InputEvents, RepeatsMakeNoEventsAndFramesStartEmpty) {
    Input in;
    in.pressKey(KeyCode::B);
    in.pressKey(KeyCode::B);
    in.setMousePosition({1, 1});
    in.setMousePosition({1, 1});
    in.addScroll({0, 2});
    // One press, one move and one scroll; the second press of a held key and the move to the same
    // place add nothing.
    ASSERT_EQ(in.events().size(), 3u);
    EXPECT_EQ(in.events()[1].kind, InputEvent::Kind::mouseMove);
    EXPECT_EQ(in.events()[2].delta.y, 2.0f);
    in.beginFrame();
    EXPECT_TRUE(in.events().empty());
    in.releaseKey(KeyCode::B);
    in.releaseKey(KeyCode::B);
    EXPECT_EQ(in.events().size(), 1u);
    // The byte ff cannot occur in UTF-8, so it becomes the replacement character instead of being
    // dropped.
    in.typeText("a\xff");
    EXPECT_EQ(in.events().back().character, U'\uFFFD');
}

}  // namespace
