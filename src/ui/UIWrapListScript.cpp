// UIWrapList for scripts: the listed operations and variables, then its nested scroll targets
// and callback types.
#include <stdexcept>

#include "platform/script/Registry.h"
#include "ui/UIWrapItem.h"
#include "ui/UIWrapList.h"
#include "ui/UiScript.h"

namespace ui {

namespace {

using L = UIWrapList;

// The deferred steps run on the list: scripts start them and get nothing back to step.
void itemVisible(L* l, int itemIndex, int itemRealIndex) {
    // OnItem_Visible returns the step as a routine, and startRoutine hands it to the list to run.
    // The script call itself returns nothing, so a script cannot wait on the step or learn from
    // this call when it ended.
    l->startRoutine(l->OnItem_Visible(itemIndex, itemRealIndex));
}

// Registered below under the member's own name, so scripts reach this wrapper and not the member
// that returns a routine. The TABLE and GRID passes are bound directly and do not go through it.
void itemInvisible(L* l, int itemIndex, int itemRealIndex) {
    l->startRoutine(l->OnItem_Invisible(itemIndex, itemRealIndex));
}

// The item comes in as a pointer while CoSwapPoolPosition takes a reference, so the null case must
// be settled here. The new row comes before the old one, as in the member; both are ints, so
// mixing them up would still compile.
void swapPoolPosition(L* l, engine::SceneObject* item, int newRealIndex, int oldRealIndex) {
    // Has to stay ahead of the dereference below, which is undefined behaviour for a null item. No
    // routine is started in that case.
    if (!item) throw std::invalid_argument("CoSwapPoolPosition needs an item");
    l->startRoutine(l->CoSwapPoolPosition(*item, newRealIndex, oldRealIndex));
}

// The register helpers from here on add to one open class through the same builder reference. Each
// entry names the member for the compiler and again as the string scripts use, so renaming the C++
// member alone leaves the script name as it was.
void registerRefreshing(script::ClassBuilder<L>& c) {
    // Refreshing and scrolling depend on each other: ScrollToTarget does nothing unless
    // refreshStatus is RefreshDone, and a scroll under way is dropped at its next frame step if
    // the status has left that value.
    c.function<&L::Test>("Test", "Demonstration: cycles 1-6 rows and refreshes to the bottom")
        .function<&L::RefreshWrapListToCurrent>("RefreshWrapListToCurrent",
                                                "Refreshes from the first visible row")
        .function<&L::RefreshWrapListToTop>("RefreshWrapListToTop", "Refreshes from row 0")
        .function<&L::RefreshWrapListToBottom>("RefreshWrapListToBottom",
                                               "Refreshes from the last page and goes to the end")
        .function<&L::RefreshWrapListToIndex>("RefreshWrapListToIndex",
                                              "Refreshes from startRealIndex")
        .function<&L::RefreshWrapList>("RefreshWrapList",
                                       "(totalCount, startIndex): refreshes the whole list");
}

// TryScrollTo is the entry for a new request: it stores the kind and the data, then lets
// ScrollToTarget run a frame later. A script that calls ScrollToTarget itself gets the aiming at
// once, for whatever scrollTo and scrollToData hold at that moment.
void registerScrolling(script::ClassBuilder<L>& c) {
    // GetCurScrollToIndex may answer with another row than the one asked for. With rows 5 to 14
    // tracked and the last page starting at 30, asking for 25 gives 13. TryScrollTo also returns
    // false on a list that is inactive in the hierarchy, though the request has been stored by
    // then.
    c.function<&L::ScrollToTarget>("ScrollToTarget", "Aims the current request at its row")
        .function<&L::GetMinCenterIndex>("GetMinCenterIndex",
                                         "The smallest row that can sit in the middle")
        .function<&L::GetMaxCenterIndex>("GetMaxCenterIndex",
                                         "The largest row that can sit in the middle")
        .function<&L::GetCurScrollToCenterIndex>("GetCurScrollToCenterIndex",
                                                 "(toRealIndex): the row to aim at now")
        .function<&L::GetCurScrollToIndex>("GetCurScrollToIndex",
                                           "(toRealIndex): the row to aim at now")
        .function<&L::ResetScrollToIndex>("ResetScrollToIndex", "Ends any programmatic scroll")
        .function<&L::IsScrolling>("IsScrolling", "A programmatic scroll or momentum is moving")
        .function<&L::UpdatePanelCorner>("UpdatePanelCorner", "Records the panel's world corners")
        .function<&L::GetPanelClipCenter>("GetPanelClipCenter",
                                          "The base clip region's corner-plus-half point")
        .function<&L::GetPanelWorldCenter>("GetPanelWorldCenter",
                                           "The middle of the panel in world space")
        .function<&L::FindClosestItem>("FindClosestItem",
                                       "(worldPosition): the active item nearest it, or nil")
        .function<&L::TryScrollTo>("TryScrollTo",
                                   "(ScrollTo, data): starts a scroll; false while one moves")
        .function<&L::CheckCenterScale>("CheckCenterScale", "(bForceCheck): one centre-focus pass");
}

// Three entries use method with the wrappers above, because their members return routines that
// must be started on the list. The others bind members directly, and their results go back to the
// script.
void registerPoolAndRows(script::ClassBuilder<L>& c) {
    // SetSVDragAmount takes both axes, so a caller need not know which way the list runs: the
    // scroll code passes (1, 1) to reach the end of either kind.
    c.function<&L::Initialize>("Initialize",
                               "(dataCnt): reads the set-up, sizes and builds the pool")
        .function<&L::GetItemByIndex>("GetItemByIndex", "(realIndex): the item showing it, or nil")
        .function<&L::DrawItemByRealIndex>("DrawItemByRealIndex",
                                           "(realIndex): refills its item; false when untracked")
        .function<&L::DrawAllItems>("DrawAllItems", "Refills every tracked row in order")
        .function<&L::GetPerPageItemCnt>("GetPerPageItemCnt", "Items per page")
        .function<&L::GetPerPageRowCnt>("GetPerPageRowCnt", "Lines per page")
        .function<&L::IsOnListTop>("IsOnListTop", "Row 0 is the first visible row")
        .function<&L::IsOnListBottom>("IsOnListBottom", "The last page's start is first visible")
        .function<&L::SetSVDragAmount>("SetSVDragAmount",
                                       "(x, y): 0 start, 1 end, along the list's axis")
        .function<&L::AddPoolItem>("AddPoolItem",
                                   "(parent, poolIndex, realIndex): a new pool item from the model")
        .method<&swapPoolPosition>("CoSwapPoolPosition",
                                   "(item, new, old): moves the item to its new row next frame")
        .function<&L::RefreshCheckAtTopBottem>("RefreshCheckAtTopBottem",
                                               "(bRefresh, realIndex, bVisible): edge reports")
        .function<&L::DoScrollAtTop>("DoScrollAtTop",
                                     "(realIndex, bVisible): the top rule; the old state")
        .function<&L::DoScrollAtBottom>("DoScrollAtBottom",
                                        "(realIndex, bVisible): the bottom rule; the old state")
        .method<&itemVisible>("OnItem_Visible", "(itemIndex, realIndex): starts the visible step")
        .method<&itemInvisible>("OnItem_Invisible",
                                "(itemIndex, realIndex): starts the invisible step")
        .function<&L::OnItem_Invisible_TABLE>("OnItem_Invisible_TABLE",
                                              "(itemIndex, realIndex): the recycling pass")
        .function<&L::OnItem_Invisible_GRID>("OnItem_Invisible_GRID",
                                             "(itemIndex, realIndex): the recycling pass");
}

// An item's name carries its row, and GetIndexByItemName reads it back. Centre focus uses this to
// turn the nearest child into a row number, so a script that renames pooled items breaks that
// link.
void registerArithmetic(script::ClassBuilder<L>& c) {
    // The two point conversions log an error and return a zero vector when no UI camera is found,
    // so a result of (0, 0, 0) can also mean failure.
    c.function<&L::GetIndexByItemName>("GetIndexByItemName",
                                       "(name): the row in an item name; -1 when malformed")
        .function<&L::FormatItemName>("FormatItemName", "(poolIndex, realIndex): prefix{row}")
        .function<&L::ConvertIndexToFirstCol>("ConvertIndexToFirstCol",
                                              "(index, lineCnt): first row of that line")
        .function<&L::ConvertIndexToLastCol>("ConvertIndexToLastCol",
                                             "(index, lineCnt): last row of that line")
        .function<&L::GetLineByIndex>("GetLineByIndex", "(realIndex): 1-based line, -1 if negative")
        .function<&L::IsInSameLine>("IsInSameLine", "(index1, index2): the lines are equal")
        .function<&L::GetItemByMaxHeightInLine>("GetItemByMaxHeightInLine",
                                                "(indexBegin): the tallest item of that line")
        .function<&L::WorldToScreenPoint>("WorldToScreenPoint",
                                          "World point to pixels, through the UI camera")
        .function<&L::ScreenToWorldPoint>("ScreenToWorldPoint",
                                          "Pixels to a world point, through the UI camera");
}

// These are variables that scripts assign. The centre focus code tests its two callbacks before
// calling them, so either may be left unset.
void registerCallbacks(script::ClassBuilder<L>& c) {
    // In one centre focus pass onCenterScaleUpdate runs for each active child with centerIndex -1,
    // then once more for the nearest child with its real row. Three active items therefore give
    // four calls, and a handler can use -1 to tell the two kinds apart.
    c.variable<&L::onAddWrapItem>("onAddWrapItem", "(item, -1) once per pooled item made")
        .variable<&L::onUpdateWrapItem>("onUpdateWrapItem", "(item, realIndex): fill the item")
        .variable<&L::onRefreshItemFinish>("onRefreshItemFinish", "() when a refresh is done")
        .variable<&L::onScrollAtTop>("onScrollAtTop", "(bIn) when the at-top state changes")
        .variable<&L::onScrollAtBottom>("onScrollAtBottom",
                                        "(bIn) when the at-bottom state changes")
        .variable<&L::onCenterScaleUpdate>("onCenterScaleUpdate",
                                           "(item, range, centerIndex) during centre focus")
        .variable<&L::onCenterScaleChange>("onCenterScaleChange",
                                           "(item, centerIndex) when the middle row changes")
        .variable<&L::onDragFinished>("onDragFinished",
                                      "(dragBeginMinVisibleIndex) when a drag ends");
}

// When both containers are set, the grid wins: the scroll code takes the table path only if
// uiTable is set and uiGrid is not.
void registerSetUp(script::ClassBuilder<L>& c) {
    // The scroll code needs both uiScrollView and uiPanel: without either one, ScrollToTarget
    // returns early and a running scroll is reset. _Movement selects the axis that is aligned,
    // while the other axis keeps the item's own position.
    c.variable<&L::uiGrid>("uiGrid", "The container when the list is a grid")
        .variable<&L::uiTable>("uiTable", "The container when the list is a table")
        .variable<&L::uiScrollView>("uiScrollView", "The scroll view moving the items")
        .variable<&L::uiPanel>("uiPanel", "The scroll view's clipping panel")
        .variable<&L::itemModel>("itemModel", "Template item cloned for the pool")
        .variable<&L::itemNameTitle>("itemNameTitle", "Prefix of item names")
        .variable<&L::firstCreateCnt>("firstCreateCnt", "Pool size over itemPoolTimes")
        .variable<&L::firstDrawCnt>("firstDrawCnt", "End of the rows a refresh drew at once")
        .variable<&L::itemPoolSize>("itemPoolSize", "Pooled items; worked out when <= 0")
        .variable<&L::itemPoolTimes>("itemPoolTimes", "Pages per pool")
        .variable<&L::startRealIndex>("startRealIndex", "First row of the last refresh")
        .variable<&L::totalRealCnt>("totalRealCnt", "Number of data rows")
        .variable<&L::maxPerLine>("maxPerLine", "Items per line")
        .variable<&L::cellWidth>("cellWidth", "Cell width")
        .variable<&L::cellHeight>("cellHeight", "Cell height")
        .variable<&L::itemSwapWait>("itemSwapWait", "Kept for scripts; the list does not read it")
        .variable<&L::_Movement>("_Movement", "The axis: 0 horizontal, 1 vertical")
        .variable<&L::isResetItemPool>("isResetItemPool", "The next Initialize rebuilds the pool");
}

// Mostly state that the list writes while it works. scrollToData is one case: a Top, Center or
// Bottom request sets it back to 0, so a script reading it later does not find the value it
// passed.
void registerState(script::ClassBuilder<L>& c) {
    // Setting toCenterScaleItemIndex is itself a request: while centre focus is on, the next pass
    // starts a CenterChild scroll to that row, and the value returns to -1 once the row is nearest
    // the middle.
    c.variable<&L::refreshStatus>("refreshStatus",
                                  "0 Initilizing, 1 RefreshFinish, 2 RefreshDone, 3 None")
        .variable<&L::scrollSpeed>("scrollSpeed", "World units per frame of a scroll")
        .variable<&L::scrollTo>("scrollTo", "Kind of the last scroll request (ScrollTo)")
        .variable<&L::scrollToData>("scrollToData", "The request's row or count")
        .variable<&L::scrollToFinalIndex>("scrollToFinalIndex", "The request's final row")
        .variable<&L::isAtTop>("isAtTop", "-1 unknown, 0 not at top, 1 at top")
        .variable<&L::isAtBottom>("isAtBottom", "-1 unknown, 0 not at bottom, 1 at bottom")
        .variable<&L::isCenterScaleMode>("isCenterScaleMode", "Centre focus is on when >= 0")
        .variable<&L::centerScaleFactor>("centerScaleFactor", "Factor on the squared distance")
        .variable<&L::nowCenterScaleItemIndex>("nowCenterScaleItemIndex", "Row nearest the middle")
        .variable<&L::toCenterScaleItemIndex>("toCenterScaleItemIndex",
                                              "Row to bring to the middle; -1 when none");
}

}  // namespace

// Opens the class, lets the helpers fill it and closes it with end, so a new helper must be called
// before that. The enumeration and the callback types come afterwards because they are registered
// on the registry itself, tied to the class by the UIWrapList prefix in their names.
void registerUIWrapList(script::Registry& r) {
    auto c = r.cls<L>("UIWrapList", "A long list shown through a small pool of recycled items");
    c.base<engine::Component>().component().addable();
    registerRefreshing(c);
    registerScrolling(c);
    registerPoolAndRows(c);
    registerArithmetic(c);
    registerCallbacks(c);
    registerSetUp(c);
    registerState(c);
    c.end();
    // The numbers are written out here and not taken from the C++ ScrollTo, so a change to that
    // enum has to be repeated. Top, Center and Bottom ignore the request's data; Page, Panel and
    // Line count from the first visible row; Custom and CenterChild take a row.
    r.enumeration("UIWrapList.ScrollTo",
                  {{"Top", 0},
                   {"Center", 1},
                   {"Bottom", 2},
                   {"Page", 3},
                   {"Panel", 4},
                   {"Line", 5},
                   {"Custom", 6},
                   {"CenterChild", 7}},
                  "Where a scroll request goes; IntToEnum(n) gives the value");
    // Shares its C++ signature with the next type, but the two need separate names because their
    // int differs in use: an added item is reported with -1, an updated one with the row to show.
    r.callbackType<void(engine::SceneObject*, int)>("UIWrapList.OnAddWrapItem",
                                                    "(item, realIndex) of a new pool item");
    r.callbackType<void(engine::SceneObject*, int)>("UIWrapList.OnUpdateWrapItem",
                                                    "(item, realIndex) to fill");
    r.callbackType<void()>("UIWrapList.OnRefreshItemFinish", "() when a refresh is done");
    r.callbackType<void(bool)>("UIWrapList.OnScrollAtTop", "(bIn) at-top changes");
    r.callbackType<void(bool)>("UIWrapList.OnScrollAtBottom", "(bIn) at-bottom changes");
    // The float is 1 minus the squared distance times centerScaleFactor, and it is not clamped.
    // With a factor of 0.5, a squared distance of 1 gives 0.5 and a squared distance of 4 gives
    // -1.
    r.callbackType<void(engine::SceneObject*, float, int)>("UIWrapList.OnCenterScaleUpdate",
                                                           "(item, range, centerIndex)");
    r.callbackType<void(engine::SceneObject*, int)>("UIWrapList.OnCenterScaleChange",
                                                    "(item, centerIndex)");
    r.callbackType<void(int)>("UIWrapList.OnDragFinished", "(dragBeginMinVisibleIndex)");
}

}  // namespace ui
