// Keeps a few children of a scroll view's content wrapping around as the view scrolls, so a
// short row of items stands for a long (or endless) one.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Delegate.h"

namespace gui {

class Panel;
class ScrollView;

// On the object holding the items, under the scroll view's panel object. Items stand
// itemSize apart along the view's axis (x to the right, or y downward), real index i at
// i * itemSize. Each late update, an item more than half the row's length away from the
// clip's centre jumps by the whole row's length to the other end, when its new real index
// lies within [minIndex, maxIndex] (no limit when minIndex == maxIndex), and
// onInitializeItem(item, wrapIndex, realIndex) is asked to fill it.
class WrapContent : public engine::Component {
public:
    using InitializeItem = script::Delegate<void(engine::SceneObject*, int, int)>;

    int itemSize = 100;
    bool cullContent = true;  // items outside the clip are deactivated
    int minIndex = 0;
    int maxIndex = 0;
    InitializeItem onInitializeItem;

    // Lays the children out from real index 0 and fills each.
    void sortBasedOnScrollMovement();
    void wrapContent();

    void start() override { sortBasedOnScrollMovement(); }
    void lateUpdate() override { wrapContent(); }

private:
    bool horizontal() const;
    ScrollView* scrollView() const;
    int realIndexOf(float along) const;
};

}  // namespace gui
