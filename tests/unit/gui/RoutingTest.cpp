// Pointer routing fed by injected touches and mouse events through the engine's input.
#include <memory>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "platform/engine/Input.h"
#include "platform/engine/ScriptedInputDriver.h"
#include "platform/gui/EventListener.h"
#include "platform/gui/HitBox.h"
#include "platform/gui/ScrollDragRelay.h"
#include "platform/gui/ScrollView.h"
#include "platform/gui/UiCamera.h"

namespace guitest {
namespace {

using engine::Vector2;
using gui::EventListener;

// Screen 1280 x 720 over a 720-unit root: toolkit unit = pixel, root origin at (640, 360).
class RoutingTest : public GuiTest {
protected:
    // The fixture keeps its own shared pointer to the driver, so a test can go on scripting
    // touches and keys after the input has been given it.
    RoutingTest() {
        camera = &child(*rootObject, "Camera").addComponent<gui::UiCamera>();
        driver = std::make_shared<engine::ScriptedInputDriver>();
        e.input().setDriver(driver);
    }
    // Scripted events carry absolute frame numbers, and one past the current count is the first
    // frame that a following run() still has to play.
    std::int64_t next() const { return e.clock().frameCount() + 1; }
    // Offsets are from the middle of the screen with y growing upwards: px(40, 0) is screen point
    // (680, 360).
    static Vector2 px(float x, float y) { return {640 + x, 360 + y}; }

    // A hit-testable sprite under `parent`, in a panel of `panelDepth` when one is asked for.
    engine::SceneObject& button(engine::SceneObject& parent, const char* name, float x, float y,
                                int depth = 0) {
        // Centred and 100 units square, so a button at x covers x - 50 to x + 50; the tests choose
        // their touch points by these edges.
        gui::Sprite& s = sprite(parent, name, {x, y, 0}, 100, 100, gui::Pivot::Center, depth);
        s.sceneObject().addComponent<gui::HitBox>();
        return s.sceneObject();
    }
    engine::SceneObject& panel(const char* name, int depth) {
        engine::SceneObject& p = child(*rootObject, name);
        p.addComponent<gui::Panel>().depth = depth;
        return p;
    }
    // Records "<event> <object>" lines.
    void record(engine::SceneObject& o) {
        // Some tests call get() again after record() to fill further slots, which works only
        // because both calls reach the same listener.
        EventListener& l = EventListener::get(o);
        // Captured by copy below, since this local is gone by the time an event fires.
        auto name = [](engine::SceneObject* s) { return s ? s->name() : std::string("nil"); };
        l.onClick = EventListener::VoidDelegate(
            [this, name](engine::SceneObject* s) { log.push_back("click " + name(s)); });
        l.onPress = EventListener::BoolDelegate([this, name](engine::SceneObject* s, bool down) {
            log.push_back(std::string(down ? "press " : "release ") + name(s));
        });
        // The first argument is the object dropped on and the second the one dragged, so the line
        // reads the other way round from the parameters.
        l.onDrop = EventListener::ObjectDelegate(
            [this, name](engine::SceneObject* s, engine::SceneObject* d) {
                log.push_back("drop " + name(d) + " on " + name(s));
            });
    }
    void run(int frames) { e.runFrames(frames); }

    gui::UiCamera* camera = nullptr;
    std::shared_ptr<engine::ScriptedInputDriver> driver;
    std::vector<std::string> log;
};

TEST_F(RoutingTest, ScreenAndWorldConvertBothWays) {
    // The root's 720 units span 2 world units, so 180 px right of centre is 180 * 2 / 720 = 0.5
    // and 360 px down is -1, the bottom edge of the screen.
    const engine::Vector3 w = camera->screenToWorld({640 + 180, 360 - 360});
    EXPECT_TRUE(near3(w, {0.5f, -1.0f, 0}));
    EXPECT_TRUE(near2(camera->worldToScreen(w), {820, 0}));
}

TEST_F(RoutingTest, TopMostHitByPanelDepthThenWidgetDepth) {
    engine::SceneObject& low = panel("low", 1);
    engine::SceneObject& high = panel("high", 2);
    engine::SceneObject& a = button(low, "a", 0, 0, 50);  // deep widget, shallow panel
    engine::SceneObject& b = button(high, "b", 30, 0, 0);
    engine::SceneObject& c = button(high, "c", 60, 0, 1);
    // At x = 0 only a (-50 to 50) and b (-20 to 80) overlap, as c begins at 10. Widget depth 50
    // does not help a, because panels are compared first.
    EXPECT_EQ(camera->raycast(px(0, 0)), &b);   // panel 2 beats panel 1
    EXPECT_EQ(camera->raycast(px(40, 0)), &c);  // within a panel the deeper widget
    // Left of b's edge at -20 only a remains, so a lower panel is still reachable where nothing
    // covers it.
    EXPECT_EQ(camera->raycast(px(-45, 0)), &a);
    EXPECT_EQ(camera->raycast(px(200, 0)), nullptr);
    for (auto* o : {&a, &b, &c}) record(*o);
    driver->tap(next(), 0, px(40, 0));
    run(3);
    EXPECT_EQ(log, (std::vector<std::string>{"press c", "release c", "click c"}));
    // An object outside its panel's clip is not hit.
    high.getComponent<gui::Panel>()->baseClipRegion = {0, 0, 60, 100};
    // The clip is 60 wide about the centre, so it ends at x = 30. The point at 40 is outside it,
    // which rules out both b and c and lets the hit fall through to the lower panel.
    EXPECT_EQ(camera->raycast(px(40, 0)), &a);
}

TEST_F(RoutingTest, NotificationsBubbleToTheNearestParentThatHandlesThem) {
    engine::SceneObject& outer = button(*rootObject, "outer", 0, 0);
    engine::SceneObject& inner = button(outer, "inner", 0, 0, 1);
    record(outer);
    // The inner object only listens for clicks: its press goes up to the outer one.
    EventListener::get(inner).onClick = EventListener::VoidDelegate(
        [this](engine::SceneObject* s) { log.push_back("inner " + s->name()); });
    driver->tap(next(), 0, px(0, 0));
    run(3);
    // The parent is looked for separately for each notification. Press and release find no handler
    // on inner and climb; the click stops at inner, so outer's own click recorder stays silent.
    // The handler is passed the object that handles the event, hence "press outer".
    EXPECT_EQ(log, (std::vector<std::string>{"press outer", "release outer", "inner inner"}));
}

TEST_F(RoutingTest, ClickNeedsTheReleaseWithinTheDragThreshold) {
    engine::SceneObject& o = button(*rootObject, "o", 0, 0);
    record(o);
    Vector2 total;
    int starts = 0;
    EventListener& l = EventListener::get(o);
    l.onDragStart = EventListener::VoidDelegate([&](engine::SceneObject*) { ++starts; });
    l.onDrag = EventListener::VectorDelegate([&](engine::SceneObject*, Vector2 d) { total += d; });
    driver->drag(next(), 0, px(0, 0), px(3, 0), 3);  // 3 px: still a click
    run(6);
    EXPECT_EQ(log, (std::vector<std::string>{"press o", "release o", "click o"}));
    EXPECT_EQ(starts, 0);
    log.clear();
    driver->drag(next(), 0, px(0, 0), px(0, 12), 3);  // 4 px per frame: drags from the 2nd move
    run(6);
    // Once a drag has begun, the release no longer makes a click, even though the finger is still
    // over the object.
    EXPECT_EQ(log, (std::vector<std::string>{"press o", "release o"}));
    EXPECT_EQ(starts, 1);
    // After the first 4 px move nothing is reported; the second brings the distance to 8 and the
    // third adds 4. If the first drag carried only its own frame's motion, the total would be 8.
    EXPECT_TRUE(near2(total, {0, 12}));  // the first drag carries the motion since the press
}

TEST_F(RoutingTest, ReleasingADragOverAnotherObjectDropsItThere) {
    engine::SceneObject& from = button(*rootObject, "from", 0, 0);
    engine::SceneObject& to = button(*rootObject, "to", 200, 0);
    record(from);
    record(to);
    driver->drag(next(), 0, px(0, 0), px(200, 0), 4);
    run(7);
    // The drop comes before the release, and the release still goes to the object that was
    // pressed, not to the one now under the finger.
    EXPECT_EQ(log, (std::vector<std::string>{"press from", "drop from on to", "release from"}));
}

TEST_F(RoutingTest, AnObjectDestroyedUnderTheFingerGetsNothingMore) {
    engine::SceneObject& parent = button(*rootObject, "parent", 0, 0);
    engine::SceneObject& doomed = button(parent, "doomed", 0, 0, 1);
    record(parent);
    record(doomed);
    // Taken once, because next() gives a later frame after each run and the three events must keep
    // their spacing.
    const auto start = next();
    driver->touchBegin(start, 0, px(0, 0));
    // Frame start + 1 has no scripted event, so the destruction falls between the press and the
    // first move. The 20 px would be enough to start a drag if the object still existed.
    driver->touchMove(start + 2, 0, px(20, 0));
    driver->touchEnd(start + 3, 0, px(20, 0));
    run(1);
    e.destroy(doomed);
    run(4);
    // The press reached it; the release, the drag and the click went nowhere (not to the parent).
    EXPECT_EQ(log, (std::vector<std::string>{"press doomed"}));
    // The touch record outlives the object, so its handle to the pressed object must read as null
    // instead of pointing at freed memory.
    EXPECT_EQ(camera->touches().front().pressed.get(), nullptr);
}

TEST_F(RoutingTest, MouseHoversClicksAndSubmitsToTheSelectedObject) {
    engine::SceneObject& o = button(*rootObject, "o", 0, 0);
    record(o);
    EventListener& l = EventListener::get(o);
    l.onHover = EventListener::BoolDelegate(
        [this](engine::SceneObject*, bool in) { log.push_back(in ? "over" : "out"); });
    l.onSubmit =
        EventListener::VoidDelegate([this](engine::SceneObject*) { log.push_back("submit"); });
    const auto f = next();
    driver->mouseMove(f, px(10, 10));
    driver->click(f + 1, px(10, 10));
    // Nothing in the test selects o directly; the click has to do it for the Return key to find a
    // receiver.
    driver->keyPress(f + 3, engine::KeyCode::Return);
    // x = 300 is well past the button's edge at 50, which ends the hover.
    driver->mouseMove(f + 5, px(300, 10));
    run(7);
    EXPECT_EQ(log, (std::vector<std::string>{"over", "press o", "release o", "click o", "submit",
                                             "out"}));
}

TEST_F(RoutingTest, DraggingAnItemScrollsItsScrollView) {
    engine::SceneObject& po = child(*rootObject, "list");
    po.addComponent<gui::Panel>().baseClipRegion = {0, 0, 300, 300};
    gui::ScrollView& view = po.addComponent<gui::ScrollView>();
    view.movement = gui::Movement::Vertical;
    for (int i = 0; i < 10; ++i) {
        // Rows are 100 apart starting at y = 100, so the second one lies under the finger at the
        // centre.
        engine::SceneObject& item = button(po, "item", 0, 100.0f - 100 * i);
        // The finger lands on an item, and record() gives that item its own press handler where
        // bubbling would end; the relay is what passes the gesture on to the view.
        item.addComponent<gui::ScrollDragRelay>();
        record(item);  // clicks on items still work; presses go to both
    }
    driver->drag(next(), 0, px(0, 0), px(0, 60), 6);
    run(7);
    // Every pixel of the 60 moved the content (no restriction); released, momentum carries it.
    EXPECT_NEAR(po.transform().localPosition().y, 60, 1e-3f);
    // The view still counts as dragging here, so the 60 checked above is the drag alone, before
    // any coasting adds to it.
    EXPECT_TRUE(view.isDragging());
    EXPECT_GT(view.currentMomentum.y, 0);
    run(31);
    EXPECT_FALSE(view.isDragging());
    EXPECT_GT(po.transform().localPosition().y, 60);
    // The finger moved 60 px, far beyond the click threshold, so letting go over an item must not
    // activate it.
    EXPECT_EQ(std::count(log.begin(), log.end(), "click item"), 0);
}

}  // namespace
}  // namespace guitest
