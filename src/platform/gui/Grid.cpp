// Grid layout.
#include "platform/gui/Grid.h"

#include <climits>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/gui/Panel.h"

namespace gui {

// Places the children by a running index, keeping each one's z. With maxPerLine 3 and cells of
// 200, index 5 gives a = 2 and b = 1: (400, -200) when horizontal, (200, -400) when vertical.
void Grid::reposition() {
    repositionNow = false;
    engine::Transform& t = transform();
    const long p = maxPerLine > 0 ? maxPerLine : LONG_MAX;
    long i = 0;
    for (std::size_t k = 0; k < t.childCount(); ++k) {
        engine::Transform* c = t.child(k);
        if (hideInactive && !c->sceneObject().activeSelf()) continue;
        const float z = c->localPosition().z;
        const float a = float(i % p), b = float(i / p);
        if (arrangement == Arrangement::Horizontal)
            c->setLocalPosition({a * cellWidth, -b * cellHeight, z});
        else
            c->setLocalPosition({b * cellWidth, -a * cellHeight, z});
        // Skipped children do not advance the index, so they leave no gap.
        ++i;
    }
    invalidatePanelsAbove(sceneObject());
    if (onReposition) onReposition();
}

}  // namespace gui
