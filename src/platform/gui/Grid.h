// Lays the active children of its object out on a grid of equal cells.
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/script/Delegate.h"

namespace gui {

enum class Arrangement : std::uint8_t { Horizontal, Vertical };

// Child i (of the laid-out ones, in child order) goes to ((i mod p) * cellWidth,
// -(i div p) * cellHeight) when horizontal, ((i div p) * cellWidth, -(i mod p) * cellHeight)
// when vertical; p = maxPerLine, 0 meaning unlimited (one line).
class Grid : public engine::Component {
public:
    Arrangement arrangement = Arrangement::Horizontal;
    float cellWidth = 200.0f;
    float cellHeight = 200.0f;
    int maxPerLine = 0;
    bool hideInactive = true;
    // Set to lay out at the next late update (then cleared).
    bool repositionNow = false;
    script::Delegate<void()> onReposition;

    void reposition();
    void start() override { reposition(); }
    void lateUpdate() override {
        if (repositionNow) reposition();
    }
};

}  // namespace gui
