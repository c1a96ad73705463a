// The recycling list's script names: every listed member in the listing's order, each with a
// doc line, the nested scroll targets and the eight callback types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/GuiScript.h"
#include "platform/engine/Engine.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Registry.h"
#include "platform/script/State.h"
#include "ui/UiScript.h"

namespace {

// Registers the engine, GUI and UI classes in a script state and compares the resulting catalog
// with fixed lists. The fixture does the registering, the tests look up a class or enumeration by
// its script name, and this helper turns catalog members into a list of names. It checks on the
// way that members have a doc text, without stopping, so one run reports all that lack one.
// Comparisons include the order, so adding, renaming or moving a registered member means changing
// the list here in the same place.
std::vector<std::string> names(const std::vector<script::CatalogMember>& members) {
    std::vector<std::string> out;
    for (const auto& m : members) {
        EXPECT_FALSE(m.doc.empty()) << m.name;
        out.push_back(m.name);
    }
    return out;
}

// Builds a fresh state for a test, so that one test's registrations cannot show up in another's
// catalog.
class WrapListScriptTest : public ::testing::Test {
protected:
    WrapListScriptTest() {
        script::bindEngine(state, engine);
        // A local handle is enough: what is registered through it ends up in the state, whose
        // catalog the tests read after the constructor has returned.
        script::Registry r = state.registry();
        gui::registerScriptClasses(r);
        ui::registerScriptClasses(r);
    }
    // Declared before the state on purpose. Members are destroyed in reverse order, so the state
    // that was bound to the engine goes first and never outlives it.
    engine::Engine engine;
    script::State state;
};

TEST_F(WrapListScriptTest, ListMembersInTheListingsOrder) {
    const script::CatalogClass* c = state.catalog().findClass("UIWrapList");
    // Has to stop the test, since the lines below read through the pointer. A class that was not
    // registered gives null.
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->component);
    // These strings are what a script has to write, so spellings such as RefreshCheckAtTopBottem
    // belong to the interface. Correcting one in the registration alone fails here, and correcting
    // it in both places breaks scripts that call it.
    const std::vector<std::string> functions = {"Test",
                                                "RefreshWrapListToCurrent",
                                                "RefreshWrapListToTop",
                                                "RefreshWrapListToBottom",
                                                "RefreshWrapListToIndex",
                                                "RefreshWrapList",
                                                "ScrollToTarget",
                                                "GetMinCenterIndex",
                                                "GetMaxCenterIndex",
                                                "GetCurScrollToCenterIndex",
                                                "GetCurScrollToIndex",
                                                "ResetScrollToIndex",
                                                "IsScrolling",
                                                "UpdatePanelCorner",
                                                "GetPanelClipCenter",
                                                "GetPanelWorldCenter",
                                                "FindClosestItem",
                                                "TryScrollTo",
                                                "CheckCenterScale",
                                                "Initialize",
                                                "GetItemByIndex",
                                                "DrawItemByRealIndex",
                                                "DrawAllItems",
                                                "GetPerPageItemCnt",
                                                "GetPerPageRowCnt",
                                                "IsOnListTop",
                                                "IsOnListBottom",
                                                "SetSVDragAmount",
                                                "AddPoolItem",
                                                "CoSwapPoolPosition",
                                                "RefreshCheckAtTopBottem",
                                                "DoScrollAtTop",
                                                "DoScrollAtBottom",
                                                "OnItem_Visible",
                                                "OnItem_Invisible",
                                                "OnItem_Invisible_TABLE",
                                                "OnItem_Invisible_GRID",
                                                "GetIndexByItemName",
                                                "FormatItemName",
                                                "ConvertIndexToFirstCol",
                                                "ConvertIndexToLastCol",
                                                "GetLineByIndex",
                                                "IsInSameLine",
                                                "GetItemByMaxHeightInLine",
                                                "WorldToScreenPoint",
                                                "ScreenToWorldPoint"};
    // The first eight are the callback slots, in the same order as the callback types checked in
    // the last test. The references, the settings and the scroll state follow.
    const std::vector<std::string> variables = {"onAddWrapItem",
                                                "onUpdateWrapItem",
                                                "onRefreshItemFinish",
                                                "onScrollAtTop",
                                                "onScrollAtBottom",
                                                "onCenterScaleUpdate",
                                                "onCenterScaleChange",
                                                "onDragFinished",
                                                "uiGrid",
                                                "uiTable",
                                                "uiScrollView",
                                                "uiPanel",
                                                "itemModel",
                                                "itemNameTitle",
                                                "firstCreateCnt",
                                                "firstDrawCnt",
                                                "itemPoolSize",
                                                "itemPoolTimes",
                                                "startRealIndex",
                                                "totalRealCnt",
                                                "maxPerLine",
                                                "cellWidth",
                                                "cellHeight",
                                                "itemSwapWait",
                                                "_Movement",
                                                "isResetItemPool",
                                                "refreshStatus",
                                                "scrollSpeed",
                                                "scrollTo",
                                                "scrollToData",
                                                "scrollToFinalIndex",
                                                "isAtTop",
                                                "isAtBottom",
                                                "isCenterScaleMode",
                                                "centerScaleFactor",
                                                "nowCenterScaleItemIndex",
                                                "toCenterScaleItemIndex"};
    // Functions and variables are compared apart, so a member registered as the wrong kind fails
    // both checks: it is missing from one list and extra in the other.
    EXPECT_EQ(names(c->functions), functions);  // added to objects: no New
    EXPECT_EQ(names(c->variables), variables);
}

TEST_F(WrapListScriptTest, ItemMembersInTheListingsOrder) {
    const script::CatalogClass* c = state.catalog().findClass("UIWrapItem");
    // The item class is looked up on its own, so a registration that covers just the list stops
    // here.
    ASSERT_NE(c, nullptr);
    // The expected vector stands in its own parentheses because the macro would otherwise split
    // its arguments at the commas inside the braces.
    EXPECT_EQ(
        names(c->functions),
        (std::vector<std::string>{"SetItemRealIndex", "GetItemRealLine", "GetItemWidth",
                                  "GetItemHeight", "GetItemWorldSize", "GetItemWidget",
                                  "GetMaxBoundCombined", "GetMaxWidget", "VerifyVisibleInPanel"}));
    EXPECT_EQ(names(c->variables),
              (std::vector<std::string>{"uiWrapList", "uiPanel", "isVisibleInPanel", "itemIndex",
                                        "itemRealIndex", "itemRealLine"}));
}

TEST_F(WrapListScriptTest, ScrollTargetsAndCallbackTypesUnderTheList) {
    // The enumeration is nested under the list, so its name carries the class as a prefix. A
    // lookup of plain ScrollTo is not what is tested here.
    const script::CatalogEnumeration* e = state.catalog().findEnumeration("UIWrapList.ScrollTo");
    ASSERT_NE(e, nullptr);
    // Names, numbers and order are all compared. Inserting a target in the middle would shift the
    // later numbers, for example Custom from 6 to 7, and fail here even with the names intact.
    const std::vector<std::pair<std::string, int>> values = {
        {"Top", 0},   {"Center", 1}, {"Bottom", 2}, {"Page", 3},
        {"Panel", 4}, {"Line", 5},   {"Custom", 6}, {"CenterChild", 7}};
    EXPECT_EQ(e->values, values);
    std::vector<std::string> types;
    for (const auto& t : state.catalog().callbackTypes) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: UIWrapList.OnDragFinished passes, while a path with the same text further
        // on is skipped. The dot keeps out classes whose names merely begin with UIWrapList.
        if (t.path.rfind("UIWrapList.", 0) != 0) continue;
        // Callback types do not go through names(), so their doc text is checked here.
        EXPECT_FALSE(t.doc.empty()) << t.path;
        types.push_back(t.path);
    }
    // Because the loop collects whatever lies under the prefix, a ninth callback type would fail
    // this check as surely as a missing one.
    EXPECT_EQ(types, (std::vector<std::string>{
                         "UIWrapList.OnAddWrapItem", "UIWrapList.OnUpdateWrapItem",
                         "UIWrapList.OnRefreshItemFinish", "UIWrapList.OnScrollAtTop",
                         "UIWrapList.OnScrollAtBottom", "UIWrapList.OnCenterScaleUpdate",
                         "UIWrapList.OnCenterScaleChange", "UIWrapList.OnDragFinished"}));
}

}  // namespace
