// Stacks the active children of its object in rows and columns sized by their contents.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/script/Delegate.h"

namespace gui {

// With one column, child k goes to (0, -sum over j < k of (h_j + padding.y)), h_j being child
// j's relative-bounds height; items are expected to use a top pivot. With more columns each
// column is as wide as its widest item and each row as high as its highest, plus padding;
// 0 columns puts every child in one row.
class Table : public engine::Component {
public:
    int columns = 0;
    engine::Vector2 padding;
    bool hideInactive = true;
    bool repositionNow = false;
    script::Delegate<void()> onReposition;

    void reposition();
    void start() override { reposition(); }
    void lateUpdate() override {
        if (repositionNow) reposition();
    }
};

}  // namespace gui
