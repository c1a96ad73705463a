// The recycling list's test scene on the real toolkit: a UI root, a clipping panel with a scroll
// view, a grid or table and an inactive 100 x 100 template; shared by the list's test files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Root.h"
#include "platform/gui/ScrollView.h"
#include "platform/gui/Sprite.h"
#include "platform/gui/Table.h"
#include "ui/UIWrapItem.h"
#include "ui/UIWrapList.h"

namespace wraplist_test {

using engine::SceneObject;
using engine::Vector3;
using ui::UIWrapItem;
using ui::UIWrapList;

struct Config {
    gui::Movement movement = gui::Movement::Vertical;
    int perLine = 1;
    bool table = false;
    float viewLength = 500;
    bool centrePivot = false;  // the grid places item centres on its cells
};

// The texts as logged, without the level prefix.
struct TextSink final : engine::LogSink {
    std::vector<std::string> lines;
    void write(engine::LogLevel, std::string_view text) override { lines.emplace_back(text); }
};

// A panel whose clip's start edge is at the panel origin (top for vertical, left for
// horizontal), a grid or table under it, and an inactive 100 x 100 top-left template.
class WrapListTest : public ::testing::Test {
protected:
    WrapListTest() {
        e.log().clearSinks();
        e.log().addSink(sink);
        e.clock().setMode(engine::ClockMode::FixedStep);
        e.clock().setTargetFrameRate(30);
        e.screen().setSize(1280, 720);
        SceneObject& rootObject = e.createObject("UI Root");
        rootObject.addComponent<gui::Root>();
        root = &rootObject;
    }

    SceneObject& child(SceneObject& parent, const char* name) {
        SceneObject& o = e.createObject(name);
        o.transform().setParent(&parent.transform(), false);
        return o;
    }

    void build(Config c) {
        cfg = c;
        SceneObject& panelObject = child(*root, "panel");
        panel = &panelObject.addComponent<gui::Panel>();
        const bool vertical = c.movement == gui::Movement::Vertical;
        const float shift = c.centrePivot ? 50.0f : 0.0f;  // cells start half a cell earlier
        if (vertical)
            panel->baseClipRegion = {50.0f * c.perLine - shift, -c.viewLength / 2 + shift,
                                     100.0f * c.perLine, c.viewLength};
        else
            panel->baseClipRegion = {c.viewLength / 2 - shift, -50.0f * c.perLine + shift,
                                     c.viewLength, 100.0f * c.perLine};
        view = &panelObject.addComponent<gui::ScrollView>();
        view->movement = c.movement;
        SceneObject& container = child(panelObject, "list");
        list = &panelObject.addComponent<UIWrapList>();
        if (c.table) {
            table = &container.addComponent<gui::Table>();
            table->columns = 1;
            list->uiTable = *table;
            list->cellWidth = 0;
            list->cellHeight = 0;
        } else {
            grid = &container.addComponent<gui::Grid>();
            grid->arrangement =
                vertical ? gui::Arrangement::Horizontal : gui::Arrangement::Vertical;
            grid->cellWidth = 100;
            grid->cellHeight = 100;
            grid->maxPerLine = c.perLine;
            list->uiGrid = *grid;
        }
        SceneObject& model = child(container, "model");
        gui::Sprite& s = model.addComponent<gui::Sprite>();
        s.setSize(100, 100);
        s.setPivot(c.centrePivot ? gui::Pivot::Center : gui::Pivot::TopLeft);
        model.setActive(false);
        list->itemModel = model;
        list->uiScrollView = *view;
        list->uiPanel = *panel;
        list->onAddWrapItem =
            UIWrapList::OnAddWrapItem([this](SceneObject*, int r) { added.push_back(r); });
        list->onUpdateWrapItem =
            UIWrapList::OnUpdateWrapItem([this](SceneObject*, int r) { updated.push_back(r); });
        list->onRefreshItemFinish = UIWrapList::OnRefreshItemFinish([this] { ++finished; });
        list->onScrollAtTop = UIWrapList::OnScrollAtTop([this](bool b) { tops.push_back(b); });
        list->onScrollAtBottom =
            UIWrapList::OnScrollAtBottom([this](bool b) { bottoms.push_back(b); });
        list->onDragFinished = UIWrapList::OnDragFinished([this](int i) { dragEnds.push_back(i); });
        e.runFrame();  // starts the components
    }

    UIWrapItem& itemOf(int pool) { return *list->listItemPool[pool]->getComponent<UIWrapItem>(); }

    // Every tracked row: its item is active, named after it, shows it; rows are distinct.
    void expectConsistent() {
        std::set<int> pools;
        for (const auto& [row, pool] : list->realTracker) {
            EXPECT_TRUE(pools.insert(pool).second) << "pool item " << pool << " twice";
            SceneObject& o = *list->listItemPool[pool];
            EXPECT_TRUE(o.activeSelf());
            EXPECT_EQ(o.name(), "k{" + std::to_string(row) + "}");
            const UIWrapItem& w = *o.getComponent<UIWrapItem>();
            EXPECT_EQ(w.itemRealIndex, row);
            EXPECT_EQ(w.itemRealLine, list->GetLineByIndex(row));
        }
        for (std::size_t q = 0; q < list->listItemPool.size(); ++q) {
            if (!pools.count(static_cast<int>(q))) {
                EXPECT_FALSE(list->listItemPool[q]->activeSelf()) << "untracked item " << q;
            }
        }
    }

    bool logged(const std::string& text) const {
        for (const auto& l : sink->lines)
            if (l == text) return true;
        return false;
    }

    engine::Engine e;
    SceneObject* root = nullptr;
    Config cfg;
    gui::Panel* panel = nullptr;
    gui::ScrollView* view = nullptr;
    gui::Grid* grid = nullptr;
    gui::Table* table = nullptr;
    UIWrapList* list = nullptr;
    std::shared_ptr<TextSink> sink = std::make_shared<TextSink>();
    std::vector<int> added, updated, dragEnds;
    std::vector<bool> tops, bottoms;
    int finished = 0;
};

// Scrolls the content along the list's axis by `units` towards the end, `step` at a time,
// one frame per step with a momentum set so that the items watch their visibility.
// Positions are kept off exact cell edges: an edge that only touches the clip is a matter of
// rounding in the world transform.
inline void scroll(engine::Engine& e, gui::ScrollView& view, float units, float step) {
    const bool vertical = view.movement == gui::Movement::Vertical;
    const float dir = units >= 0 ? 1.0f : -1.0f;
    for (float done = 0; done < std::abs(units); done += step) {
        const float s = std::min(step, std::abs(units) - done) * dir;
        const Vector3 d = vertical ? Vector3{0, s, 0} : Vector3{-s, 0, 0};
        view.moveRelative(d);
        view.currentMomentum = d * 1e-3f;
        e.runFrame();
    }
}

}  // namespace wraplist_test
