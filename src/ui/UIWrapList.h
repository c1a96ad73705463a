// A long list of data rows shown through a small pool of items cloned from one template: items
// that scroll out on one side take the rows coming in on the other, moved by one pool length.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollView.h"
#include "platform/gui/Table.h"
#include "platform/script/Delegate.h"

namespace ui {

// A forward declaration is enough because the class below names this type only through pointers
// and references. Any source that reads an item's members has to include the full definition
// itself.
class UIWrapItem;

// A row number and a pool position are different things here, though both are plain int: rows
// count from 0 over the whole data, while a pool position picks one of the few cloned items.
// Parameters called realIndex carry the first, poolIndex the second, and the compiler will not
// catch a mix-up.
class UIWrapList : public engine::Component {
public:
    enum class RefreshType : std::int32_t {
        None = 0,
        Top = 1,
        Bottom = 2,
        Current = 3,
        Custom = 4
    };
    // Unlike RefreshType, the zero value here is Initilizing and None is 3. Clearing a status to
    // zero, or casting 0 to it, therefore does not mean idle.
    enum class RefreshStatus : std::int32_t {
        Initilizing = 0,
        RefreshFinish = 1,
        RefreshDone = 2,
        None = 3
    };
    // The numbers do not line up with RefreshType: Top is 0 here but 1 there, while Bottom is 2 in
    // both. Convert between the two by name, not by casting.
    enum class ScrollTo : std::int32_t {
        Top = 0,
        Center = 1,
        Bottom = 2,
        Page = 3,
        Panel = 4,
        Line = 5,
        Custom = 6,
        CenterChild = 7
    };

    using OnAddWrapItem = script::Delegate<void(engine::SceneObject*, int)>;
    using OnUpdateWrapItem = script::Delegate<void(engine::SceneObject*, int)>;
    using OnRefreshItemFinish = script::Delegate<void()>;
    using OnScrollAtTop = script::Delegate<void(bool)>;
    using OnScrollAtBottom = script::Delegate<void(bool)>;
    using OnCenterScaleUpdate = script::Delegate<void(engine::SceneObject*, float, int)>;
    using OnCenterScaleChange = script::Delegate<void(engine::SceneObject*, int)>;
    using OnDragFinished = script::Delegate<void(int)>;

    OnAddWrapItem onAddWrapItem;
    OnUpdateWrapItem onUpdateWrapItem;
    OnRefreshItemFinish onRefreshItemFinish;
    OnScrollAtTop onScrollAtTop;
    OnScrollAtBottom onScrollAtBottom;
    OnCenterScaleUpdate onCenterScaleUpdate;
    OnCenterScaleChange onCenterScaleChange;
    OnDragFinished onDragFinished;
    engine::Ref<gui::Grid> uiGrid;
    engine::Ref<gui::Table> uiTable;
    engine::Ref<gui::ScrollView> uiScrollView;
    engine::Ref<gui::Panel> uiPanel;
    engine::Ref<engine::SceneObject> itemModel;
    engine::Vector3 _itemModelOriginPosition;
    std::string itemNameTitle = "k";
    int firstCreateCnt = 0;
    int firstDrawCnt = 0;
    // Recycling shifts a row by this length, so an item's row keeps the same remainder. With 12
    // items, the one showing row 3 takes row 15 on the way forward and row 3 again on the way
    // back; both leave 3 when divided by 12.
    int itemPoolSize = 0;
    int itemPoolTimes = 3;
    int startRealIndex = 0;
    int totalRealCnt = 0;
    // Starts at 0, which makes GetPerPageItemCnt return 0 whatever the row count, so it needs a
    // real value before page sizes mean anything.
    int maxPerLine = 0;
    float cellWidth = 100.0f;
    float cellHeight = 100.0f;
    float itemSwapWait = 0.30333334f;
    // Ordered by key with each key held once, so the smallest and largest keys sit at the two
    // ends. A plain insert on an existing key leaves the old value in place.
    std::map<int, int> realTracker;
    std::vector<engine::Ref<engine::SceneObject>> listItemPool;
    int _Movement = 0;
    engine::Ref<engine::SceneObject> _objList;
    int _RefreshCount = -1;
    bool isResetItemPool = false;
    RefreshType refreshType = RefreshType::None;
    RefreshStatus refreshStatus = RefreshStatus::None;
    engine::Vector3 panelCornerLeftBottom;
    engine::Vector3 panelCornerLeftTop;
    engine::Vector3 panelCornerRightTop;
    engine::Vector3 panelCornerRightBottom;
    bool _isSetScrollOrigin = false;
    engine::Vector3 _scrollOriginPosition;
    engine::Vector2 _scrollOriginClipOffset;
    // Row numbers start at 0, so -1 can stand for no target without being confused with a scroll
    // to the first row.
    int _scrollToIndex = -1;
    int _scrollToIndexNow = -1;
    engine::Ref<engine::SceneObject> _scrollCacheTrans;
    engine::Vector2 _scrollToOffset;
    engine::Vector3 _scrollToPos;
    float scrollSpeed = 0.03f;
    // Works as a pair with scrollToData, in the same form as the two arguments of TryScrollTo. The
    // number means little without the kind, so change both together.
    ScrollTo scrollTo = ScrollTo::Bottom;
    int scrollToData = 0;
    int scrollToFinalIndex = 0;
    // An int rather than a bool so that it can start at -1, which equals neither false (0) nor
    // true (1). A comparison with either state therefore differs the first time.
    int isAtTop = -1;
    int isAtBottom = -1;
    int isCenterScaleMode = -1;
    float centerScaleFactor = 0.0f;
    int nowCenterScaleItemIndex = -1;
    int toCenterScaleItemIndex = -1;
    int stopMoveCenterScaleFrameCnt = 0;
    int dragBeginMinVisibleIndex = -1;
    gui::DragEffect _curDragEffect = gui::DragEffect::MomentumAndSpring;
    bool isTestMode = false;
    bool isUpdatingVisible = false;
    bool isUpdatingList = false;

    // Pool and basic operations.
    void Initialize(int dataCnt);
    engine::SceneObject* GetItemByIndex(int realIndex) const;
    bool DrawItemByRealIndex(int realIndex);
    void DrawAllItems();
    void ResetScrollToIndex();
    // Both amounts are whole numbers: a fraction such as 0.5 passed here is cut to 0 before the
    // call begins.
    void SetSVDragAmount(int x, int y);
    void UpdatePanelCorner();
    bool IsScrolling() const;
    engine::SceneObject* AddPoolItem(engine::SceneObject* parent, int poolIndex, int realIndex);

    // Index arithmetic and geometry.
    int GetPerPageRowCnt() const;
    // Full lines times items per line: 3 per line and 4 rows give 12. It counts places on a page,
    // not data rows, so a short list can have fewer rows than this.
    int GetPerPageItemCnt() const { return maxPerLine * GetPerPageRowCnt(); }
    int GetLineByIndex(int realIndex) const;
    bool IsInSameLine(int index1, int index2) const;
    int ConvertIndexToFirstCol(int index, int lineCnt) const;
    int ConvertIndexToLastCol(int index, int lineCnt) const;
    std::string FormatItemName(int poolIndex, int realIndex) const;
    int GetIndexByItemName(const std::string& strName) const;
    engine::SceneObject* GetItemByMaxHeightInLine(int indexBegin);

    // Refreshing.
    void RefreshWrapList(int totalCount, int startIndex);
    void RefreshWrapListToTop();
    void RefreshWrapListToBottom();
    void RefreshWrapListToCurrent();
    void RefreshWrapListToIndex();
    void Test();

    // Visibility, recycling and edges.
    engine::Routine OnItem_Visible(int itemIndex, int itemRealIndex);
    engine::Routine OnItem_Invisible(int itemIndex, int itemRealIndex);
    void OnItem_Invisible_GRID(int itemIndex, int itemRealIndex);
    void OnItem_Invisible_TABLE(int itemIndex, int itemRealIndex);
    // The item handle is taken by value, so the routine holds its own copy and does not depend on
    // the caller's variable still existing when it resumes.
    engine::Routine CoSwapPoolPosition(engine::Ref<engine::SceneObject> item, int newRealIndex,
                                       int oldRealIndex);
    void RefreshCheckAtTopBottem(bool bRefresh, int realIndex, bool bVisible);
    int DoScrollAtTop(int itemRealIndex, bool bVisible);
    int DoScrollAtBottom(int itemRealIndex, bool bVisible);
    bool IsOnListTop() { return FindMinVisibleRealIndex() == 0; }
    // Compares the first visible row, not the last one, with the row that opens the last page. If
    // that row is 90, the list is at the bottom when row 90 is the first one visible. When it is
    // 0, this and IsOnListTop are true together.
    bool IsOnListBottom() { return FindMinVisibleRealIndex() == FindRealIndexOnLastPage(); }

    // Scrolling to a row and centre focus.
    bool TryScrollTo(ScrollTo toType, int toData);
    void ScrollToTarget();
    int GetCurScrollToIndex(int toRealIndex);
    // Centre scrolling uses the same aim as ordinary scrolling, so a change to GetCurScrollToIndex
    // alters both.
    int GetCurScrollToCenterIndex(int toRealIndex) { return GetCurScrollToIndex(toRealIndex); }
    void CheckCenterScale(bool bForceCheck);
    int GetMinCenterIndex();
    int GetMaxCenterIndex();
    engine::Vector3 GetPanelWorldCenter() const;
    engine::Vector3 GetPanelClipCenter() const;
    engine::SceneObject* FindClosestItem(engine::Vector3 toPosition) const;
    engine::Vector3 WorldToScreenPoint(engine::Vector3 world);
    engine::Vector3 ScreenToWorldPoint(engine::Vector3 screen);

    // The bodies of the two visibility steps, for the item when no step of its kind runs.
    void ItemBecameVisible(int itemRealIndex);
    void ItemBecameInvisible(int itemIndex, int itemRealIndex);

    void start() override;
    void lateUpdate() override;
    void onDisable() override;
    void onEndOfFrame() override;
    void onDestroy() override;

    // Private queries, public for the tests that check the worked examples.
    int FindMinVisibleRealIndex() const;
    int FindMaxVisibleRealIndex() const;
    int FindRealIndexOnLastPage();
    int FindRealIndexOnLastPage_UITable();
    float GetItemRange_UITable(int realIndex);
    int FindRealIndexByPanel_UITable(int n);

protected:
    // Derived lists can replace how an item changes rows. The new row comes before the old one, as
    // in the other swap methods and PendingMove; swapping the two ints still compiles but reverses
    // the move.
    virtual void SwapPoolItem(engine::SceneObject* item, int newRealIndex, int oldRealIndex);

private:
    float viewLength() const;
    float cellLength() const;
    int wholeRowsPerView() const;
    UIWrapItem* itemAt(int realIndex) const;
    void sizePool();
    void buildPool();
    void MoveModelItem();
    void ResetPosition();
    engine::SceneObject* GetItemFromPool(int poolIndex) const;
    void UpdatePoolItem(engine::SceneObject* item, int poolIndex, int realIndex);
    int DrawItemPool(int start, int end, int used);
    void fill(int totalCount, int startIndex);
    engine::Routine lastStep(int used);
    engine::Routine doneStep();
    void placeRowsBefore(int used);
    // Data and position change in separate steps. Until the queued move runs, an item already
    // stands for its new row while still sitting at the old row's place, so code running in
    // between should not infer one from the other.
    void SwapPoolData(engine::SceneObject* item, int newRealIndex, int oldRealIndex);
    void SwapPoolPosition(engine::SceneObject* item, int newRealIndex, int oldRealIndex);
    void swapTablePosition(engine::SceneObject* item, int newRealIndex, int oldRealIndex);
    float measure(UIWrapItem& item) const;
    int smallestTrackedRow() const;
    int largestTrackedRow() const;
    int clampRow(int row) const;
    // The aim is passed by reference, so the caller's variable can be changed by the call; the
    // bool is a separate answer.
    bool aimAt(int& aim);
    void stepScroll();
    engine::Routine scrollToTargetLater();
    engine::Routine dragToEndLater();
    void logError(const std::string& text) const;
    void logInfo(const std::string& text) const;

    // Items given a new row this frame move to its place one frame later. Kept here rather
    // than as one step per item, so that recycling allocates nothing once the list is warm.
    struct PendingMove {
        engine::Ref<engine::SceneObject> item;
        int newRealIndex;
        int oldRealIndex;
        // Ties the entry to a frame so that the wait can be told apart from the move: an item
        // given its row in frame 120 is placed in frame 121, not in the same pass.
        std::int64_t frame;
    };
    // Clearing a vector keeps its capacity, so reusing this one and the scratch list below stops
    // allocating once they have reached their largest size.
    std::vector<PendingMove> pendingMoves_;
    std::vector<int> rowsScratch_;
    // Keys inside a map cannot be edited, but an extracted node's key can. Keeping the node lets
    // an entry be put back under another row without freeing and allocating memory. The handle is
    // empty at first and owns whatever node it holds.
    std::map<int, int>::node_type spareNode_;  // reused by SwapPoolData
    bool hooked_ = false;
};

}  // namespace ui
