// Field tables of the UI components (what scenes and prefabs preset).
#include "ui/UiFields.h"

#include "platform/engine/FieldRegistry.h"
#include "ui/UIScrollViewDragToRefresh.h"

namespace ui {

void registerFields(engine::FieldRegistry& fields) {
    using D = UIScrollViewDragToRefresh;
    fields.define<D>("UIScrollViewDragToRefresh")
        .field("_isDragToRefreshTop", &D::_isDragToRefreshTop)
        .field("_rotateSpriteTop", &D::_rotateSpriteTop)
        .field("_isDragToRefreshBottom", &D::_isDragToRefreshBottom)
        .field("_rotateSpriteBottom", &D::_rotateSpriteBottom)
        .field("_timeDragToRefreshDelta", &D::_timeDragToRefreshDelta)
        .field("_rotateSpeed", &D::_rotateSpeed);
}

}  // namespace ui
