// The recycling list under program control: scrolling to a row at a constant speed (aiming at
// the nearest row that has an item, arriving, re-aiming a frame later) and centre focus.
#include <algorithm>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/gui/CenterOnChild.h"
#include "platform/gui/UiCamera.h"
#include "ui/UIWrapItem.h"
#include "ui/UIWrapList.h"

namespace ui {

// realTracker is ordered by row, so its first key is the smallest. An empty tracker gives 0, which
// lets a Top request aim at row 0.
int UIWrapList::smallestTrackedRow() const {
    return realTracker.empty() ? 0 : realTracker.begin()->first;
}

// -1 when nothing is tracked.
int UIWrapList::largestTrackedRow() const {
    return realTracker.empty() ? -1 : realTracker.rbegin()->first;
}

// The inner max keeps the upper bound at 0 for an empty list, since std::clamp is undefined when
// the upper bound is below the lower. With 10 rows, 12 becomes 9 and -3 becomes 0.
int UIWrapList::clampRow(int row) const {
    return std::clamp(row, 0, std::max(totalRealCnt - 1, 0));
}

// _scrollToIndexNow is -1 while nothing moves, so a running scroll refuses new requests and keeps
// its own kind and data. It stays -1 until the deferred ScrollToTarget has aimed.
bool UIWrapList::TryScrollTo(ScrollTo toType, int toData) {
    if (_scrollToIndexNow != -1) return false;
    scrollTo = toType;
    scrollToData = toData;
    // An inactive list runs no steps: nothing would ever move.
    if (!sceneObject().activeInHierarchy()) return false;
    startRoutine(scrollToTargetLater());
    return true;
}

// Used both for a new request and for the next leg after an intermediate row. ScrollToTarget tells
// them apart by _scrollToIndex, which still holds the final row in the second case.
engine::Routine UIWrapList::scrollToTargetLater() {
    co_await engine::nextFrame();
    ScrollToTarget();
}

// A Bottom scroll ends at the first row of the last page, so this takes the view the rest of the
// way to the end.
engine::Routine UIWrapList::dragToEndLater() {
    co_await engine::nextFrame();
    SetSVDragAmount(1, 1);
}

// Picks a row that has an item now. With rows 5 to 14 tracked and the last page starting at 30,
// row 8 gives 8, row 2 gives 5 and row 25 gives min(30, 13) = 13. A far target is thus reached in
// legs, each re-aimed from the rows tracked by then.
int UIWrapList::GetCurScrollToIndex(int toRealIndex) {
    if (realTracker.count(toRealIndex)) return toRealIndex;
    if (toRealIndex < smallestTrackedRow()) return smallestTrackedRow();
    const int beyond = realTracker.empty() ? toRealIndex - 1 : largestTrackedRow() - 1;
    return std::min(FindRealIndexOnLastPage(), beyond);
}

// Works out the final row for scrollTo and the row to aim at now; false when there is no
// move to make (a page or panel of no rows).
bool UIWrapList::aimAt(int& aim) {
    // Page, Panel and Line are relative to the first visible row, which shifts during the scroll.
    // Their final row is therefore worked out once, on the first aim; doing it again on a later
    // leg would push the target further away.
    const bool fresh = _scrollToIndex == -1;
    const int n = totalRealCnt;
    const int p = maxPerLine > 0 ? maxPerLine : 1;
    switch (scrollTo) {
        case ScrollTo::Top:
            scrollToData = 0;
            scrollToFinalIndex = 0;
            aim = realTracker.count(0) ? 0 : smallestTrackedRow();
            return true;
        case ScrollTo::Center:
            scrollToData = 0;
            // Gives the row just before the middle: 10 rows give 4, and 0 or 1 row gives 0.
            scrollToFinalIndex = n >= 2 ? n / 2 - 1 : 0;
            break;
        case ScrollTo::Bottom: {
            scrollToData = 0;
            const int f = FindRealIndexOnLastPage();
            scrollToFinalIndex = f;
            aim = realTracker.count(f) ? f : std::min(f, largestTrackedRow() - 1);
            return true;
        }
        case ScrollTo::Page:
            if (fresh) {
                // With 4 lines of 2 items a page holds 8 rows, and 30 rows make 4 pages. From
                // first visible row 10 (page 1, counted from 0) and data 1, target is 3 in 1-based
                // pages, so the final row is 16.
                const int per = GetPerPageRowCnt() * p;
                if (per <= 0) return false;
                // At least one page, so that the clamp below has valid bounds on an empty list.
                const int pages = std::max(n / per + (n % per > 0 ? 1 : 0), 1);
                const int current = FindMinVisibleRealIndex() / per;
                const int target = std::clamp(current + scrollToData + 1, 1, pages);
                scrollToFinalIndex = (target - 1) * per;
            }
            break;
        case ScrollTo::Panel:
            if (fresh) {
                int row = 0;
                // Table rows differ in height, so a panel's worth has to be measured row by row.
                // Elsewhere it is a fixed number of rows: 4 lines of 2 with data -1 lead from row
                // 10 to row 2.
                if (uiTable && !uiGrid) {
                    row = FindRealIndexByPanel_UITable(scrollToData);
                } else {
                    const int rows = GetPerPageRowCnt();
                    if (rows <= 0) return false;
                    row = FindMinVisibleRealIndex() + rows * p * scrollToData;
                }
                scrollToFinalIndex = clampRow(row);
            }
            break;
        case ScrollTo::Line:
            if (fresh) scrollToFinalIndex = clampRow(FindMinVisibleRealIndex() + p * scrollToData);
            break;
        case ScrollTo::Custom:
        case ScrollTo::CenterChild:
            // Clamped: a row outside the list would be aimed at forever.
            scrollToFinalIndex = clampRow(scrollToData);
            break;
    }
    aim = GetCurScrollToIndex(scrollToFinalIndex);
    return true;
}

// Turns the stored request into the end position and end clip offset that stepScroll then works
// towards. If no row can be aimed at, or its item has no UIWrapItem, the scroll is reset and
// nothing moves.
void UIWrapList::ScrollToTarget() {
    if (refreshStatus != RefreshStatus::RefreshDone) return;
    gui::ScrollView* sv = uiScrollView.get();
    gui::Panel* panel = uiPanel.get();
    if (!sv || !panel) return;
    _curDragEffect = sv->dragEffect;
    sv->disableSpring();
    int aim = -1;
    const bool move = aimAt(aim);
    // Must come before target is computed, which reads panelCornerLeftTop.
    UpdatePanelCorner();
    engine::SceneObject* item = move ? GetItemByIndex(aim) : nullptr;
    const UIWrapItem* w = item ? item->getComponent<UIWrapItem>() : nullptr;
    if (!w) {
        ResetScrollToIndex();
        return;
    }
    // The root's scale converts world distances into clip offset units further down.
    const engine::SceneObject* topObject = engine().findObject("UI Root");
    const engine::Vector3 s =
        topObject ? topObject->transform().localScale() : engine::Vector3::one();
    const engine::Vector2 size = w->GetItemWorldSize();
    const engine::Vector3 pos = item->transform().position();
    engine::Transform& pt = panel->transform();
    // The start position is recorded once and kept through later legs, for as long as the flag
    // stays set.
    if (!_isSetScrollOrigin) {
        _scrollOriginPosition = pt.position();
        _scrollOriginClipOffset = panel->clipOffset;
        _isSetScrollOrigin = true;
    }
    const bool grid = static_cast<bool>(uiGrid);
    engine::Vector3 target = panelCornerLeftTop;
    if (_Movement == 1)
        target = {pos.x, panelCornerLeftTop.y + (grid ? size.y * 0.5f : 0), pos.z};
    else if (_Movement == 0)
        target = {panelCornerLeftTop.x + (grid ? size.x * 0.5f : 0), pos.y, pos.z};
    if (scrollTo == ScrollTo::CenterChild) {
        // Only along the list's axis: the scroll view cannot bring a sideways shift back.
        const engine::Vector3 c = GetPanelWorldCenter();
        if (_Movement == 1)
            target = {pos.x, c.y, pos.z};
        else if (_Movement == 0)
            target = {c.x, pos.y, pos.z};
        else
            target = c;
    }
    // The panel moves by -d and its clip offset by +d divided by the root scale. With d.y = -3 and
    // a scale of 0.01, the panel goes up 3 world units while the offset drops by 300.
    const engine::Vector3 d = pos - target;
    _scrollCacheTrans = panel->sceneObject();
    _scrollToPos = pt.position() - d;
    _scrollToOffset = panel->clipOffset + engine::Vector2{d.x / s.x, d.y / s.y};
    // Setting _scrollToIndexNow starts the motion in stepScroll. When it differs from
    // _scrollToIndex, this is only a leg on the way.
    _scrollToIndex = scrollToFinalIndex;
    _scrollToIndexNow = aim;
}

// One frame of the motion: scrollSpeed world units along a straight line, the clip offset
// keeping pace; within 0.1 units the motion arrives (snapping when it is the final row).
void UIWrapList::stepScroll() {
    if (_scrollToIndexNow == -1) return;
    gui::ScrollView* sv = uiScrollView.get();
    gui::Panel* panel = uiPanel.get();
    engine::SceneObject* moved = _scrollCacheTrans.get();
    // A user's drag or a new refresh takes precedence and ends the scroll where it stands.
    if (!sv || !panel || !moved || sv->isDragging() ||
        refreshStatus != RefreshStatus::RefreshDone) {
        ResetScrollToIndex();
        return;
    }
    engine::Transform& t = moved->transform();
    const engine::Vector3 at = t.position();
    const engine::Vector3 d = _scrollToPos - at;
    const float length = d.magnitude();
    // Turns the speed into a fraction of the remaining way: speed 0.05 with 2 units left gives
    // 0.025. A zero length gives 1, which avoids dividing by zero.
    const float step = length > 0 ? scrollSpeed / length : 1.0f;
    t.setPosition(engine::Vector3::lerp(at, _scrollToPos, step));
    panel->clipOffset = engine::Vector2::lerp(panel->clipOffset, _scrollToOffset, step);
    // d was measured before this frame's move, so arrival is judged by the distance at the start
    // of the frame. The 0.01 is 0.1 squared.
    if (d.sqrMagnitude() >= 0.01f) return;
    if (_scrollToIndex == _scrollToIndexNow) {
        t.setPosition(_scrollToPos);
        panel->clipOffset = _scrollToOffset;
        ResetScrollToIndex();
        if (scrollTo == ScrollTo::Bottom) startRoutine(dragToEndLater());
    } else {
        // Stops the stepping until the re-aim. _scrollToIndex is left alone on purpose, so that
        // aimAt does not treat the next leg as a fresh request.
        _scrollToIndexNow = -1;
        startRoutine(scrollToTargetLater());
    }
}

// The scroll step goes first, so centre focus measures the positions of this frame.
void UIWrapList::onEndOfFrame() {
    stepScroll();
    CheckCenterScale(false);
}

void UIWrapList::CheckCenterScale(bool bForceCheck) {
    if (isCenterScaleMode < 0 || refreshStatus != RefreshStatus::RefreshDone) return;
    engine::SceneObject* container = _objList.get();
    if (!container || container->transform().childCount() == 0) return;
    if (!container->getComponent<gui::CenterOnChild>())
        container->addComponent<gui::CenterOnChild>();
    // Tried again on each pass until the wanted row is the middle one; TryScrollTo refuses while a
    // scroll is already running.
    if (totalRealCnt > 0 && toCenterScaleItemIndex != -1 &&
        toCenterScaleItemIndex != nowCenterScaleItemIndex)
        TryScrollTo(ScrollTo::CenterChild, toCenterScaleItemIndex);
    // After movement stops, three more passes run (counter 0, 1, 2) and then the work is skipped
    // until something moves again. A forced check ignores the counter.
    if (!bForceCheck) {
        if (IsScrolling()) {
            stopMoveCenterScaleFrameCnt = 0;
        } else {
            if (stopMoveCenterScaleFrameCnt > 2) return;
            ++stopMoveCenterScaleFrameCnt;
        }
    }
    const engine::Vector3 c = GetPanelWorldCenter();
    engine::SceneObject* nearest = nullptr;
    float qmin = std::numeric_limits<float>::max();
    const engine::Transform& ct = container->transform();
    for (std::size_t i = 0; i < ct.childCount(); ++i) {
        engine::SceneObject& child = ct.child(i)->sceneObject();
        if (!child.activeSelf()) continue;
        const float q = (child.transform().position() - c).sqrMagnitude();
        if (q < qmin) {
            qmin = q;
            nearest = &child;
        }
        if (onCenterScaleUpdate) onCenterScaleUpdate(&child, 1 - q * centerScaleFactor, -1);
    }
    if (!nearest) return;
    const int centre = GetIndexByItemName(nearest->name());
    if (centre != nowCenterScaleItemIndex && onCenterScaleChange)
        onCenterScaleChange(nearest, centre);
    // Stored after the change callback, so during that call the field still holds the previous
    // middle row.
    nowCenterScaleItemIndex = centre;
    if (onCenterScaleUpdate) onCenterScaleUpdate(nearest, 1 - qmin * centerScaleFactor, centre);
    if (toCenterScaleItemIndex != -1 && toCenterScaleItemIndex == nowCenterScaleItemIndex)
        toCenterScaleItemIndex = -1;
}

// Panel scrolling for rows of uneven height. The result can equal totalRealCnt when n is 1 and the
// last row is visible; aimAt clamps it.
int UIWrapList::FindRealIndexByPanel_UITable(int n) {
    const gui::Panel* panel = uiPanel.get();
    const float h = panel ? panel->viewSize().y : 0;
    if (n == 1) return FindMaxVisibleRealIndex() + 1;
    if (n == 0) return FindMinVisibleRealIndex();
    float sum = 0;
    if (n < 0) {
        // Walks up from the first visible row, adding heights until -n panels are filled. With a
        // panel of 100, rows of 40, n = -1 and first visible row 8, rows 7, 6 and 5 add up to 120,
        // so the answer is 5.
        for (int r = FindMinVisibleRealIndex();;) {
            if (r < 2) return 0;
            sum += GetItemRange_UITable(--r);
            if (sum >= static_cast<float>(-n) * h) return r;
        }
    }
    // Adding starts two rows after the last visible one. With the same sizes, n = 2 and last
    // visible row 9, rows 11, 12 and 13 make 120, which gives 13.
    for (int r = FindMaxVisibleRealIndex() + 1;;) {
        if (++r >= totalRealCnt) return totalRealCnt - 1;
        sum += GetItemRange_UITable(r);
        if (sum >= static_cast<float>(n - 1) * h) return r;
    }
}

// For a table, adds heights from the top until they pass half the panel: rows of 40 in a panel of
// 100 give row 1. A table too short for that falls through to 0. A grid with 5 lines per page
// gives 2.
int UIWrapList::GetMinCenterIndex() {
    const int n = totalRealCnt;
    if (uiTable && !uiGrid) {
        const gui::Panel* panel = uiPanel.get();
        const float half = panel ? panel->viewSize().y / 2 : 0;
        float sum = 0;
        for (int r = 0; r < n; ++r) {
            sum += GetItemRange_UITable(r);
            if (r >= 1 && sum > half) return r;
        }
    }
    return uiGrid ? GetPerPageRowCnt() / 2 : 0;
}

// The same walk from the bottom: with 10 rows of 40 and a panel of 100, row 8 is the answer. A
// grid of 20 rows with 5 lines per page gives 17.
int UIWrapList::GetMaxCenterIndex() {
    const int n = totalRealCnt;
    if (uiTable && !uiGrid) {
        const gui::Panel* panel = uiPanel.get();
        const float half = panel ? panel->viewSize().y / 2 : 0;
        float sum = 0;
        for (int r = n - 1; r >= 0; --r) {
            sum += GetItemRange_UITable(r);
            if (r <= n - 2 && sum > half) return r;
        }
    }
    return uiGrid ? n - GetPerPageRowCnt() / 2 - 1 : 0;
}

engine::Vector3 UIWrapList::GetPanelWorldCenter() const {
    const gui::Panel* panel = uiPanel.get();
    if (!panel) return {};
    const auto c = panel->worldCorners();
    // Corners 0 and 2 lie diagonally opposite, so their average is the middle.
    return (c[0] + c[2]) * 0.5f;
}

engine::Vector3 UIWrapList::GetPanelClipCenter() const {
    const gui::Panel* panel = uiPanel.get();
    if (!panel) return {};
    const engine::Vector4 r = panel->baseClipRegion;
    // A region of (10, 20, 200, 100) gives (110, 70, 0).
    return {r.x + std::abs(r.z / 2), r.y + std::abs(r.w / 2), 0};
}

// The same search as in CheckCenterScale, but for a given point and without callbacks. Inactive
// children are skipped, the first of two equally near items wins, and the result is null when no
// child is active.
engine::SceneObject* UIWrapList::FindClosestItem(engine::Vector3 toPosition) const {
    const engine::SceneObject* container = _objList.get();
    if (!container) return nullptr;
    engine::SceneObject* best = nullptr;
    float bestQ = std::numeric_limits<float>::max();
    const engine::Transform& ct = container->transform();
    for (std::size_t i = 0; i < ct.childCount(); ++i) {
        engine::SceneObject& child = ct.child(i)->sceneObject();
        if (!child.activeSelf()) continue;
        const float q = (child.transform().position() - toPosition).sqrMagnitude();
        if (q < bestQ) {
            bestQ = q;
            best = &child;
        }
    }
    return best;
}

engine::Vector3 UIWrapList::WorldToScreenPoint(engine::Vector3 world) {
    const gui::UiCamera* cam = gui::UiCamera::find(engine());
    if (!cam) {
        engine().log().error("UIWrapList: no UI camera under \"UI Root\"");
        return {};
    }
    const engine::Vector2 px = cam->worldToScreen(world);
    return {px.x, px.y, 0};
}

engine::Vector3 UIWrapList::ScreenToWorldPoint(engine::Vector3 screen) {
    const gui::UiCamera* cam = gui::UiCamera::find(engine());
    if (!cam) {
        engine().log().error("UIWrapList: no UI camera under \"UI Root\"");
        return {};
    }
    // Only x and y are passed on; the z of the input has no effect.
    return cam->screenToWorld({screen.x, screen.y});
}

}  // namespace ui
