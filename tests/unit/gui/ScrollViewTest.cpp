// Scroll view motion: clip offsets, constraint, restrict-within-bounds, drag amount, momentum
// and the springs, against hand-computed values.
#include <cmath>

#include "GuiFixture.h"
#include "platform/gui/ScrollView.h"
#include "platform/gui/Spring.h"

namespace guitest {
namespace {

using engine::Vector3;
using gui::Pivot;

// A vertical view 400 high and 200 wide whose content is `items` rows of 100, top-pivoted,
// from y = 0 down; the clip's top edge is at y = 0 too (centre -200).
class ScrollTest : public GuiTest {
protected:
    void build(int items, gui::Movement movement = gui::Movement::Vertical) {
        panelObject = &child(*rootObject, "panel");
        panel = &panelObject->addComponent<gui::Panel>();
        panel->baseClipRegion = {100, -200, 200, 400};
        view = &panelObject->addComponent<gui::ScrollView>();
        view->movement = movement;
        for (int i = 0; i < items; ++i)
            sprite(*panelObject, "item", {0, -100.0f * i, 0}, 200, 100, Pivot::TopLeft);
    }
    engine::SceneObject* panelObject = nullptr;
    gui::Panel* panel = nullptr;
    gui::ScrollView* view = nullptr;
};

TEST_F(ScrollTest, MoveRelativeKeepsTheClipStillInTheWorld) {
    build(10);
    const gui::Widget& fifth =
        *panelObject->transform().child(4)->sceneObject().getComponent<gui::Widget>();
    EXPECT_FALSE(panel->isVisible(fifth));  // its top edge touches the clip's bottom edge
    const auto before = panel->worldCorners();
    view->moveRelative({0, 30, 0});
    EXPECT_TRUE(near3(panelObject->transform().localPosition(), {0, 30, 0}));
    EXPECT_TRUE(near2(panel->clipOffset, {0, -30}));
    const auto after = panel->worldCorners();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(near3(before[i], after[i], 1e-6f));
    // The content moved up with the object: 30 units of the fifth item show.
    EXPECT_TRUE(panel->isVisible(fifth));
}

TEST_F(ScrollTest, ConstraintSignsAndShortContentAlignsItsTop) {
    build(10);  // content 1000 high, view 400
    EXPECT_TRUE(near3(view->constrainOffset(), {}));
    EXPECT_TRUE(view->shouldMoveVertically());
    EXPECT_FALSE(view->shouldMoveHorizontally());
    view->moveRelative({0, -50, 0});  // pulled down past the top edge
    EXPECT_TRUE(near3(view->constrainOffset(), {0, 50, 0}));
    view->moveRelative({0, 50 + 600 + 70, 0});  // pulled up 70 past the bottom edge
    EXPECT_TRUE(near3(view->constrainOffset(), {0, -70, 0}));

    e.destroyImmediate(*panelObject);
    build(2);  // 200 high in a 400 view: its top belongs at the view's top
    EXPECT_FALSE(view->shouldMoveVertically());
    view->moveRelative({0, 30, 0});
    EXPECT_TRUE(near3(view->constrainOffset(), {0, -30, 0}));
    view->moveRelative({0, -80, 0});
    EXPECT_TRUE(near3(view->constrainOffset(), {0, 50, 0}));
}

TEST_F(ScrollTest, RestrictWithinBoundsInstantlyOrBySpring) {
    build(10);
    view->moveRelative({0, -50, 0});
    ASSERT_TRUE(view->restrictWithinBounds(true));
    EXPECT_TRUE(near3(view->constrainOffset(), {}));
    EXPECT_FALSE(view->restrictWithinBounds(false));  // nothing to do
    // A spring aims at the in-bounds place rounded to whole units.
    view->moveRelative({0, -50.4f, 0});
    ASSERT_TRUE(view->restrictWithinBounds(false));
    gui::Spring* spring = panelObject->getComponent<gui::Spring>();
    ASSERT_NE(spring, nullptr);
    EXPECT_TRUE(near3(spring->target, {0, 0, 0}));
    for (int i = 0; i < 60; ++i) e.runFrame();
    EXPECT_FALSE(spring->enabled());
    EXPECT_TRUE(near3(panelObject->transform().localPosition(), {}));
    EXPECT_TRUE(near2(panel->clipOffset, {0, 0}, 1e-3f));
    // A tiny offset (|c|^2 <= 0.1) is left alone.
    view->moveRelative({0, -0.3f, 0});
    EXPECT_FALSE(view->restrictWithinBounds(true));
}

TEST_F(ScrollTest, DragAmountBothWays) {
    build(10);
    view->setDragAmount(0, 1, false);
    // Bottom edge of the content (y = -1000) on the view's bottom edge (-400 + clip offset).
    EXPECT_TRUE(near2(panel->clipOffset, {0, -600}));
    EXPECT_TRUE(near3(view->constrainOffset(), {}));
    EXPECT_NEAR(view->dragAmount().y, 1.0f, 1e-5f);
    view->setDragAmount(0, 0.25f, false);
    EXPECT_TRUE(near2(panel->clipOffset, {0, -150}));
    EXPECT_NEAR(view->dragAmount().y, 0.25f, 1e-5f);
    view->setDragAmount(0, 0, false);
    EXPECT_TRUE(near2(panel->clipOffset, {0, 0}));
    EXPECT_TRUE(near3(panelObject->transform().localPosition(), {}));

    e.destroyImmediate(*panelObject);
    // Horizontal: items side by side, 200 wide each, in a 200-wide view.
    panelObject = &child(*rootObject, "hpanel");
    panel = &panelObject->addComponent<gui::Panel>();
    panel->baseClipRegion = {100, -50, 200, 100};
    view = &panelObject->addComponent<gui::ScrollView>();
    for (int i = 0; i < 5; ++i)
        sprite(*panelObject, "item", {200.0f * i, 0, 0}, 200, 100, Pivot::TopLeft);
    view->setDragAmount(1, 0, false);
    EXPECT_TRUE(near2(panel->clipOffset, {800, 0}));
    EXPECT_TRUE(near3(panelObject->transform().localPosition(), {-800, 0, 0}));
    view->setDragAmount(0.5f, 0, false);
    EXPECT_TRUE(near2(panel->clipOffset, {400, 0}));
}

TEST_F(ScrollTest, MomentumCoastsItsOwnLengthAndHalvesEveryTenthOfASecond) {
    build(40);
    view->currentMomentum = {0, 12, 0};
    view->stepMomentum(0.1f);
    EXPECT_NEAR(view->currentMomentum.y, 6.0f, 1e-4f);
    EXPECT_TRUE(near3(panelObject->transform().localPosition(), {0, 6, 0}));
    for (int i = 0; i < 200 && view->currentMomentum.magnitude() > 0; ++i)
        view->stepMomentum(1.0f / 30);
    EXPECT_EQ(view->currentMomentum.magnitude(), 0.0f);
    EXPECT_TRUE(near3(panelObject->transform().localPosition(), {0, 12, 0}, 1e-3f));
    // Horizontal movement ignores the vertical part.
    view->movement = gui::Movement::Horizontal;
    view->currentMomentum = {0, 12, 0};
    view->stepMomentum(0.1f);
    EXPECT_TRUE(near3(panelObject->transform().localPosition(), {0, 12, 0}, 1e-3f));
}

TEST_F(ScrollTest, DragBlendsMomentumAndPullsHalfAsFarPastAnEdge) {
    build(10);
    view->restrictWithinPanel = true;
    const float k = 2.0f / 720;  // world units per toolkit unit under the root
    view->press(true);
    view->drag({0, 10 * k, 0});  // inside: full move, momentum 0.67 * 0.35 * 10
    EXPECT_TRUE(near3(panelObject->transform().localPosition(), {0, 10, 0}));
    EXPECT_NEAR(view->currentMomentum.y, 0.67f * 0.35f * 10, 1e-4f);
    EXPECT_TRUE(view->isDragging());
    view->drag({0, -30 * k, 0});  // would end 20 past the top edge: half of it
    EXPECT_TRUE(near3(panelObject->transform().localPosition(), {0, -5, 0}));
    view->press(false);
    EXPECT_FALSE(view->isDragging());
    // Released out of bounds with restriction on: springs back, no coasting.
    gui::Spring* spring = panelObject->getComponent<gui::Spring>();
    ASSERT_NE(spring, nullptr);
    EXPECT_TRUE(spring->enabled());
    EXPECT_TRUE(near3(spring->target, {0, 0, 0}));
    EXPECT_EQ(view->currentMomentum.magnitude(), 0.0f);
}

TEST_F(ScrollTest, DragStartedAndFinishedSubscribersRunOncePerDrag) {
    build(10);
    int started = 0, finished = 0;
    view->onDragStarted = view->onDragStarted + script::Delegate<void()>([&] { ++started; });
    view->onDragFinished = script::Delegate<void()>([&] { ++finished; });
    view->press(true);
    view->drag({0, 0.01f, 0});
    view->drag({0, 0.01f, 0});
    view->press(false);
    view->press(true);
    view->press(false);  // a press without a drag finishes nothing
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 1);
}

TEST_F(GuiTest, SpringSettlesOnItsScheduleAndNotifiesOnce) {
    engine::SceneObject& o = e.createObject("o");
    int finished = 0;
    gui::Spring& s = gui::Spring::begin(o, {100, 0, 0});
    s.onFinished = script::Delegate<void()>([&] { ++finished; });
    s.step(1.0f / 30);
    EXPECT_NEAR(o.transform().localPosition().x, 100 * (1 - std::exp(-8.0f / 30)), 1e-3f);
    // 100 * exp(-8 n / 30) < 0.01 first holds at n = 35.
    int steps = 1;
    while (s.enabled() && steps < 100) {
        s.step(1.0f / 30);
        ++steps;
    }
    EXPECT_EQ(steps, 35);
    EXPECT_EQ(o.transform().localPosition().x, 100.0f);
    EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace guitest
