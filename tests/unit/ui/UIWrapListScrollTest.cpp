// Scrolling the recycling list to a row under program control, on grids and tables along both
// axes: where each mode ends, the constant speed, the cancel paths, and centre focus.
#include "WrapListFixture.h"

#include "platform/gui/CenterOnChild.h"

namespace {

using namespace wraplist_test;
using engine::SceneObject;
using engine::Vector3;
using ui::UIWrapItem;
using ui::UIWrapList;
using To = UIWrapList::ScrollTo;

constexpr float kWorldTolerance = 1e-4f;  // world units; one pixel is 2/720 of them here

class WrapListScrollTest : public WrapListTest {
protected:
    void refreshed(Config c, int total) {
        if (panel) e.destroyImmediate(panel->sceneObject());  // one list at a time
        build(c);
        list->totalRealCnt = total;
        list->RefreshWrapListToTop();
        e.runFrames(2);
        ASSERT_EQ(list->refreshStatus, UIWrapList::RefreshStatus::RefreshDone);
    }

    // Runs a request to its end; returns the panel's world displacement of every frame.
    std::vector<float> scrollTo(To mode, int data) {
        std::vector<float> steps;
        EXPECT_TRUE(list->TryScrollTo(mode, data));
        e.runFrame();  // the request is worked out one frame later
        for (int frame = 0; frame < 5000 && list->_scrollToIndex != -1; ++frame) {
            const Vector3 before = panel->transform().position();
            e.runFrame();
            steps.push_back((panel->transform().position() - before).magnitude());
        }
        EXPECT_EQ(list->_scrollToIndex, -1) << "still scrolling";
        return steps;
    }

    // Each run of motion (between the pauses of re-aiming) moves scrollSpeed per frame; only
    // its last frame may cover the rest of the way (at most 0.1 units, the arrival distance).
    void expectConstantSpeed(const std::vector<float>& steps) {
        const float speed = list->scrollSpeed;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i] == 0) continue;
            const bool lastOfRun = i + 1 == steps.size() || steps[i + 1] == 0;
            if (lastOfRun)
                EXPECT_LE(steps[i], 0.1f + speed) << "frame " << i;
            else
                EXPECT_NEAR(steps[i], speed, 1e-5f) << "frame " << i;
        }
    }

    // The row's item stands at the window's start edge (top, or left when horizontal).
    void expectAtStartEdge(int row) {
        SceneObject* item = list->GetItemByIndex(row);
        ASSERT_TRUE(item) << "row " << row << " has no item";
        const auto w = item->getComponent<UIWrapItem>()->GetItemWidget()->worldCorners();
        const auto clip = panel->worldCorners();
        if (cfg.movement == gui::Movement::Vertical)
            EXPECT_NEAR(w[1].y, clip[1].y, kWorldTolerance) << "row " << row;
        else
            EXPECT_NEAR(w[1].x, clip[1].x, kWorldTolerance) << "row " << row;
        // Sideways the neighbour touching the edge may overlap it by a rounding error.
        const int p = list->maxPerLine;
        if (cfg.movement == gui::Movement::Vertical) {
            EXPECT_EQ(list->FindMinVisibleRealIndex(), row - row % p);
        }
    }

    void expectAtCentre(int row) {
        SceneObject* item = list->GetItemByIndex(row);
        ASSERT_TRUE(item) << "row " << row << " has no item";
        const Vector3 c = item->getComponent<UIWrapItem>()->GetItemWidget()->worldCenter();
        const Vector3 mid = list->GetPanelWorldCenter();
        if (cfg.movement == gui::Movement::Vertical)
            EXPECT_NEAR(c.y, mid.y, kWorldTolerance);
        else
            EXPECT_NEAR(c.x, mid.x, kWorldTolerance);
    }
};

struct ModeCase {
    const char* what;
    Config cfg;
    int total;
    int from;  // row brought to the start edge first; -1 stays at the top
    To mode;
    int data;
    int expected;  // row at the start edge (or the centre for CenterChild) at the end
};

const Config kColumn{gui::Movement::Vertical, 1, false, 500, true};
const Config kGrid4{gui::Movement::Vertical, 4, false, 450, true};
const Config kRow2{gui::Movement::Horizontal, 2, false, 500, true};
const Config kTable{gui::Movement::Vertical, 1, true, 500, false};

const ModeCase kModes[] = {
    {"column Top", kColumn, 100, 40, To::Top, 0, 0},
    {"column Center", kColumn, 100, -1, To::Center, 0, 49},
    {"column Bottom", kColumn, 100, -1, To::Bottom, 0, 94},
    {"column Page 1", kColumn, 100, -1, To::Page, 1, 5},
    {"column Page -1", kColumn, 100, 5, To::Page, -1, 0},
    {"column Page 100", kColumn, 100, -1, To::Page, 100, 95},
    {"column Panel 2", kColumn, 100, -1, To::Panel, 2, 10},
    {"column Line -3", kColumn, 100, 2, To::Line, -3, 0},
    {"column Line 500 clamped", kColumn, 100, -1, To::Line, 500, 99},
    {"column Custom 80", kColumn, 100, -1, To::Custom, 80, 80},
    {"column Custom 500 clamped", kColumn, 100, -1, To::Custom, 500, 99},
    {"column Custom -5 clamped", kColumn, 100, 30, To::Custom, -5, 0},
    {"column CenterChild 50", kColumn, 100, -1, To::CenterChild, 50, 50},
    {"grid Custom 61", kGrid4, 100, -1, To::Custom, 61, 61},
    {"grid Page 1", kGrid4, 100, -1, To::Page, 1, 20},
    {"grid Line 3", kGrid4, 100, -1, To::Line, 3, 12},
    {"grid Bottom", kGrid4, 100, -1, To::Bottom, 0, 80},
    {"grid Top", kGrid4, 100, 60, To::Top, 0, 0},
    {"horizontal Custom 60", kRow2, 100, -1, To::Custom, 60, 60},
    {"horizontal Line 5", kRow2, 100, -1, To::Line, 5, 10},
    {"horizontal Top", kRow2, 100, 60, To::Top, 0, 0},
    {"horizontal CenterChild 41", kRow2, 100, -1, To::CenterChild, 41, 41},
    {"table Custom 40", kTable, 60, -1, To::Custom, 40, 40},
    {"table Panel 2", kTable, 60, -1, To::Panel, 2, 10},
    {"table Panel -1", kTable, 60, 20, To::Panel, -1, 15},
    {"table Top", kTable, 60, 40, To::Top, 0, 0},
};

TEST_F(WrapListScrollTest, EveryModeEndsOnItsRowAtConstantSpeed) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.what);
        refreshed(c.cfg, c.total);
        if (c.from >= 0) {
            scrollTo(To::Custom, c.from);
            expectAtStartEdge(c.from);
        }
        const std::vector<float> steps = scrollTo(c.mode, c.data);
        EXPECT_GT(steps.size(), 1u);
        expectConstantSpeed(steps);
        if (c.mode == To::CenterChild)
            expectAtCentre(c.expected);
        else
            expectAtStartEdge(c.expected);
        EXPECT_EQ(list->scrollToFinalIndex, c.expected);
        e.runFrames(2);  // the last swaps settle
        expectConsistent();
        if (c.mode == To::Bottom) {  // and then to the very end
            EXPECT_NEAR(view->dragAmount().y, 1.0f, 1e-3f);
        }
    }
}

TEST_F(WrapListScrollTest, RefusedWhileMovingCancelledByADrag) {
    refreshed(kColumn, 100);
    ASSERT_TRUE(list->TryScrollTo(To::Custom, 60));
    e.runFrames(3);
    ASSERT_NE(list->_scrollToIndexNow, -1);
    EXPECT_FALSE(list->TryScrollTo(To::Top, 0));
    EXPECT_EQ(list->scrollTo, To::Custom);
    EXPECT_EQ(list->scrollToData, 60);
    view->dragEffect = gui::DragEffect::None;  // put back when the scroll ends
    view->press(true);
    view->drag({0, 0.05f, 0});
    e.runFrame();
    EXPECT_EQ(list->_scrollToIndexNow, -1);
    EXPECT_EQ(list->_scrollToIndex, -1);
    EXPECT_EQ(view->dragEffect, gui::DragEffect::MomentumAndSpring);
    view->press(false);
}

TEST_F(WrapListScrollTest, NothingBeforeARefreshIsDoneAndTheNextRefreshGoesBack) {
    build(kColumn);
    list->totalRealCnt = 100;
    list->RefreshWrapListToTop();
    list->ScrollToTarget();
    EXPECT_EQ(list->_scrollToIndex, -1);
    e.runFrames(2);
    const Vector3 rest = panel->transform().position();
    const engine::Vector2 clip = panel->clipOffset;
    scrollTo(To::Custom, 30);
    EXPECT_GT((panel->transform().position() - rest).magnitude(), 1.0f);
    EXPECT_TRUE(list->_isSetScrollOrigin);
    list->RefreshWrapListToTop();
    EXPECT_FALSE(list->_isSetScrollOrigin);
    e.runFrames(2);
    EXPECT_NEAR((panel->transform().position() - rest).magnitude(), 0, kWorldTolerance);
    EXPECT_NEAR(panel->clipOffset.y, clip.y, 1e-2f);
    expectAtStartEdge(0);
}

TEST_F(WrapListScrollTest, NoMoveWhenAPageHoldsNoRows) {
    refreshed({gui::Movement::Vertical, 1, false, 40, true}, 100);
    ASSERT_EQ(list->GetPerPageRowCnt(), 0);
    const Vector3 before = panel->transform().position();
    for (To mode : {To::Page, To::Panel}) {
        EXPECT_TRUE(list->TryScrollTo(mode, 1));
        e.runFrames(3);
        EXPECT_EQ(list->_scrollToIndex, -1);
        EXPECT_EQ(list->_scrollToIndexNow, -1);
        EXPECT_FLOAT_EQ((panel->transform().position() - before).magnitude(), 0);
    }
}

TEST_F(WrapListScrollTest, CentreFocusReportsAndBringsARowToTheMiddle) {
    build(kColumn);
    list->isCenterScaleMode = 0;
    struct Report {
        SceneObject* item;
        float range;
        int centre;
    };
    std::vector<Report> reports;
    std::vector<int> changes;
    list->onCenterScaleUpdate =
        UIWrapList::OnCenterScaleUpdate([&](SceneObject* o, float range, int centre) {
            reports.push_back({o, range, centre});
        });
    list->onCenterScaleChange = UIWrapList::OnCenterScaleChange(
        [&](SceneObject*, int centre) { changes.push_back(centre); });
    list->totalRealCnt = 100;
    list->RefreshWrapListToTop();
    e.runFrame();
    reports.clear();
    e.runFrame();  // done: a forced pass, then the end-of-frame pass (at rest: 1 of 3)
    constexpr std::size_t kPass = 18 + 1;
    ASSERT_EQ(reports.size(), 2 * kPass);
    for (const Report& r : reports) EXPECT_FLOAT_EQ(r.range, 1.0f);
    // The nearest item twice in a pass: once with -1, then last with its row.
    const Report& last = reports[kPass - 1];
    EXPECT_EQ(last.centre, list->nowCenterScaleItemIndex);
    EXPECT_EQ(std::count_if(reports.begin(), reports.begin() + kPass - 1,
                            [&](const Report& r) { return r.item == last.item && r.centre == -1; }),
              1);
    EXPECT_EQ(changes, std::vector<int>{last.centre});
    e.runFrames(5);
    EXPECT_EQ(reports.size(), 4 * kPass);  // three passes at rest, then a pause
    e.runFrames(5);
    EXPECT_EQ(reports.size(), 4 * kPass);

    list->toCenterScaleItemIndex = 30;
    for (int f = 0; f < 3000 && (list->toCenterScaleItemIndex != -1 || list->_scrollToIndex != -1);
         ++f)
        e.runFrame();
    EXPECT_EQ(list->toCenterScaleItemIndex, -1);
    EXPECT_EQ(list->nowCenterScaleItemIndex, 30);
    EXPECT_EQ(changes.back(), 30);
    expectAtCentre(30);
    EXPECT_TRUE(list->_objList->getComponent<gui::CenterOnChild>());
}

TEST_F(WrapListScrollTest, CentreRowsAndClosestItem) {
    refreshed(kGrid4, 100);
    EXPECT_EQ(list->GetMinCenterIndex(), 2);   // 5 rows per page
    EXPECT_EQ(list->GetMaxCenterIndex(), 97);  // 100 - 2 - 1
    refreshed(kTable, 60);
    EXPECT_EQ(list->GetMinCenterIndex(), 2);  // rows 0-2 pass half the 500 view
    EXPECT_EQ(list->GetMaxCenterIndex(), 57);
    SceneObject* row3 = list->GetItemByIndex(3);
    ASSERT_TRUE(row3);
    EXPECT_EQ(list->FindClosestItem(row3->transform().position() + Vector3{0, -0.01f, 0}), row3);
}

}  // namespace

namespace {

// Every point down the middle of the window is covered by an active item (checked every 10
// toolkit units), except beyond the first or the last row of the list.
bool viewCovered(UIWrapList& list, gui::Panel& panel) {
    const auto clip = panel.worldCorners();
    const float unit = (clip[1].y - clip[0].y) / panel.viewSize().y;
    const float x = (clip[0].x + clip[2].x) / 2;
    auto corners = [&](int row) {
        return list.GetItemByIndex(row)
            ->getComponent<UIWrapItem>()
            ->GetItemWidget()
            ->worldCorners();
    };
    float top = clip[1].y, bottom = clip[0].y;
    if (list.GetItemByIndex(0)) top = std::min(top, corners(0)[1].y);
    if (list.GetItemByIndex(list.totalRealCnt - 1))
        bottom = std::max(bottom, corners(list.totalRealCnt - 1)[0].y);
    const float lowest = bottom;
    for (float y = top - 5 * unit; y > lowest; y -= 10 * unit) {
        bool covered = false;
        for (const auto& [row, pool] : list.realTracker) {
            const auto c = list.listItemPool[pool]
                               ->getComponent<UIWrapItem>()
                               ->GetItemWidget()
                               ->worldCorners();
            if (c[0].y <= y && y <= c[1].y && c[0].x <= x && x <= c[2].x) covered = true;
        }
        if (!covered) return false;
    }
    return true;
}

}  // namespace

// The drag amount measures the content the panel holds, which is the pooled items: moving it
// at rest can only bring pooled items into view, and the next motion recycles from there.
TEST_F(WrapListScrollTest, DragAmountAtRestNeverLeavesTheViewBlank) {
    refreshed(kColumn, 100);
    view->dragEffect = gui::DragEffect::None;
    list->SetSVDragAmount(0, 1);  // at rest: no item tests its visibility
    e.runFrame();
    EXPECT_TRUE(viewCovered(*list, *panel));
    EXPECT_TRUE(list->GetItemByIndex(17));
    for (float units : {3000.0f, -1200.0f, 6500.0f, -9000.0f}) {
        scroll(e, *view, units, 45);
        e.runFrames(2);
        EXPECT_TRUE(viewCovered(*list, *panel)) << units;
        expectConsistent();
        list->SetSVDragAmount(0, units > 0 ? 0 : 1);
        e.runFrame();
        EXPECT_TRUE(viewCovered(*list, *panel)) << units;
    }
    EXPECT_TRUE(list->GetItemByIndex(0));
}
