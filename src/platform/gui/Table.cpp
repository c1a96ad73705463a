// Table layout.
#include "platform/gui/Table.h"

#include <algorithm>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/Panel.h"

namespace gui {

// Lays children out in two passes: the first measures them and finds the widest item per column
// and the highest per row, the second places each one from those sums. Panels above are told
// afterwards, so that cached content bounds are measured again.
void Table::reposition() {
    // Cleared first, so a request made in onReposition holds for the next late update.
    repositionNow = false;
    engine::Transform& t = transform();
    std::vector<engine::Transform*> items;
    std::vector<engine::Vector3> sizes;
    for (std::size_t k = 0; k < t.childCount(); ++k) {
        engine::Transform* c = t.child(k);
        // Skipped children take no cell, so the rest close up.
        if (hideInactive && !c->sceneObject().activeSelf()) continue;
        items.push_back(c);
        sizes.push_back(relativeBounds(*c, c->sceneObject()).size());
    }
    // At least one column, so an empty table does not divide by zero below.
    const std::size_t cols =
        columns > 0 ? std::size_t(columns) : std::max<std::size_t>(items.size(), 1);
    // Rounds up: 7 items in 3 columns need 3 rows.
    const std::size_t rows = (items.size() + cols - 1) / cols;
    std::vector<float> colWidth(cols, 0.0f), rowHeight(rows, 0.0f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        colWidth[i % cols] = std::max(colWidth[i % cols], sizes[i].x);
        rowHeight[i / cols] = std::max(rowHeight[i / cols], sizes[i].y);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        float x = 0, y = 0;
        for (std::size_t c = 0; c < i % cols; ++c) x += colWidth[c] + padding.x;
        for (std::size_t r = 0; r < i / cols; ++r) y -= rowHeight[r] + padding.y;
        // Keeps z, so depth order survives the layout.
        items[i]->setLocalPosition({x, y, items[i]->localPosition().z});
    }
    invalidatePanelsAbove(sceneObject());
    if (onReposition) onReposition();
}

}  // namespace gui
