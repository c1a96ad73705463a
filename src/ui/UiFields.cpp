// Field tables of the UI components (what scenes and prefabs preset).
#include "ui/UiFields.h"

#include "platform/engine/FieldRegistry.h"
#include "ui/AddItemDate.h"
#include "ui/ButtonEffect.h"
#include "ui/ClickEffect.h"
#include "ui/DragGer.h"
#include "ui/MyUIDragDropItem.h"
#include "ui/MyUIInputListener.h"
#include "ui/TextureExpression.h"
#include "ui/UIEventDelegateListener.h"
#include "ui/UIParticleScale.h"
#include "ui/UIScrollViewDragToRefresh.h"
#include "ui/UIWrapList.h"
#include "ui/VexaTest2.h"

namespace ui {

namespace {

// What a screen presets on a recycling list; the rest is the list's own state.
void registerWrapListFields(engine::FieldRegistry& fields) {
    using L = UIWrapList;
    fields.define<L>("UIWrapList")
        .field("uiGrid", &L::uiGrid)
        .field("uiTable", &L::uiTable)
        .field("uiScrollView", &L::uiScrollView)
        .field("uiPanel", &L::uiPanel)
        .field("itemModel", &L::itemModel)
        .field("itemNameTitle", &L::itemNameTitle)
        .field("itemPoolSize", &L::itemPoolSize)
        .field("itemPoolTimes", &L::itemPoolTimes)
        .field("startRealIndex", &L::startRealIndex)
        .field("totalRealCnt", &L::totalRealCnt)
        .field("cellWidth", &L::cellWidth)
        .field("cellHeight", &L::cellHeight)
        .field("itemSwapWait", &L::itemSwapWait)
        .field("scrollSpeed", &L::scrollSpeed)
        .field("isCenterScaleMode", &L::isCenterScaleMode)
        .field("centerScaleFactor", &L::centerScaleFactor)
        .field("toCenterScaleItemIndex", &L::toCenterScaleItemIndex)
        .field("isTestMode", &L::isTestMode);
}

void smallBehaviours(engine::FieldRegistry& fields) {
    fields.define<MyUIDragDropItem>("MyUIDragDropItem")
        .inherits("DragDropItem")
        .field("hideChildWhenClone", &MyUIDragDropItem::hideChildWhenClone);
    fields.define<TextureExpression>("TextureExpression")
        .field("frameTime", &TextureExpression::frameTime)
        .field("eName", &TextureExpression::eName)
        .field("uiSprite", &TextureExpression::uiSprite);
    fields.define<ClickEffect>("ClickEffect");
    fields.define<ButtonEffect>("ButtonEffect");
    fields.define<UIParticleScale>("UIParticleScale");
    fields.define<DragGer>("DragGer");
    fields.define<AddItemDate>("AddItemDate");
    fields.define<UIEventDelegateListener>("UIEventDelegateListener");
    fields.define<MyUIInputListener>("MyUIInputListener");
    fields.define<VexaTest2>("VexaTest2");
}

}  // namespace

void registerFields(engine::FieldRegistry& fields) {
    using D = UIScrollViewDragToRefresh;
    fields.define<D>("UIScrollViewDragToRefresh")
        .field("_isDragToRefreshTop", &D::_isDragToRefreshTop)
        .field("_rotateSpriteTop", &D::_rotateSpriteTop)
        .field("_isDragToRefreshBottom", &D::_isDragToRefreshBottom)
        .field("_rotateSpriteBottom", &D::_rotateSpriteBottom)
        .field("_timeDragToRefreshDelta", &D::_timeDragToRefreshDelta)
        .field("_rotateSpeed", &D::_rotateSpeed);
    registerWrapListFields(fields);
    smallBehaviours(fields);
}

}  // namespace ui
