// The recycling list on the real toolkit: pool sizing and building, index arithmetic, refresh
// timing, recycling under momentum and the edge reports, against the worked examples.
#include "WrapListFixture.h"

namespace {

using namespace wraplist_test;
using engine::SceneObject;
using engine::Vector3;
using ui::UIWrapItem;
using ui::UIWrapList;

// The default config gives a 500-unit view over cells of 100. The pool of 18 is three times
// firstCreateCnt, the 6 items that a refresh fills at once.
TEST_F(WrapListTest, PoolOfEighteenClonedNamedAndInactive) {
    build({});
    list->Initialize(100);
    ASSERT_EQ(list->itemPoolSize, 18);
    EXPECT_EQ(list->firstCreateCnt, 6);
    ASSERT_EQ(list->listItemPool.size(), 18u);
    // Each clone is announced with row -1, since no row belongs to it until a refresh; the names
    // k{-1} carry the same number.
    EXPECT_EQ(added, std::vector<int>(18, -1));
    for (int q = 0; q < 18; ++q) {
        EXPECT_EQ(list->listItemPool[q]->name(), "k{-1}");
        EXPECT_FALSE(list->listItemPool[q]->activeSelf());
        EXPECT_EQ(itemOf(q).itemIndex, q);
    }
    EXPECT_FLOAT_EQ(list->itemModel->transform().localPosition().x, -5000);
    // A second Initialize keeps the pool; a reset rebuilds it and shifts the template again.
    list->Initialize(100);
    EXPECT_EQ(added.size(), 18u);
    list->isResetItemPool = true;
    list->Initialize(100);
    // The callback list is not cleared in between, so 36 is the 18 clones of the first build plus
    // 18 of the second.
    EXPECT_EQ(added.size(), 36u);
    EXPECT_EQ(list->listItemPool.size(), 18u);
    // The shift is added to where the template already stands: 0, then -5000, then -10000.
    EXPECT_FLOAT_EQ(list->itemModel->transform().localPosition().x, -10000);
}

// The total of 10 rows does not shrink the pool: 60 is three pages of 5 lines with 4 items each.
TEST_F(WrapListTest, PoolSizeOfAFourPerLineGrid) {
    build({gui::Movement::Vertical, 4, false, 450});
    list->Initialize(10);
    EXPECT_EQ(list->itemPoolSize, 60);
    EXPECT_EQ(list->GetPerPageRowCnt(), 5);  // 4 whole rows, the 50 left is half a cell
    EXPECT_EQ(list->GetPerPageItemCnt(), 20);
}

// The fixture has already set uiGrid, so giving the list a table as well makes both present;
// Initialize then clears the table reference.
TEST_F(WrapListTest, GridAndTableTogetherTheGridWins) {
    build({});
    SceneObject& other = child(*root, "table");
    list->uiTable = other.addComponent<gui::Table>();
    list->Initialize(5);
    EXPECT_FALSE(list->uiTable);
    EXPECT_TRUE(list->uiGrid);
}

TEST_F(WrapListTest, IndexArithmetic) {
    build({gui::Movement::Vertical, 4, false, 300});
    list->Initialize(22);
    EXPECT_EQ(list->GetLineByIndex(0), 1);
    EXPECT_EQ(list->GetLineByIndex(3), 1);
    EXPECT_EQ(list->GetLineByIndex(4), 2);
    EXPECT_EQ(list->GetLineByIndex(-3), -1);
    EXPECT_TRUE(list->IsInSameLine(-1, -7));
    EXPECT_TRUE(list->IsInSameLine(4, 7));
    EXPECT_FALSE(list->IsInSameLine(3, 4));
    EXPECT_EQ(list->ConvertIndexToFirstCol(5, 1), 8);
    EXPECT_EQ(list->ConvertIndexToLastCol(5, 1), 11);
    EXPECT_EQ(list->FormatItemName(3, 12), "k{12}");
    EXPECT_EQ(list->GetIndexByItemName("k{12}"), 12);
    // A name without its closing brace gives -1 and a log line. The fixture compares whole lines,
    // so the text must match exactly.
    EXPECT_EQ(list->GetIndexByItemName("k{12"), -1);
    EXPECT_TRUE(logged("wrong format of item name | k{12"));
}

TEST_F(WrapListTest, LastPageStartExamples) {
    struct Case {
        int perLine, total;
        float view;
        int expected;
    };
    // In the second case 22 rows make 6 lines of 4, and starting at row 8 leaves 4 lines for a
    // view that holds 3. The first likewise leaves 6 rows for a view of 5. The last starts at 0,
    // not at 8 - 6 = 2.
    const Case cases[] = {{1, 20, 500, 14}, {4, 22, 300, 8}, {4, 20, 300, 4}, {1, 8, 500, 0}};
    for (const Case& c : cases) {
        // Every pass adds another panel under the same root; the fixture's pointers then refer to
        // the newest one.
        build({gui::Movement::Vertical, c.perLine, false, c.view});
        list->Initialize(c.total);
        EXPECT_EQ(list->FindRealIndexOnLastPage(), c.expected)
            << c.perLine << " per line, " << c.total << " rows";
    }
}

TEST_F(WrapListTest, ViewShorterThanACellDividesByNothing) {
    build({gui::Movement::Vertical, 1, false, 50});
    list->Initialize(10);
    EXPECT_EQ(list->GetPerPageRowCnt(), 1);  // the 50 left is half a cell
    EXPECT_EQ(list->FindRealIndexOnLastPage(), 0);
}

// A refresh spans two frames: the call itself fills the first 6 rows, the next frame the other 12
// and reports the edges, and the frame after that sets RefreshDone and fires the finish callback.
TEST_F(WrapListTest, RefreshFirstPageNowRestNextFrameDoneAfter) {
    build({});
    list->Initialize(100);
    list->RefreshWrapListToTop();
    EXPECT_EQ(updated, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list->refreshStatus, UIWrapList::RefreshStatus::Initilizing);
    list->RefreshWrapListToTop();  // dropped while filling
    EXPECT_TRUE(logged("RefreshStatus = Initilizing"));
    EXPECT_TRUE(tops.empty());
    e.runFrame();
    EXPECT_EQ(updated.size(), 18u);
    EXPECT_EQ(updated.back(), 17);
    EXPECT_EQ(tops, std::vector<bool>{true});
    EXPECT_EQ(bottoms, std::vector<bool>{false});
    EXPECT_EQ(finished, 0);
    e.runFrame();
    EXPECT_EQ(list->refreshStatus, UIWrapList::RefreshStatus::RefreshDone);
    EXPECT_EQ(finished, 1);
    expectConsistent();
    for (int r = 0; r < 18; ++r)
        EXPECT_FLOAT_EQ(list->GetItemByIndex(r)->transform().localPosition().y, -100.0f * r);
    EXPECT_TRUE(list->IsOnListTop());
}

// With no rows the finish callback comes within the call and the status stays None. No edge report
// follows in later frames, and with nothing tracked the consistency check requires every pooled
// item to be inactive.
TEST_F(WrapListTest, RefreshWithNoRows) {
    build({});
    list->RefreshWrapList(0, 0);
    EXPECT_EQ(list->refreshStatus, UIWrapList::RefreshStatus::None);
    EXPECT_EQ(finished, 1);
    e.runFrames(3);
    EXPECT_TRUE(tops.empty());
    EXPECT_TRUE(bottoms.empty());
    expectConsistent();
}

// Four rows take 400 of the 500 units, so both edge flags hold at once.
TEST_F(WrapListTest, AllRowsInOnePageAreAtTopAndBottom) {
    build({});
    list->totalRealCnt = 4;
    list->RefreshWrapListToTop();
    e.runFrames(2);
    EXPECT_EQ(list->isAtTop, 1);
    EXPECT_EQ(list->isAtBottom, 1);
    EXPECT_TRUE(view->restrictWithinPanel);
}

// Only 10 rows exist from 90 on, so the other 8 of the 18 items take the rows before it, from 89
// down to 82.
TEST_F(WrapListTest, StartNearTheEndFillsRowsBackwards) {
    build({});
    list->Initialize(100);
    list->startRealIndex = 90;
    list->RefreshWrapListToIndex();
    EXPECT_EQ(updated, (std::vector<int>{90, 91, 92, 93, 94, 95}));
    e.runFrame();
    const std::vector<int> rest(updated.begin() + 6, updated.end());
    EXPECT_EQ(rest, (std::vector<int>{96, 97, 98, 99, 89, 88, 87, 86, 85, 84, 83, 82}));
    const float top = list->GetItemByIndex(90)->transform().localPosition().y;
    for (int r = 82; r < 90; ++r) {
        // Row 89 gets pool item 17 and row 82 gets item 10, so these never collide with items 0-9,
        // which hold rows 90-99.
        EXPECT_EQ(list->realTracker[r], 17 - (89 - r));  // from the end of the pool backwards
        EXPECT_FLOAT_EQ(list->GetItemByIndex(r)->transform().localPosition().y,
                        top + 100.0f * (90 - r));
    }
    expectConsistent();

    updated.clear();
    // This frame completes the first refresh; a request made while it is still filling would be
    // dropped.
    e.runFrame();
    list->startRealIndex = 40;
    list->RefreshWrapListToIndex();
    e.runFrame();
    EXPECT_EQ(updated.size(), 18u);
    // Enough rows follow 40 for the whole pool, so it holds 40-57 and none before the start.
    EXPECT_EQ(list->realTracker.begin()->first, 40);
    EXPECT_EQ(list->realTracker.rbegin()->first, 57);
}

// Eight rows have their last page start at 0, so starting there is not enough to show the end: 800
// units of content in a view of 500 must also be dragged fully down.
TEST_F(WrapListTest, BottomRefreshOfAShortListGoesToItsEnd) {
    build({});
    list->totalRealCnt = 8;
    list->RefreshWrapListToBottom();
    e.runFrames(2);
    EXPECT_EQ(list->startRealIndex, 0);
    EXPECT_NEAR(view->dragAmount().y, 1.0f, 1e-4f);
    expectConsistent();
}

TEST_F(WrapListTest, ItemLeavingTheTopTakesTheRowOnePoolBelow) {
    build({});
    list->totalRealCnt = 100;
    list->RefreshWrapListToTop();
    e.runFrames(2);
    view->dragEffect = gui::DragEffect::None;  // no spring or momentum in the way
    const Vector3 row0 = list->GetItemByIndex(0)->transform().localPosition();
    // The extra 10 units keep row 8 partly in view, clear of the exact cell edge.
    scroll(e, *view, 810, 25);  // rows 0-7 have left the top
    EXPECT_TRUE(list->GetItemByIndex(0));
    EXPECT_FALSE(list->GetItemByIndex(18));
    scroll(e, *view, 100, 25);  // row 8 leaves
    e.runFrame();
    ASSERT_FALSE(list->GetItemByIndex(0));
    SceneObject* moved = list->GetItemByIndex(18);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->name(), "k{18}");
    // The item that showed row 0 moves down by the whole pool, 18 rows of 100 units.
    EXPECT_FLOAT_EQ(moved->transform().localPosition().y, row0.y - 1800);
    expectConsistent();
    // All the way down and back up: every row on the way is shown by exactly one item.
    scroll(e, *view, 8200, 45);
    e.runFrames(2);
    // The view now starts 9110 units down and ends near row 96; row 99 has an item because the
    // pool reaches past the window.
    EXPECT_TRUE(list->GetItemByIndex(99));
    expectConsistent();
    scroll(e, *view, -9100, 45);
    e.runFrames(2);
    EXPECT_TRUE(list->GetItemByIndex(0));
    expectConsistent();
}

TEST_F(WrapListTest, HorizontalGridRecyclesToTheRight) {
    build({gui::Movement::Horizontal, 2, false, 500});
    list->totalRealCnt = 100;
    list->RefreshWrapListToTop();
    e.runFrames(2);
    ASSERT_EQ(list->itemPoolSize, 36);
    view->dragEffect = gui::DragEffect::None;
    scroll(e, *view, 2000, 25);
    e.runFrame();
    expectConsistent();
    EXPECT_FALSE(list->GetItemByIndex(0));
    EXPECT_TRUE(list->GetItemByIndex(36));
    for (const auto& [row, pool] : list->realTracker) {
        const Vector3 p = list->listItemPool[pool]->transform().localPosition();
        // Two rows share a column, so integer division gives the column and the remainder the
        // place in it: row 7 stands at x 300, y -100.
        EXPECT_FLOAT_EQ(p.x, 100.0f * (row / 2)) << row;
        EXPECT_FLOAT_EQ(p.y, -100.0f * (row % 2)) << row;
    }
}

// The fixture leaves the cell size at 0 for a table, so Initialize has to take it from the
// template before the pool can be sized.
TEST_F(WrapListTest, TableRecyclesByMeasuredHeights) {
    build({gui::Movement::Vertical, 1, true, 500});
    list->Initialize(60);
    EXPECT_FLOAT_EQ(list->cellHeight, 100);  // taken from the template
    list->totalRealCnt = 60;
    list->RefreshWrapListToTop();
    e.runFrames(2);
    view->dragEffect = gui::DragEffect::None;
    scroll(e, *view, 1500, 25);
    e.runFrame();
    expectConsistent();
    EXPECT_FALSE(list->GetItemByIndex(0));
    for (const auto& [row, pool] : list->realTracker)
        EXPECT_FLOAT_EQ(list->listItemPool[pool]->transform().localPosition().y, -100.0f * row)
            << row;
}

TEST_F(WrapListTest, EdgesAndDragEndReachTheScriptOnce) {
    build({});
    list->totalRealCnt = 30;
    list->RefreshWrapListToTop();
    e.runFrames(2);
    // The refresh has already reported both edges; clearing them leaves only what scrolling
    // causes.
    tops.clear();
    bottoms.clear();
    view->dragEffect = gui::DragEffect::None;
    scroll(e, *view, 600, 25);
    EXPECT_EQ(tops, std::vector<bool>{false});  // row 0 left the view
    // 600 + 1900 = 2500 units, which is the 3000 of content less the 500 of view. The many steps
    // in between must add no further bottom report.
    scroll(e, *view, 1900, 25);
    e.runFrames(2);
    EXPECT_EQ(bottoms, std::vector<bool>{true});  // the last row came in
    view->press(true);
    view->drag({0, 0.5f, 0});
    view->press(false);
    EXPECT_EQ(dragEnds.size(), 1u);
}

}  // namespace
