// One pooled item of a recycling list: which row it shows, and whether it is still in view.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Widget.h"
#include "ui/UIWrapList.h"

namespace ui {

// The pool slot in itemIndex stays with the object, while the row and its line change each time
// the list reuses it. AddPoolItem fills in the references and the first values.
class UIWrapItem : public engine::Component {
public:
    engine::Ref<UIWrapList> uiWrapList;
    engine::Ref<gui::Panel> uiPanel;
    engine::Ref<gui::Widget> itemWidget;
    // Starts as true, so an item that is out of view at its first check during scrolling counts as
    // a change and is reported.
    bool isVisibleInPanel = true;
    int itemIndex = -1;
    int itemRealIndex = -1;
    // Lines count from 1; -1 stands for no row.
    int itemRealLine = -1;
    bool bUpdateWidget = false;

    void SetItemRealIndex(int realIndex, int realLine);
    int GetItemRealLine() const { return itemRealLine; }
    int GetItemWidth() const;
    int GetItemHeight() const;
    engine::Vector2 GetItemWorldSize() const;
    gui::Widget* GetItemWidget() const { return itemWidget.get(); }
    gui::Widget* GetMaxWidget(bool bIncludeInactive) const;
    gui::Bounds GetMaxBoundCombined(bool bIncludeInactive) const;
    bool VerifyVisibleInPanel(bool bCheckWidgetCenter) const;

    void start() override;
    void update() override;
    void onEndOfFrame() override;
};

}  // namespace ui
