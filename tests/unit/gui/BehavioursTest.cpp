// Tweens with groups, drag-and-drop items, wrap content, centre-on-child and the input field.
#include <memory>

#include "GuiFixture.h"
#include "platform/engine/ScriptedInputDriver.h"
#include "platform/gui/CenterOnChild.h"
#include "platform/gui/DragDropItem.h"
#include "platform/gui/EventListener.h"
#include "platform/gui/HitBox.h"
#include "platform/gui/InputField.h"
#include "platform/gui/ScrollView.h"
#include "platform/gui/Spring.h"
#include "platform/gui/Tweens.h"
#include "platform/gui/UiCamera.h"
#include "platform/gui/WrapContent.h"

namespace guitest {
namespace {

using engine::Vector3;

TEST_F(GuiTest, TweensRunOncePingPongAndLoopWithTheirGroups) {
    engine::SceneObject& o = child(*rootObject, "o");
    gui::PositionTween& move = o.addComponent<gui::PositionTween>();
    move.from = {0, 0, 0};
    move.to = {100, 0, 0};
    move.duration = 0.5f;
    move.delay = 0.1f;
    move.tweenGroup = 2;
    int finished = 0;
    move.onFinished = script::Delegate<void()>([&] { ++finished; });
    move.step(0.05f);  // still waiting
    EXPECT_EQ(move.tweenFactor(), 0.0f);
    // 0.15 s have passed, of which 0.1 is delay: 0.05 / 0.5 is a tenth of the way, so x is 10.
    move.step(0.1f);  // 0.05 past the delay
    EXPECT_NEAR(o.transform().localPosition().x, 10, 1e-3f);
    // A step far past the end lands exactly on the target, switches the tween off and reports the
    // finish once.
    move.step(1.0f);
    EXPECT_EQ(o.transform().localPosition().x, 100.0f);
    EXPECT_FALSE(move.enabled());
    EXPECT_EQ(finished, 1);
    // Reverse through its group.
    gui::TweenBase::playGroup(*rootObject, 2, false);
    EXPECT_TRUE(move.enabled());
    // The delay is served again on the way back; the other 0.25 s is half the duration, hence 50.
    move.step(0.1f + 0.25f);
    EXPECT_NEAR(o.transform().localPosition().x, 50, 1e-3f);

    gui::ScaleTween& scale = o.addComponent<gui::ScaleTween>();
    scale.to = {3, 3, 3};
    scale.style = gui::TweenStyle::PingPong;
    // The tween goes from 1 to 3 in one second, so half a second back from 3 leaves 2, and the
    // direction is negative.
    scale.step(1.5f);  // there and half-way back
    EXPECT_TRUE(near3(o.transform().localScale(), {2, 2, 2}));
    EXPECT_EQ(scale.direction(), -1);

    gui::Sprite& s = sprite(*rootObject, "s", {}, 10, 10);
    gui::AlphaTween& fade = gui::AlphaTween::begin(s.sceneObject(), 2.0f, 0.0f);
    fade.style = gui::TweenStyle::Loop;
    // 2.5 s of a 2 s loop is a quarter into the second round: alpha has gone from 1 to 0.75.
    fade.step(2.5f);
    EXPECT_NEAR(s.alpha(), 0.75f, 1e-5f);
}

// Adds a UI camera and a scripted driver to the GUI fixture, so that tests act through pointer and
// key input spread over frames.
class PointerTest : public GuiTest {
protected:
    // The members' own initialisers run before this body, so the null given to camera below does
    // not overwrite the one set here.
    PointerTest() {
        camera = &child(*rootObject, "Camera").addComponent<gui::UiCamera>();
        driver = std::make_shared<engine::ScriptedInputDriver>();
        e.input().setDriver(driver);
    }
    std::int64_t next() const { return e.clock().frameCount() + 1; }
    // Turns an offset from the middle of the screen, pixel (640, 360), into the screen position
    // that the driver takes.
    static engine::Vector2 px(float x, float y) { return {640 + x, 360 + y}; }
    gui::UiCamera* camera = nullptr;
    std::shared_ptr<engine::ScriptedInputDriver> driver;
};

TEST_F(PointerTest, DraggedItemFollowsThePointerAndDropsOnWhatIsBeneath) {
    // Placed where the drag ends, so that it lies beneath the pointer at release.
    gui::Sprite& target = sprite(*rootObject, "target", {300, 0, 0}, 100, 100);
    target.sceneObject().addComponent<gui::HitBox>();
    engine::SceneObject* dropped = nullptr;
    gui::EventListener::get(target.sceneObject()).onDrop = gui::EventListener::ObjectDelegate(
        [&](engine::SceneObject*, engine::SceneObject* d) { dropped = d; });
    gui::Sprite& item = sprite(*rootObject, "item", {0, 0, 0}, 50, 50, gui::Pivot::Center, 5);
    item.sceneObject().addComponent<gui::HitBox>();
    item.sceneObject().addComponent<gui::DragDropItem>();
    driver->drag(next(), 0, px(0, 0), px(300, 0), 5);
    // One frame for the touch and five for the moves of 60 px each; the lift comes in the seventh,
    // so the item is checked while still held.
    e.runFrames(6);  // up to the last move
    EXPECT_TRUE(near3(item.transform().localPosition(), {300, 0, 0}, 1e-2f));
    e.runFrames(1);
    EXPECT_EQ(dropped, &item.sceneObject());
    // The hit box must be on after the drop, or the item could not be picked up a second time.
    EXPECT_TRUE(item.sceneObject().getComponent<gui::HitBox>()->enabled());
}

TEST_F(PointerTest, CloneOnDragMovesACopyAndHandsItTheTouch) {
    gui::Sprite& item = sprite(*rootObject, "item", {0, 0, 0}, 50, 50);
    item.sceneObject().addComponent<gui::HitBox>();
    // A value set on the original, to show below that the copy takes over component fields and not
    // just the object.
    item.sceneObject().addComponent<gui::ButtonColor>().defaultColor = engine::Color::red();
    gui::DragDropItem& drag = item.sceneObject().addComponent<gui::DragDropItem>();
    drag.cloneOnDrag = true;
    const auto f = next();
    driver->touchBegin(f, 0, px(0, 0));
    driver->touchMove(f + 1, 0, px(40, 0));
    driver->touchMove(f + 2, 0, px(80, 0));
    e.runFrames(3);
    EXPECT_TRUE(near3(item.transform().localPosition(), {}));  // the original stays
    // Stops here if the copy was not made, because the next line dereferences the third child.
    ASSERT_EQ(rootObject->transform().childCount(), 3u);       // camera, item, copy
    engine::SceneObject& copy = rootObject->transform().child(2)->sceneObject();
    EXPECT_EQ(copy.name(), "item");
    // The copy follows the whole 80 px from the press, including the move that set off the drag.
    EXPECT_TRUE(near3(copy.transform().localPosition(), {80, 0, 0}, 1e-2f));
    EXPECT_EQ(copy.getComponent<gui::ButtonColor>()->defaultColor.r, 1.0f);
    // The touch now belongs to the copy, so later moves and the release go there and the original
    // is never dragged.
    EXPECT_EQ(camera->touches().front().pressed.get(), &copy);
    EXPECT_TRUE(copy.getComponent<gui::DragDropItem>()->isDragging());
    EXPECT_FALSE(drag.isDragging());
    driver->touchEnd(f + 3, 0, px(80, 0));
    e.runFrames(2);
    EXPECT_EQ(rootObject->transform().childCount(), 2u);  // the copy is gone
}

TEST_F(GuiTest, WrapContentJumpsItemsToTheOtherEndWithinItsRange) {
    engine::SceneObject& po = child(*rootObject, "panel");
    gui::Panel& panel = po.addComponent<gui::Panel>();
    panel.baseClipRegion = {150, 0, 300, 100};  // x 0..300
    gui::ScrollView& view = po.addComponent<gui::ScrollView>();
    engine::SceneObject& holder = child(po, "wrap");
    // Five items of 100 make a row of 500; half of it, 250, is how far an item may lie from the
    // clip centre before it jumps.
    for (int i = 0; i < 5; ++i) sprite(holder, "i", {}, 100, 100);
    gui::WrapContent& wrap = holder.addComponent<gui::WrapContent>();
    wrap.cullContent = false;
    // Indices 0 to 9 at a spacing of 100 allow positions from 0 to 900.
    wrap.minIndex = 0;
    wrap.maxIndex = 9;
    std::vector<int> filled;
    wrap.onInitializeItem = gui::WrapContent::InitializeItem(
        [&](engine::SceneObject*, int, int real) { filled.push_back(real); });
    // Lays the items out in child order and announces each one with its index, all of which are 0
    // to 4 at this point.
    wrap.sortBasedOnScrollMovement();
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 2, 3, 4}));
    filled.clear();
    // Centre at 150, row 500 long: an item below -100 (150 - 250) jumps by 500.
    view.moveRelative({-160, 0, 0});  // centre now at 310: item 0 (0 - 310 < -250) wraps
    wrap.wrapContent();
    // Item 1 is 210 from the centre and stays, so one item alone is filled anew: position 500 /
    // 100 is index 5.
    EXPECT_EQ(filled, (std::vector<int>{5}));
    EXPECT_TRUE(near3(holder.transform().child(0)->localPosition(), {500, 0, 0}));
    view.moveRelative({-1000, 0, 0});  // far past the last index: nothing beyond 9
    // The centre is now at 1310, so items keep wanting to jump forward; repeated passes must still
    // stop at index 9.
    for (int i = 0; i < 5; ++i) wrap.wrapContent();
    float furthest = 0;
    for (std::size_t i = 0; i < 5; ++i)
        furthest = std::max(furthest, holder.transform().child(i)->localPosition().x);
    EXPECT_EQ(furthest, 900.0f);
}

TEST_F(GuiTest, CenterOnChildSpringsTheNearestChildOntoTheClipCentre) {
    engine::SceneObject& po = child(*rootObject, "panel");
    po.addComponent<gui::Panel>().baseClipRegion = {0, 0, 300, 100};
    gui::ScrollView& view = po.addComponent<gui::ScrollView>();
    engine::SceneObject& holder = child(po, "items");
    for (int i = 0; i < 5; ++i) sprite(holder, "i", {100.0f * i, 0, 0}, 100, 100);
    gui::CenterOnChild& centre = holder.addComponent<gui::CenterOnChild>();
    engine::SceneObject* centred = nullptr;
    centre.onCenter =
        script::Delegate<void(engine::SceneObject*)>([&](engine::SceneObject* o) { centred = o; });
    // Without this frame the release below would reach no subscriber.
    e.runFrame();                     // start subscribes to the drag-finished list
    view.moveRelative({-240, 0, 0});  // clip centre at 240: item 2 (200) is nearest
    view.press(true);
    // A drag too small to shift the view, there so that the release counts as the end of one.
    view.drag({0.0001f, 0, 0});
    view.press(false);  // the drag finishes
    // Item 2 is 40 from the centre at 240, while item 3 at 300 is 60 away.
    EXPECT_EQ(centred, &holder.transform().child(2)->sceneObject());
    gui::Spring* spring = po.getComponent<gui::Spring>();
    ASSERT_NE(spring, nullptr);
    // The spring moves the panel, not the item: x = -200 brings the item at 200 to the clip
    // centre.
    EXPECT_NEAR(spring->target.x, -200, 1e-2f);
}

TEST_F(PointerTest, InputFieldEditsAndSubmitsOnReturn) {
    gui::Sprite& box = sprite(*rootObject, "field", {}, 200, 40);
    box.sceneObject().addComponent<gui::HitBox>();
    gui::InputField& field = box.sceneObject().addComponent<gui::InputField>();
    gui::Label& shown = child(box.sceneObject(), "text").addComponent<gui::Label>();
    field.label = shown;
    // The limit counts characters, not bytes: the text inserted below has four characters but
    // takes eight bytes in UTF-8.
    field.characterLimit = 4;
    int changes = 0, submits = 0;
    field.onChange = script::Delegate<void()>([&] { ++changes; });
    field.onSubmit = script::Delegate<void()>([&] { ++submits; });
    field.insert("技能ID");
    EXPECT_EQ(field.value(), "技能ID");
    field.insert("9");  // over the limit: no change
    EXPECT_EQ(changes, 1);
    const auto f = next();
    // The tap selects the field first; the keys follow in later frames, when it has the focus.
    driver->tap(f, 0, px(0, 0));
    driver->keyPress(f + 2, engine::KeyCode::Backspace);
    driver->keyPress(f + 4, engine::KeyCode::Return);
    // Covers frames f to f + 5, so the Return at f + 4 has been handled.
    e.runFrames(6);
    // Submitting does not deselect the field.
    EXPECT_TRUE(field.isSelected());
    EXPECT_EQ(field.value(), "技能I");
    EXPECT_EQ(shown.text(), "技能I");
    // The first insert and the Backspace each count once; the refused insert and the Return add
    // nothing.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(submits, 1);
}

}  // namespace
}  // namespace guitest
