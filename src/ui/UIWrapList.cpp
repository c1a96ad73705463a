/*
 * Shows a long list of rows with a limited pool of items that are reused once they scroll out of
 * view. A refresh goes from RefreshWrapList through Initialize and fill to the coroutines lastStep
 * and doneStep, and refreshStatus turns away a second refresh meanwhile. During scrolling the
 * items report visibility changes, and hidden ones are given rows one pool length further on or
 * back. Drawing, searching and recycling share realTracker, the map from row to pool index. A
 * recycled item gets its data at once and its position in lateUpdate of a later frame.
 */
#include "ui/UIWrapList.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/gui/Widget.h"
#include "ui/UIWrapItem.h"

namespace ui {

namespace {

const char* statusName(UIWrapList::RefreshStatus s) {
    switch (s) {
        case UIWrapList::RefreshStatus::Initilizing:
            return "Initilizing";
        case UIWrapList::RefreshStatus::RefreshFinish:
            return "RefreshFinish";
        case UIWrapList::RefreshStatus::RefreshDone:
            return "RefreshDone";
        case UIWrapList::RefreshStatus::None:
            return "None";
    }
    // Reached for a value outside the enumeration, which the switch does not handle.
    return "None";
}

}  // namespace

void UIWrapList::logError(const std::string& text) const {
    engine().log().error(text);
}

void UIWrapList::logInfo(const std::string& text) const {
    engine().log().info(text);
}

// ---- pool ----

void UIWrapList::Initialize(int dataCnt) {
    gui::Panel* panel = uiPanel.get();
    // Restores the saved scroll origin one time per request. It comes before UpdatePanelCorner, so
    // the corners are measured with the panel back in place.
    if (_isSetScrollOrigin) {
        _isSetScrollOrigin = false;
        if (panel) {
            panel->transform().setPosition(_scrollOriginPosition);
            panel->clipOffset = _scrollOriginClipOffset;
        }
    }
    ResetScrollToIndex();
    UpdatePanelCorner();
    gui::ScrollView* sv = uiScrollView.get();
    if (!sv || !sv->isActiveAndEnabled()) logError("UIWrapList Need UIScrollView Is Active");
    // 0 selects the horizontal axis and 1 the vertical one throughout this class. Without a scroll
    // view it is -1, for which the view length and the row counts come out as 0.
    _Movement = sv ? static_cast<int>(sv->movement) : -1;
    if (_Movement != 0 && _Movement != 1)
        logError("UIWrapList Only Support UIScrollView.Movement | Horizontal && Vertical");
    // The grid wins when both containers are set; dropping the table keeps later tests of uiTable
    // from choosing table handling.
    if (uiGrid && uiTable) uiTable.reset();
    if (gui::Grid* grid = uiGrid.get()) {
        _objList = grid->sceneObject();
        maxPerLine = grid->maxPerLine;
        cellWidth = grid->cellWidth;
        cellHeight = grid->cellHeight;
        if (maxPerLine <= 0) maxPerLine = 1;
    } else if (gui::Table* table = uiTable.get()) {
        _objList = table->sceneObject();
        maxPerLine = table->columns;
        if (maxPerLine <= 0) maxPerLine = 1;
        if (maxPerLine != 1) logError("UIWrapList For UITable Only Support 1 column");
        const gui::Widget* w = itemModel ? itemModel->getComponent<gui::Widget>() : nullptr;
        // Unlike a grid, the table supplies no cell size here, so a size that was not configured
        // comes from the model's widget.
        if (cellWidth <= 0 && w) cellWidth = static_cast<float>(w->width());
        if (cellHeight <= 0 && w) cellHeight = static_cast<float>(w->height());
    }
    // Without a container the index arithmetic still needs a line length.
    if (maxPerLine <= 0) maxPerLine = 1;
    if (cellWidth <= 0) logError("cellWidth <= 0");
    if (cellHeight <= 0) logError("cellHeight <= 0");
    // Sizes set beforehand are kept; they are worked out when missing or when a pool reset was
    // asked for. This needs the axis, line length and cell size from above.
    if (itemPoolSize <= 0 || isResetItemPool) sizePool();
    if (firstCreateCnt <= 0 || isResetItemPool)
        firstCreateCnt = itemPoolTimes > 0 ? itemPoolSize / itemPoolTimes : 0;
    startRealIndex = 0;
    totalRealCnt = dataCnt;
    // The old rows no longer apply. Anything that needs them, such as the first visible row, has
    // to be read before Initialize.
    realTracker.clear();
    // A negative count means that no pool exists yet. Later refreshes keep the pool and reuse its
    // items unless isResetItemPool asks for a new one.
    if (_RefreshCount < 0 || isResetItemPool) {
        isResetItemPool = false;
        _RefreshCount = 0;
        // Must come before buildPool, because AddPoolItem places the copies at the position
        // recorded here.
        MoveModelItem();
        buildPool();
    }
}

float UIWrapList::viewLength() const {
    const gui::Panel* panel = uiPanel.get();
    if (!panel) return 0;
    if (_Movement == 0) return panel->viewSize().x;
    if (_Movement == 1) return panel->viewSize().y;
    return 0;
}

float UIWrapList::cellLength() const {
    return _Movement == 0 ? cellWidth : cellHeight;
}

// Whole cells in the view; 0 for an unsupported axis or a cell size that cannot divide.
int UIWrapList::wholeRowsPerView() const {
    if (_Movement != 0 && _Movement != 1) return 0;
    const float cell = cellLength();
    if (cell <= 0) return 0;
    // The cast drops the partial cell: a view of 500 with cells of 120 holds 4 whole rows.
    return static_cast<int>(viewLength() / cell);
}

void UIWrapList::sizePool() {
    const int rows = wholeRowsPerView();
    // The extra line covers a view that shows parts of two lines at its edges. With 1 per line, 4
    // whole rows and a factor of 2, the pool gets 1 * 5 * 2 = 10 items.
    itemPoolSize = maxPerLine * (rows + 1) * itemPoolTimes;
    if (itemPoolSize <= 0) logError("itemPoolSize = " + std::to_string(itemPoolSize));
}

// The model is moved aside rather than removed, since GetItemRange_UITable activates it to measure
// rows that have no item.
void UIWrapList::MoveModelItem() {
    engine::SceneObject* model = itemModel.get();
    if (!model) return;
    engine::Transform& t = model->transform();
    _itemModelOriginPosition = t.localPosition();
    engine::Vector3 p = _itemModelOriginPosition;
    p.x -= 5000;
    t.setLocalPosition(p);
}

// The pool is rebuilt at once, inside Initialize: callers fill it in the same frame.
void UIWrapList::buildPool() {
    for (auto& ref : listItemPool)
        if (engine::SceneObject* item = ref.get()) engine().destroyImmediate(*item);
    listItemPool.clear();
    // Reserves room for a whole pool, so that recycling during scrolling seldom has to allocate.
    // The lower limit of 0 matters because a negative size would turn into a huge unsigned one.
    pendingMoves_.reserve(static_cast<std::size_t>(std::max(itemPoolSize, 0)));
    rowsScratch_.reserve(static_cast<std::size_t>(std::max(itemPoolSize, 0)));
    engine::SceneObject* parent = _objList.get();
    if (parent && itemModel) {
        for (int poolIndex = 0; poolIndex < itemPoolSize; ++poolIndex) {
            // Row -1 marks an item that shows nothing yet; onAddWrapItem receives this -1 too. The
            // item is active during that call and hidden right after it.
            engine::SceneObject* item = AddPoolItem(parent, poolIndex, -1);
            if (!item) break;
            item->setActive(false);
            listItemPool.emplace_back(*item);
        }
    }
    _RefreshCount = 1;
    ResetPosition();
}

engine::SceneObject* UIWrapList::AddPoolItem(engine::SceneObject* parent, int poolIndex,
                                             int realIndex) {
    engine::SceneObject* model = itemModel.get();
    if (!model || !parent) return nullptr;
    engine::SceneObject& item = engine().instantiate(*model, &parent->transform());
    engine::Transform& t = item.transform();
    t.setLocalPosition(_itemModelOriginPosition);
    t.setLocalRotation(model->transform().localRotation());
    t.setLocalScale(model->transform().localScale());
    item.setName(FormatItemName(poolIndex, realIndex));
    item.setActive(true);
    // A copy may bring the component along from the model, so it is looked for before one is
    // added. Its fields are overwritten either way.
    UIWrapItem* w = item.getComponent<UIWrapItem>();
    if (!w) w = &item.addComponent<UIWrapItem>();
    w->uiWrapList = *this;
    w->uiPanel = uiPanel;
    w->itemIndex = poolIndex;
    w->itemRealIndex = realIndex;
    w->itemRealLine = GetLineByIndex(realIndex);
    w->bUpdateWidget = true;
    if (onAddWrapItem) onAddWrapItem(&item, realIndex);
    return &item;
}

// The layout runs first, because the scroll view's bounds depend on where the items are. The
// cached bounds are then dropped before the view is moved to the start.
void UIWrapList::ResetPosition() {
    if (gui::Grid* grid = uiGrid.get()) grid->reposition();
    if (gui::Table* table = uiTable.get()) table->reposition();
    if (gui::ScrollView* sv = uiScrollView.get()) {
        sv->invalidateBounds();
        sv->setDragAmount(0, 0, false);
    }
}

engine::SceneObject* UIWrapList::GetItemByIndex(int realIndex) const {
    auto it = realTracker.find(realIndex);
    if (it == realTracker.end()) return nullptr;
    // Covers an index that no longer fits the pool. Callers get null for this, for an untracked
    // row and for a destroyed item alike.
    if (it->second < 0 || it->second >= static_cast<int>(listItemPool.size())) return nullptr;
    return listItemPool[it->second].get();
}

UIWrapItem* UIWrapList::itemAt(int realIndex) const {
    engine::SceneObject* item = GetItemByIndex(realIndex);
    return item ? item->getComponent<UIWrapItem>() : nullptr;
}

// The result tells whether the row has an item at present, not whether a script was called.
bool UIWrapList::DrawItemByRealIndex(int realIndex) {
    engine::SceneObject* item = GetItemByIndex(realIndex);
    if (!item) return false;
    if (onUpdateWrapItem) onUpdateWrapItem(item, realIndex);
    return true;
}

void UIWrapList::DrawAllItems() {
    // Copied: the scripts may redraw or refresh from inside the callback.
    const std::map<int, int> rows = realTracker;
    // Each row is looked up again in the live map, so a row that a callback removed is skipped.
    for (const auto& [realIndex, poolIndex] : rows) DrawItemByRealIndex(realIndex);
}

void UIWrapList::ResetScrollToIndex() {
    // With no scroll target set there is nothing to undo, and the scroll view's current drag
    // effect stays untouched.
    if (_scrollToIndexNow == -1 && _scrollToIndex == -1) return;
    _scrollToIndexNow = -1;
    _scrollToIndex = -1;
    if (gui::ScrollView* sv = uiScrollView.get()) sv->dragEffect = _curDragEffect;
}

// Moves along the list's own axis and just when the scroll view says its content should move that
// way, so a short list stays where it is.
void UIWrapList::SetSVDragAmount(int x, int y) {
    gui::ScrollView* sv = uiScrollView.get();
    if (!sv) return;
    if (_Movement == 1 && sv->shouldMoveVertically())
        sv->setDragAmount(0, static_cast<float>(y), false);
    else if (_Movement == 0 && sv->shouldMoveHorizontally())
        sv->setDragAmount(static_cast<float>(x), 0, false);
}

void UIWrapList::UpdatePanelCorner() {
    const gui::Panel* panel = uiPanel.get();
    if (!panel) return;
    const auto c = panel->worldCorners();
    panelCornerLeftBottom = c[0];
    panelCornerLeftTop = c[1];
    panelCornerRightTop = c[2];
    panelCornerRightBottom = c[3];
}

bool UIWrapList::IsScrolling() const {
    // A scroll to an index counts as scrolling even without momentum. The items rely on this
    // answer: their update checks visibility only while it is true.
    if (_scrollToIndexNow != -1) return true;
    const gui::ScrollView* sv = uiScrollView.get();
    if (!sv) return false;
    if (_Movement == 1) return sv->currentMomentum.y != 0;
    if (_Movement == 0) return sv->currentMomentum.x != 0;
    return false;
}

// ---- index arithmetic ----

int UIWrapList::GetPerPageRowCnt() const {
    if (_Movement != 0 && _Movement != 1) return 0;
    const float cell = cellLength();
    if (cell <= 0) return 0;
    int rows = wholeRowsPerView();
    const float rest = std::fmod(viewLength(), cell);
    // Rounds to the nearer row count. With cells of 120, a view of 500 leaves 20 and stays at 4
    // rows; a view of 550 leaves 70, at least half a cell, and gives 5.
    if (static_cast<int>(rest) >= cell / 2) ++rows;
    return rows;
}

int UIWrapList::GetLineByIndex(int realIndex) const {
    if (realIndex < 0 || maxPerLine <= 0) return -1;
    const int n = realIndex + 1;
    // Rounds up to a line number that starts at 1. With 4 per line, index 3 gives 4 / 4 = 1, and
    // index 4 gives 5 / 4 = 1 plus 1 for the remainder, so 2.
    return n / maxPerLine + (n % maxPerLine > 0 ? 1 : 0);
}

bool UIWrapList::IsInSameLine(int index1, int index2) const {
    // Two negative indices compare as equal, since both have line -1.
    return GetLineByIndex(index1) == GetLineByIndex(index2);
}

int UIWrapList::ConvertIndexToFirstCol(int index, int lineCnt) const {
    if (maxPerLine <= 0) return -1;
    const int j = index + lineCnt * maxPerLine;
    // Subtracting the remainder goes back to the line's first column. With 4 per line, index 6
    // moved by 1 line is 10, and 10 - 2 = 8.
    return j - j % maxPerLine;
}

int UIWrapList::ConvertIndexToLastCol(int index, int lineCnt) const {
    if (maxPerLine <= 0) return -1;
    const int j = index + lineCnt * maxPerLine;
    // For the same index 6 and 1 line, the last column is 8 + 3 = 11. The result is not limited to
    // the number of rows.
    return j - j % maxPerLine + maxPerLine - 1;
}

// The name carries the row, not the pool slot, so GetIndexByItemName can read it back. Both have
// to keep the same format.
std::string UIWrapList::FormatItemName(int /*poolIndex*/, int realIndex) const {
    return itemNameTitle + "{" + std::to_string(realIndex) + "}";
}

// Reads the number before the closing brace, after removing the title and the opening brace. A
// malformed name is logged and gives -1, which is also the value read from an item that has no row
// yet.
int UIWrapList::GetIndexByItemName(const std::string& strName) const {
    const auto close = strName.find('}');
    if (close == std::string::npos) {
        logError("wrong format of item name | " + strName);
        return -1;
    }
    std::string head = strName.substr(0, close);
    const std::string prefix = itemNameTitle + "{";
    const auto at = head.find(prefix);
    if (at != std::string::npos) head.erase(at, prefix.size());
    int value = 0;
    const auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), value);
    // Requires the whole text to be a number; text such as 12a is refused even though its start
    // can be read.
    if (ec != std::errc() || end != head.data() + head.size()) {
        logError("wrong format of item name | " + strName);
        return -1;
    }
    return value;
}

int UIWrapList::FindMinVisibleRealIndex() const {
    const int p = maxPerLine > 0 ? maxPerLine : 1;
    // The map is sorted by row, so the first match is the smallest. Testing the first column alone
    // makes the result the start of a line, and 0 serves as the fallback when none is visible.
    for (const auto& [key, poolIndex] : realTracker) {
        if (key % p != 0) continue;
        const UIWrapItem* w = itemAt(key);
        if (w && w->VerifyVisibleInPanel(true)) return key;
    }
    return 0;
}

int UIWrapList::FindMaxVisibleRealIndex() const {
    const int p = maxPerLine > 0 ? maxPerLine : 1;
    // Walks from the highest row down. The result is the first row of the last visible line, not
    // the last visible row.
    for (auto it = realTracker.rbegin(); it != realTracker.rend(); ++it) {
        if (it->first % p != 0) continue;
        const UIWrapItem* w = itemAt(it->first);
        if (w && w->VerifyVisibleInPanel(true)) return it->first;
    }
    return 0;
}

// The check against two pages counts rows (N / rows): that is what keeps a four-per-line grid
// of 22 rows in a three-line view on a last page starting at 8.
int UIWrapList::FindRealIndexOnLastPage() {
    if (uiTable && !uiGrid) return FindRealIndexOnLastPage_UITable();
    const int p = maxPerLine > 0 ? maxPerLine : 1;
    const int rows = wholeRowsPerView();
    if (rows <= 0) return 0;
    const int n = totalRealCnt;
    const int lines = n / p;
    // For 22 rows, 4 per line and a view of 3 lines, this is (5 - 3) * 4 = 8, where 5 counts the
    // full lines.
    int r = (lines - rows) * p;
    // Full last lines need one line more before the page, as the division then counts the last
    // line too. With 20 rows, 8 - 1 = 7 is rounded down to 4. Both examples leave four lines from
    // the start to the end of the list.
    if (n % p == 0) r -= 1;
    if (r < 0) r = 0;
    if (n / rows < 2) return 0;
    return r - r % p;
}

int UIWrapList::FindRealIndexOnLastPage_UITable() {
    if (totalRealCnt <= 0) return 0;
    const float view = viewLength();
    float sum = 0;
    // Adds up row lengths from the end until they fill the view. Ten rows of 120 in a view of 300
    // reach 360 at the third row from the end, index 7. Rows too short to fill the view leave the
    // start at 0.
    for (int j = totalRealCnt - 1; j >= 0; --j) {
        sum += GetItemRange_UITable(j);
        if (sum >= view) return j;
    }
    return 0;
}

float UIWrapList::measure(UIWrapItem& item) const {
    // Inactive widgets are left out, so the item has to be active when it is measured.
    const gui::Bounds b = item.GetMaxBoundCombined(false);
    const engine::Vector3 size = b.size();
    if (_Movement == 1) return size.y;
    if (_Movement == 0) return size.x;
    return 0;
}

// The length of a row along the scroll axis. A row with an item is measured directly; for another
// one the model is filled by the script and measured in its place, so onUpdateWrapItem can receive
// the model and a row that is not on display.
float UIWrapList::GetItemRange_UITable(int realIndex) {
    if (UIWrapItem* w = itemAt(realIndex)) return measure(*w);
    engine::SceneObject* model = itemModel.get();
    if (!model) return 0;
    // Has to be active before it is filled and measured, because measure ignores inactive widgets.
    // It is hidden again afterwards.
    model->setActive(true);
    if (onUpdateWrapItem) onUpdateWrapItem(model, realIndex);
    UIWrapItem* w = model->getComponent<UIWrapItem>();
    if (!w) {
        // Added once; later calls find the component on the model.
        w = &model->addComponent<UIWrapItem>();
        w->uiWrapList = *this;
        w->uiPanel = uiPanel;
    }
    const float range = measure(*w);
    model->setActive(false);
    return range;
}

engine::SceneObject* UIWrapList::GetItemByMaxHeightInLine(int indexBegin) {
    float best = 0;
    int bestRow = -1;
    for (int row = indexBegin; row < indexBegin + maxPerLine; ++row) {
        const float range = GetItemRange_UITable(row);
        // Strictly greater, so the first of equally long rows wins, and a line whose rows all
        // measure 0 gives no item.
        if (range > best) {
            best = range;
            bestRow = row;
        }
    }
    // An untracked tallest row has no item: the result is none then.
    return bestRow < 0 ? nullptr : GetItemByIndex(bestRow);
}

// ---- refreshing ----

void UIWrapList::RefreshWrapList(int totalCount, int startIndex) {
    // A refresh spans several frames and shares the tracker and the pool with the next one, so a
    // call in between is logged and dropped.
    if (refreshStatus == RefreshStatus::Initilizing ||
        refreshStatus == RefreshStatus::RefreshFinish) {
        logInfo(std::string("RefreshStatus = ") + statusName(refreshStatus));
        return;
    }
    if (_scrollToIndexNow == -1) ResetScrollToIndex();
    refreshStatus = RefreshStatus::Initilizing;
    // Read before Initialize, which clears the tracker that the search walks.
    if (refreshType == RefreshType::Current) startIndex = FindMinVisibleRealIndex();
    Initialize(totalCount);
    if (refreshType == RefreshType::Top) startIndex = 0;
    // Determined after Initialize, because it needs the new row count as well as the axis, the
    // line length and the cell size.
    if (refreshType == RefreshType::Bottom) startIndex = FindRealIndexOnLastPage();
    fill(totalCount, startIndex);
}

void UIWrapList::RefreshWrapListToTop() {
    // The type is stored before the call, even when that call is turned away, and stays in force
    // for later calls of RefreshWrapList. The start index passed here is replaced with 0.
    refreshType = RefreshType::Top;
    RefreshWrapList(totalRealCnt, 0);
}

void UIWrapList::RefreshWrapListToBottom() {
    // The start passed below is a placeholder, as this type computes the start of the last page.
    refreshType = RefreshType::Bottom;
    RefreshWrapList(totalRealCnt, 0);
}

void UIWrapList::RefreshWrapListToCurrent() {
    refreshType = RefreshType::Current;
    RefreshWrapList(totalRealCnt, 0);
}

void UIWrapList::RefreshWrapListToIndex() {
    refreshType = RefreshType::Custom;
    // The start is passed by value, so it survives Initialize, which sets the field back to 0.
    RefreshWrapList(totalRealCnt, startRealIndex);
}

void UIWrapList::Test() {
    // Steps the row count from 1 to 6 and then starts over at 1.
    totalRealCnt = totalRealCnt < 6 ? totalRealCnt + 1 : 1;
    Initialize(totalRealCnt);
    refreshType = RefreshType::Bottom;
    RefreshWrapList(totalRealCnt, 0);
}

void UIWrapList::fill(int totalCount, int startIndex) {
    startRealIndex = startIndex;
    totalRealCnt = totalCount;
    // Hides the whole pool first, so items that get no row in this refresh do not keep showing old
    // data.
    for (auto& ref : listItemPool)
        if (engine::SceneObject* item = ref.get()) item->setActive(false);
    realTracker.clear();
    // With no rows or no items there is nothing to wait for: the finish callback comes within this
    // call, and the status is set before it, so the callback may start a new refresh.
    if (totalRealCnt <= 0 || listItemPool.empty()) {
        refreshStatus = RefreshStatus::None;
        if (onRefreshItemFinish) onRefreshItemFinish();
        return;
    }
    const int pool = static_cast<int>(listItemPool.size());
    // The share of the pool that is drawn at once: 10 items with a factor of 2 give 5 rows now,
    // and lastStep draws the rest.
    const int perPage = itemPoolTimes > 0 ? pool / itemPoolTimes : pool;
    // When one page can hold the whole list, a later start would leave out rows for no gain. Start
    // 3 with 4 rows and a page of 5 becomes 0.
    if (startRealIndex > 0 && perPage >= totalRealCnt) {
        startRealIndex = 0;
        logInfo("wrong startRealIndex,correct to zero");
    }
    const int pageEnd = std::min(startRealIndex + perPage, totalRealCnt);
    firstDrawCnt = pageEnd;
    const int used = DrawItemPool(startRealIndex, pageEnd, 0);
    if (isActiveAndEnabled() || sceneObject().activeInHierarchy()) startRoutine(lastStep(used));
}

engine::SceneObject* UIWrapList::GetItemFromPool(int poolIndex) const {
    if (poolIndex < 0 || poolIndex >= static_cast<int>(listItemPool.size())) return nullptr;
    engine::SceneObject* item = listItemPool[poolIndex].get();
    // Activates the item as a side effect, so asking for one here also shows it.
    if (item) item->setActive(true);
    return item;
}

// Sets the row, the name and the tracker before the script call, so a callback that looks up the
// row finds this item.
void UIWrapList::UpdatePoolItem(engine::SceneObject* item, int poolIndex, int realIndex) {
    if (UIWrapItem* w = item->getComponent<UIWrapItem>())
        w->SetItemRealIndex(realIndex, GetLineByIndex(realIndex));
    item->setName(FormatItemName(poolIndex, realIndex));
    item->setActive(true);
    // A row that is already tracked keeps its earlier pool index; the duplicate is logged and the
    // map is not changed.
    if (realTracker.count(realIndex))
        logError("existed realIndex=" + std::to_string(realIndex));
    else
        realTracker[realIndex] = poolIndex;
    if (onUpdateWrapItem) onUpdateWrapItem(item, realIndex);
}

// Fills consecutive pool slots and returns the next free one, which the following call continues
// from. It stops when the pool ends, so the end may lie far beyond what the pool can show.
int UIWrapList::DrawItemPool(int start, int end, int used) {
    for (int row = start; row < end; ++row) {
        engine::SceneObject* item = GetItemFromPool(used);
        if (!item) break;
        UpdatePoolItem(item, used, row);
        ++used;
    }
    return used;
}

engine::Routine UIWrapList::lastStep(int used) {
    // Leaves a frame between the first page and the remaining items, which spreads the script
    // calls over two frames.
    co_await engine::nextFrame();
    used = DrawItemPool(firstDrawCnt, totalRealCnt, used);
    ResetPosition();
    // Follows the layout for two reasons: it measures from the first item's final position, and a
    // layout run afterwards could move the rows it places by hand.
    placeRowsBefore(used);
    if (refreshType == RefreshType::Bottom) SetSVDragAmount(1, 1);
    // Reports the edges afresh, with the start row standing for what is in view.
    RefreshCheckAtTopBottem(true, startRealIndex, true);
    startRoutine(doneStep());
}

engine::Routine UIWrapList::doneStep() {
    co_await engine::nextFrame();
    // Set before the finish callback, so a refresh requested from inside it is accepted.
    refreshStatus = RefreshStatus::RefreshDone;
    CheckCenterScale(true);
    if (onRefreshItemFinish) onRefreshItemFinish();
}

// The pool items left over take the rows before the first item, from the end of the pool
// backwards, each placed one line before the previous one.
void UIWrapList::placeRowsBefore(int used) {
    if (listItemPool.empty()) return;
    engine::SceneObject* first = listItemPool[0].get();
    const UIWrapItem* firstItem = first ? first->getComponent<UIWrapItem>() : nullptr;
    if (!firstItem) return;
    const engine::Vector3 delta = first->transform().localPosition();
    const int toIndex = firstItem->itemRealIndex;
    const int pool = static_cast<int>(listItemPool.size());
    const int p = maxPerLine > 0 ? maxPerLine : 1;
    // Items that got no row. With 20 items and 14 used, 6 are left for the rows before the start.
    const int free = pool - used;
    float acc = 0;
    int upLine = 1;
    // Begins at the last column of the line directly before the first item and moves left,
    // matching rows that count down. With 4 per line and first row 8, row 7 goes to column 3, one
    // cell length before that item.
    int upPos = p - 1;
    for (int i = 0; i < free; ++i) {
        const int row = toIndex - i - 1;
        // There are no rows before 0; the items still left over stay hidden.
        if (row < 0) break;
        const int poolPos = pool - 1 - i;
        engine::SceneObject* item = listItemPool[poolPos].get();
        if (!item) break;
        UpdatePoolItem(item, poolPos, row);
        engine::Transform& t = item->transform();
        if (gui::Table* table = uiTable.get(); table && !uiGrid) {
            const float range = GetItemRange_UITable(row);
            if (_Movement == 1) {
                // Rows of a table differ in length, so the distances are summed. Lengths of 100
                // and then 80 with a padding of 10 put the items 110 and 200 above the first one.
                acc += range + table->padding.y;
                t.setLocalPosition({delta.x, delta.y + acc, 0});
            } else {
                acc += range + table->padding.x;
                t.setLocalPosition({delta.x - acc, delta.y, 0});
            }
        } else {
            if (_Movement == 1)
                t.setLocalPosition({cellWidth * upPos, delta.y + cellHeight * upLine, 0});
            else
                t.setLocalPosition({delta.x - cellWidth * upLine, -cellHeight * upPos, 0});
            // Column 0 is done, so the next row belongs to the last column one line further back.
            if (upPos == 0) {
                ++upLine;
                upPos = p - 1;
            } else {
                --upPos;
            }
        }
    }
    // Items now lie before the former start of the content, so the cached bounds are out of date.
    if (gui::ScrollView* sv = uiScrollView.get()) sv->invalidateBounds();
}

// ---- visibility, recycling and edges ----

engine::Routine UIWrapList::OnItem_Visible(int /*itemIndex*/, int itemRealIndex) {
    if (isUpdatingVisible) co_await engine::nextFrame();
    ItemBecameVisible(itemRealIndex);
}

engine::Routine UIWrapList::OnItem_Invisible(int itemIndex, int itemRealIndex) {
    if (isUpdatingList) co_await engine::nextFrame();
    ItemBecameInvisible(itemIndex, itemRealIndex);
}

void UIWrapList::ItemBecameVisible(int itemRealIndex) {
    // The flag stands during the edge callbacks. An item that changes meanwhile sees it and takes
    // the coroutine, which waits a frame, instead of running nested.
    isUpdatingVisible = true;
    RefreshCheckAtTopBottem(false, itemRealIndex, true);
    isUpdatingVisible = false;
}

void UIWrapList::ItemBecameInvisible(int itemIndex, int itemRealIndex) {
    isUpdatingList = true;
    // The edges are checked with the row that left, before recycling hands its item to another
    // row.
    RefreshCheckAtTopBottem(false, itemRealIndex, false);
    if (uiGrid)
        OnItem_Invisible_GRID(itemIndex, itemRealIndex);
    else if (uiTable)
        OnItem_Invisible_TABLE(itemIndex, itemRealIndex);
    isUpdatingList = false;
}

void UIWrapList::OnItem_Invisible_TABLE(int itemIndex, int itemRealIndex) {
    OnItem_Invisible_GRID(itemIndex, itemRealIndex);
}

void UIWrapList::OnItem_Invisible_GRID(int /*itemIndex*/, int itemRealIndex) {
    const int pool = itemPoolSize;
    const int n = totalRealCnt;
    const int p = maxPerLine > 0 ? maxPerLine : 1;
    // With an item for each row, nothing has to be recycled.
    if (pool >= n) return;
    const int half = pool / 2;
    const int i = itemRealIndex;
    auto hiddenItem = [&](int j) -> engine::SceneObject* {
        UIWrapItem* w = itemAt(j);
        return w && !w->VerifyVisibleInPanel(false) ? &w->sceneObject() : nullptr;
    };
    // Only tracked rows can move: walking those (taken first, as the moves change the map)
    // does what walking every row from 0 or from N - 1 would, in time of the pool, not the list.
    if (const UIWrapItem* next = itemAt(i + 1); next && next->VerifyVisibleInPanel(false)) {
        // Half a pool stays behind as a margin. With a pool of 20, 1 per line and row 10 leaving,
        // k is 10 - 10 + 1 = 1, so the hidden rows 0 and 1 become 20 and 21.
        const int k = i - half + p;
        if (k >= 0 && realTracker.count(k)) {
            rowsScratch_.clear();
            for (auto it = realTracker.begin(); it != realTracker.end() && it->first <= k; ++it)
                rowsScratch_.push_back(it->first);
            for (int j : rowsScratch_)
                if (engine::SceneObject* item = hiddenItem(j); item && j + pool < n)
                    SwapPoolItem(item, j + pool, j);
        }
    }
    if (const UIWrapItem* prev = itemAt(i - 1); prev && prev->VerifyVisibleInPanel(false)) {
        // The mirror case, with the content moving towards lower rows. With the same pool and row
        // 30 leaving, k is 30 + 10 - 1 = 39, so a hidden row 39 becomes 19.
        const int k = i + half - p;
        if (realTracker.count(k) && k < n) {
            rowsScratch_.clear();
            // Walks downwards so that the row nearest to the remaining items moves first; the
            // table layout places each row against its neighbour.
            for (auto it = realTracker.rbegin(); it != realTracker.rend() && it->first >= k; ++it)
                rowsScratch_.push_back(it->first);
            for (int j : rowsScratch_)
                if (engine::SceneObject* item = hiddenItem(j); item && j >= pool)
                    SwapPoolItem(item, j - pool, j);
        }
    }
}

void UIWrapList::SwapPoolItem(engine::SceneObject* item, int newRealIndex, int oldRealIndex) {
    SwapPoolData(item, newRealIndex, oldRealIndex);
    // The position waits for a later frame, after the script has filled the new row. The frame
    // number lets lateUpdate tell when that is, and the reference covers an item destroyed in the
    // meantime.
    pendingMoves_.push_back({engine::Ref<engine::SceneObject>(*item), newRealIndex, oldRealIndex,
                             engine().clock().frameCount()});
}

engine::Routine UIWrapList::CoSwapPoolPosition(engine::Ref<engine::SceneObject> item,
                                               int newRealIndex, int oldRealIndex) {
    co_await engine::nextFrame();
    if (engine::SceneObject* o = item.get()) SwapPoolPosition(o, newRealIndex, oldRealIndex);
}

// The moves asked for in an earlier frame, in the order they were asked for.
void UIWrapList::lateUpdate() {
    if (pendingMoves_.empty()) return;
    const std::int64_t now = engine().clock().frameCount();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pendingMoves_.size(); ++i) {
        // Copied out, because the slots are rewritten as the loop goes and the vector may grow if
        // a callback during a move queues another one.
        PendingMove m = pendingMoves_[i];
        if (m.frame >= now) {
            // Moves of the current frame are shifted to the front in their order, and the resize
            // below cuts off what was done.
            pendingMoves_[kept++] = m;
            continue;
        }
        if (engine::SceneObject* o = m.item.get())
            SwapPoolPosition(o, m.newRealIndex, m.oldRealIndex);
    }
    pendingMoves_.resize(kept);
}

void UIWrapList::onDisable() {
    pendingMoves_.clear();  // as a step on the list would stop
}

void UIWrapList::SwapPoolData(engine::SceneObject* item, int newRealIndex, int oldRealIndex) {
    item->setActive(true);
    if (UIWrapItem* w = item->getComponent<UIWrapItem>())
        w->SetItemRealIndex(newRealIndex, GetLineByIndex(newRealIndex));
    item->setName(FormatItemName(-1, newRealIndex));
    auto old = realTracker.find(oldRealIndex);
    if (old != realTracker.end()) {
        const int poolIndex = old->second;
        auto at = realTracker.find(newRealIndex);
        if (at != realTracker.end()) {
            // The new row was tracked already; its entry now points to this item, and no map node
            // is needed.
            at->second = poolIndex;
        } else if (spareNode_) {
            // Reuses the node taken out by an earlier swap with a new key, so steady scrolling
            // does not allocate a map entry for each recycled row.
            spareNode_.key() = newRealIndex;
            spareNode_.mapped() = poolIndex;
            realTracker.insert(std::move(spareNode_));
        } else {
            realTracker[newRealIndex] = poolIndex;
        }
    }
    if (onUpdateWrapItem) onUpdateWrapItem(item, newRealIndex);
    // Comes after the callback, so during it both the old and the new row lead to this item. The
    // node is kept for the next swap.
    if (auto node = realTracker.extract(oldRealIndex)) spareNode_ = std::move(node);
}

void UIWrapList::SwapPoolPosition(engine::SceneObject* item, int newRealIndex, int oldRealIndex) {
    if (uiTable && !uiGrid) {
        swapTablePosition(item, newRealIndex, oldRealIndex);
    } else {
        const int p = maxPerLine > 0 ? maxPerLine : 1;
        // The distance is the whole pool in lines, because the row changed by one pool length. The
        // division is exact for a pool from sizePool, which is a multiple of the line length.
        const float lines = static_cast<float>(itemPoolSize / p);
        engine::Transform& t = item->transform();
        engine::Vector3 d;
        if (_Movement == 1)
            d = {0, (newRealIndex < oldRealIndex ? 1.0f : -1.0f) * lines * cellHeight, 0};
        else
            d = {(newRealIndex < oldRealIndex ? -1.0f : 1.0f) * lines * cellWidth, 0, 0};
        // The step is relative to the current position, so it must be applied once per swap. With
        // 20 lines of 100, an item going from row 0 to row 20 moves down by 2000.
        t.setLocalPosition(t.localPosition() + d);
    }
    if (gui::ScrollView* sv = uiScrollView.get()) sv->invalidateBounds();
}

void UIWrapList::swapTablePosition(engine::SceneObject* item, int newRealIndex, int oldRealIndex) {
    if (_Movement != 1) {
        logError("UITable Unsupport Horizontal!");
        return;
    }
    const int p = maxPerLine > 0 ? maxPerLine : 1;
    const float own = GetItemRange_UITable(newRealIndex);
    const float pad = uiTable ? uiTable->padding.y : 0;
    const int lineStart = newRealIndex - newRealIndex % p;
    // The neighbouring line on the side where rows are already placed: the next one when moving to
    // a lower row, the previous one otherwise. The queue keeps the order of the swaps, so row 20
    // is placed against 19 and then row 21 against 20.
    const int key = newRealIndex < oldRealIndex ? lineStart + p : lineStart - p;
    if (!realTracker.count(key)) {
        logInfo("not have" + std::to_string(key));
        return;
    }
    engine::SceneObject* tallest = GetItemByMaxHeightInLine(key);
    if (!tallest) {
        logError("no item for the tallest row of the line at " + std::to_string(key));
        return;
    }
    engine::Transform& t = item->transform();
    const engine::Vector3 at = t.localPosition();
    const float ty = tallest->transform().localPosition().y;
    if (newRealIndex < oldRealIndex) {
        // Sits its own length plus the padding above the neighbour: with the neighbour at 500, a
        // padding of 10 and a length of 80, it goes to 590.
        t.setLocalPosition({at.x, ty + pad + own, at.z});
        // Rows moving up arrive from the highest index down, so the first column comes last and
        // the line is complete when it is aligned here.
        if (newRealIndex % p != 0) return;
        engine::SceneObject* lineTallest = GetItemByMaxHeightInLine(newRealIndex);
        const UIWrapItem* lt = lineTallest ? lineTallest->getComponent<UIWrapItem>() : nullptr;
        const float u = lt ? GetItemRange_UITable(lt->itemRealIndex) : 0;
        for (int j = newRealIndex; j < newRealIndex + p; ++j) {
            engine::SceneObject* o = GetItemByIndex(j);
            if (!o) {
                logError("missing item in line | " + std::to_string(j));
                continue;
            }
            engine::Transform& ot = o->transform();
            // Shifts a shorter row up by its difference to the tallest, so the positions in the
            // line match again. The tallest row itself moves by 0.
            ot.setLocalPosition(ot.localPosition() +
                                engine::Vector3{0, u - GetItemRange_UITable(j), 0});
        }
    } else {
        const UIWrapItem* tw = tallest->getComponent<UIWrapItem>();
        const float tr = tw ? GetItemRange_UITable(tw->itemRealIndex) : 0;
        // Starts below the neighbour's full length and the padding: a neighbour at -1900 with
        // length 100 and a padding of 10 gives -2010.
        t.setLocalPosition({at.x, ty - tr - pad, at.z});
    }
}

// The state is -1 for unknown, 0 for away from the top and 1 for at the top. Row 0 decides it;
// another row merely turns unknown into 0. The previous value is returned so the caller can spot a
// change.
int UIWrapList::DoScrollAtTop(int itemRealIndex, bool bVisible) {
    const int old = isAtTop;
    if (itemRealIndex > 0) {
        if (isAtTop == -1) isAtTop = 0;
    } else {
        isAtTop = bVisible ? 1 : 0;
    }
    return old;
}

// Works like DoScrollAtTop, with the last row deciding.
int UIWrapList::DoScrollAtBottom(int itemRealIndex, bool bVisible) {
    const int old = isAtBottom;
    if (itemRealIndex != totalRealCnt - 1) {
        if (isAtBottom == -1) isAtBottom = 0;
    } else {
        isAtBottom = bVisible ? 1 : 0;
    }
    return old;
}

void UIWrapList::RefreshCheckAtTopBottem(bool bRefresh, int realIndex, bool bVisible) {
    int bottomIndex = realIndex;
    if (bRefresh) {
        // Forgetting both states makes the comparisons below see a change, so each callback that
        // is set reports once after a refresh.
        isAtTop = -1;
        isAtBottom = -1;
        if (totalRealCnt <= 0)
            bottomIndex = -1;
        else if (FindRealIndexOnLastPage() <= realIndex)
            bottomIndex = totalRealCnt - 1;
    }
    const int oldTop = DoScrollAtTop(realIndex, bVisible);
    const int oldBottom = DoScrollAtBottom(bottomIndex, bVisible);
    if (isAtTop != oldTop && onScrollAtTop) onScrollAtTop(isAtTop == 1);
    if (isAtBottom != oldBottom && onScrollAtBottom) onScrollAtBottom(isAtBottom == 1);
    // At either end the scroll view is told to keep its content within the panel.
    if (isAtTop == 1 || isAtBottom == 1)
        if (gui::ScrollView* sv = uiScrollView.get()) sv->restrictWithinPanel = true;
}

// ---- scroll view hooks ----

void UIWrapList::start() {
    gui::ScrollView* sv = uiScrollView.get();
    // The flag keeps the handlers from being added to the scroll view twice.
    if (!sv || hooked_) return;
    hooked_ = true;
    // Remembered so that ResetScrollToIndex can put it back when a scroll to an index ends.
    _curDragEffect = sv->dragEffect;
    // The handlers stay on the scroll view and can outlive this list, so they hold a reference
    // that they test and not a plain pointer.
    engine::Ref<UIWrapList> self(*this);
    // Adds to the handlers already there. The row noted when the drag starts is what
    // onDragFinished passes on at the end.
    sv->onDragStarted = sv->onDragStarted + script::Delegate<void()>([self] {
                            if (UIWrapList* l = self.get())
                                l->dragBeginMinVisibleIndex = l->FindMinVisibleRealIndex();
                        });
    sv->onDragFinished = sv->onDragFinished + script::Delegate<void()>([self] {
                             if (UIWrapList* l = self.get())
                                 if (l->onDragFinished)
                                     l->onDragFinished(l->dragBeginMinVisibleIndex);
                         });
}

void UIWrapList::onDestroy() {
    // The items are children of the container object and not necessarily of this one, so they are
    // destroyed explicitly.
    for (auto& ref : listItemPool)
        if (engine::SceneObject* item = ref.get()) engine().destroy(*item);
    listItemPool.clear();
}

}  // namespace ui
