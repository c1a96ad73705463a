// Pull-to-refresh rings and switches on a scroll view, without the client.
#include <cmath>

#include "platform/gui/ScrollView.h"
#include "ui/UIScrollViewDragToRefresh.h"
#include "unit/gui/GuiFixture.h"

namespace guitest {
namespace {

using ui::UIScrollViewDragToRefresh;

// Feeds pull distances to the refresher and checks the ring of sprites, the visibility of its
// holder and the start of a load. The scroll view reaches the refresher through the link set in
// the fixture. Some tests go that way by moving the content and running a frame, others call the
// hooks directly with an offset. Both switches start off, so a test turns on the edge it needs.
class RefreshTest : public GuiTest {
protected:
    RefreshTest() {
        screen = &child(*rootObject, "screen");
        engine::SceneObject& po = child(*screen, "list");
        // Centre and size: the window covers x 0 to 300 and y 0 to -400. The three items fill only
        // 0 to -300, so the content is shorter than the view.
        po.addComponent<gui::Panel>().baseClipRegion = {150, -200, 300, 400};
        view = &po.addComponent<gui::ScrollView>();
        view->movement = gui::Movement::Vertical;
        for (int i = 0; i < 3; ++i)
            sprite(po, "item", {0, -100.0f * i, 0}, 300, 100, gui::Pivot::TopLeft);
        // The template hangs beside the list, not in it, so scrolling does not carry it along. Its
        // copies become its siblings, where shown() looks for them.
        ring = &sprite(*screen, "ring", {150, 30, 0}, 16, 16);
        holder = &child(*screen, "refresher");
        refresh = &holder->addComponent<UIScrollViewDragToRefresh>();
        view->_dragToRefresh = *refresh;
    }
    int shown() const {
        int n = 0;
        for (std::size_t i = 0; i < screen->transform().childCount(); ++i) {
            engine::SceneObject& c = screen->transform().child(i)->sceneObject();
            // The copies share the template's name, so the template can be told apart only by
            // address.
            if (c.name() == "ring" && &c != &ring->sceneObject() && c.activeSelf()) ++n;
        }
        return n;
    }
    engine::SceneObject* screen = nullptr;
    engine::SceneObject* holder = nullptr;
    gui::ScrollView* view = nullptr;
    gui::Sprite* ring = nullptr;
    UIScrollViewDragToRefresh* refresh = nullptr;
};

TEST_F(RefreshTest, RingShowsOneMoreSpriteEvery8Point33Units) {
    refresh->_isDragToRefreshTop = true;
    refresh->_rotateSpriteTop = *ring;
    // One step is 100 / 12, about 8.33 units: 8.4 has passed one step and shows two sprites, 91.7
    // has passed eleven and shows all twelve. The last case follows a full ring, so it also proves
    // that sprites are hidden again.
    const struct {
        float y;
        int shown;
    } cases[] = {{1.5f, 1}, {8.4f, 2}, {50, 7}, {91.7f, 12}, {99, 12}, {1, 0}};
    for (const auto& c : cases) {
        refresh->OnScrollViewUpdate({0, c.y, 0}, true);
        EXPECT_EQ(shown(), c.shown) << c.y;
    }
    // Twelve copies on a circle of 20 around the template, top first, clockwise, half size.
    ASSERT_EQ(refresh->_listRotateCycleTop.size(), 12u);
    engine::Transform& first = refresh->_listRotateCycleTop[0]->transform();
    EXPECT_TRUE(near3(first.localPosition(), {150, 50, 0}));
    EXPECT_TRUE(near3(first.localScale(), {0.5f, 0.5f, 0.5f}));
    engine::Transform& second = refresh->_listRotateCycleTop[1]->transform();
    // The first copy stands at 90 degrees and the next 30 degrees on, at 60. The constant turns
    // degrees into radians, and the result is about (160, 47.3).
    EXPECT_TRUE(near3(second.localPosition(), {150 + 20 * std::cos(60 * 0.017453292f),
                                               30 + 20 * std::sin(60 * 0.017453292f), 0}));
    EXPECT_NEAR(second.eulerAngles().z, 60, 1e-3f);
    // Built once: a second pull reuses them.
    refresh->OnScrollViewUpdate({0, 20, 0}, true);
    EXPECT_EQ(refresh->_listRotateCycleTop.size(), 12u);
}

TEST_F(RefreshTest, WithNeitherSwitchTheViewLeavesItAloneAndRecvFinishTouchesNothing) {
    view->moveRelative({0, -50, 0});
    // Switched off by hand, so that a refresher that did run in the frame would show itself by
    // switching it on.
    holder->setActive(false);
    e.runFrame();
    EXPECT_FALSE(holder->activeSelf());  // the per-frame point did not run
    // An arbitrary value that the call could change through its reference; getting it back
    // unchanged shows that nothing was written.
    float val = 42;
    EXPECT_TRUE(refresh->OnScrollViewRecvFinish(val));
    EXPECT_EQ(val, 42.0f);
    // With a switch on, the holder shows while the content is more than sqrt(30) out.
    refresh->_isDragToRefreshTop = true;
    e.runFrame();
    EXPECT_TRUE(holder->activeSelf());
    // Of the 50 units out, 45 are taken back. The remaining 5 are below sqrt(30), about 5.48, so
    // the holder hides.
    view->moveRelative({0, 45, 0});
    e.runFrame();
    EXPECT_FALSE(holder->activeSelf());
}

TEST_F(RefreshTest, RestrictParksAndStartsOnceAndOnlyBeyondTheThreshold) {
    refresh->_isDragToRefreshTop = true;
    refresh->_isDragToRefreshBottom = true;
    int top = 0, bottom = 0;
    refresh->onDragToRefreshTop = script::Delegate<void()>([&] { ++top; });
    refresh->onDragToRefreshBottom = script::Delegate<void()>([&] { ++bottom; });
    engine::Vector3 to{0, 0, 0};
    // 100 does not start a load and 120 does, so the limit lies between them. The false result
    // also leaves the counters alone, since top is 1 at the end.
    EXPECT_FALSE(refresh->OnScrollViewRestrictWithinBounds({0, 100, 0}, to));
    EXPECT_TRUE(refresh->OnScrollViewRestrictWithinBounds({0, 120, 0}, to));
    EXPECT_EQ(to.y, -100.0f);
    // The top load is still running, so this pull gets a new resting place and returns true but
    // does not start the bottom load.
    EXPECT_TRUE(refresh->OnScrollViewRestrictWithinBounds({0, -120, 0}, to));  // one at a time
    EXPECT_EQ(to.y, 5.0f);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 0);
    EXPECT_TRUE(refresh->_isLoadingTop);
    EXPECT_FALSE(refresh->_isLoadingBottom);
    // Ends the running load, after which neither edge counts as loading.
    refresh->OnScrollViewSpringPanelBack();
    EXPECT_FALSE(refresh->IsLoadingNow());
}

}  // namespace
}  // namespace guitest
