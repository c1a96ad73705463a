// Lets presses and drags on a scroll view's items move the scroll view.
#pragma once

#include "platform/engine/Ref.h"
#include "platform/gui/PointerHandler.h"
#include "platform/gui/ScrollView.h"

namespace gui {

// On an item with a hit box: its press and drag notifications go to `scrollView` (when
// empty, the nearest scroll view above the item), whatever else on the item handles them.
class ScrollDragRelay : public engine::Component, public PointerHandler {
public:
    engine::Ref<ScrollView> scrollView;

    ScrollView* target();
    PointerEventMask handledEvents() const override;
    void onPointerEvent(const PointerEvent& event) override;
};

}  // namespace gui
