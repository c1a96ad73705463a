// Field tables of the UI components (what scenes and prefabs preset).
#include "ui/UiFields.h"

#include "platform/engine/FieldRegistry.h"
#include "ui/AddItemDate.h"
#include "ui/ButtonEffect.h"
#include "ui/ClickEffect.h"
#include "ui/DragGer.h"
#include "ui/HUDIconName.h"
#include "ui/HUDObject.h"
#include "ui/HUDSkill.h"
#include "ui/HUDSprite.h"
#include "ui/HUDText.h"
#include "ui/HUDText2.h"
#include "ui/MyUIDragDropItem.h"
#include "ui/MyUIInputListener.h"
#include "ui/TextureExpression.h"
#include "ui/UIEventDelegateListener.h"
#include "ui/UIFollowTarget.h"
#include "ui/UIParticleScale.h"
#include "ui/UIScrollViewDragToRefresh.h"
#include "ui/UIWrapList.h"
#include "ui/VexaTest2.h"

namespace ui {

namespace {

// What a screen presets on a recycling list; the rest is the list's own state.
void registerWrapListFields(engine::FieldRegistry& fields) {
    using L = UIWrapList;
    // Covers less than the script registration: maxPerLine, _Movement and isResetItemPool can be
    // reached from scripts but not preset here, while isTestMode is preset only. A preset
    // toCenterScaleItemIndex makes the list scroll to that row once it is refreshed and centre
    // focus is on.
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

// What scenes preset on the head-up components and the follower.
void registerHudFields(engine::FieldRegistry& fields) {
    // The strings are the keys for preset values, separate from the C++ member names. Renaming a
    // member needs only the pointer changed here; changing the string as well would cut the field
    // off from values already saved under the old key.
    fields.define<HUDText2>("HUDText2")
        .field("yDis", &HUDText2::yDis)
        .field("positionYMaxs", &HUDText2::positionYMaxs)
        .field("positionXMaxs", &HUDText2::positionXMaxs)
        .field("hp2", &HUDText2::hp2)
        .field("offsetCurve", &HUDText2::offsetCurve)
        .field("horizontalCurve", &HUDText2::horizontalCurve)
        .field("alphaCurve", &HUDText2::alphaCurve)
        .field("scaleCurve", &HUDText2::scaleCurve);
    // The enum fields list names without numbers, so their order has to follow the values of the
    // C++ enums. Inserting a style or an effect in the middle shifts the meaning of the names
    // after it. The key gradienBottom is spelled like its member and must stay that way for
    // existing presets.
    fields.define<HUDText>("HUDText")
        .field("yDis", &HUDText::yDis)
        .field("positionYMaxs", &HUDText::positionYMaxs)
        .field("positionXMaxs", &HUDText::positionXMaxs)
        .field("font", &HUDText::font)
        .field("bitmapFont", &HUDText::bitmapFont)
        .field("trueTypeFont", &HUDText::trueTypeFont)
        .field("fontSize", &HUDText::fontSize)
        .enumField("fontStyle", &HUDText::fontStyle, {"Normal", "Bold", "Italic", "BoldAndItalic"})
        .field("applyGradient", &HUDText::applyGradient)
        .field("gradientTop", &HUDText::gradientTop)
        .field("gradienBottom", &HUDText::gradienBottom)
        .enumField("effect", &HUDText::effect, {"None", "Shadow", "Outline"})
        .field("effectColor", &HUDText::effectColor)
        .field("effectDistance", &HUDText::effectDistance)
        .field("offsetCurve", &HUDText::offsetCurve)
        .field("horizontalCurve", &HUDText::horizontalCurve)
        .field("alphaCurve", &HUDText::alphaCurve)
        .field("scaleCurve", &HUDText::scaleCurve);
    // One postionYMax here, where the two text components have the separate fields positionYMaxs
    // and positionXMaxs. The two spellings differ, so a key copied from one table to the other
    // will not match.
    fields.define<HUDObject>("HUDObject")
        .field("yDis", &HUDObject::yDis)
        .field("postionYMax", &HUDObject::postionYMax)
        .field("obj", &HUDObject::obj)
        .field("offsetCurve", &HUDObject::offsetCurve)
        .field("alphaCurve", &HUDObject::alphaCurve)
        .field("scaleCurve", &HUDObject::scaleCurve);
    // The same set of fields as HUDObject, with skill in place of obj. The types are registered
    // separately, so a field added to one does not appear in the other.
    fields.define<HUDSkill>("HUDSkill")
        .field("yDis", &HUDSkill::yDis)
        .field("postionYMax", &HUDSkill::postionYMax)
        .field("skill", &HUDSkill::skill)
        .field("offsetCurve", &HUDSkill::offsetCurve)
        .field("alphaCurve", &HUDSkill::alphaCurve)
        .field("scaleCurve", &HUDSkill::scaleCurve);
    // Has neither yDis nor a height limit to preset; apart from the atlas, only the three curves
    // can be set.
    fields.define<HUDSprite>("HUDSprite")
        .field("uiAtlas", &HUDSprite::uiAtlas)
        .field("offsetCurve", &HUDSprite::offsetCurve)
        .field("alphaCurve", &HUDSprite::alphaCurve)
        .field("scaleCurve", &HUDSprite::scaleCurve);
    // Offers postionYMax but no yDis, unlike HUDObject and HUDSkill.
    fields.define<HUDIconName>("HUDIconName")
        .field("postionYMax", &HUDIconName::postionYMax)
        .field("offsetCurve", &HUDIconName::offsetCurve)
        .field("alphaCurve", &HUDIconName::alphaCurve)
        .field("scaleCurve", &HUDIconName::scaleCurve);
    // The two cameras are separate fields, so a scene can give the follower one for the game and
    // another for the interface.
    fields.define<UIFollowTarget>("UIFollowTarget")
        .field("offset", &UIFollowTarget::offset)
        .field("target", &UIFollowTarget::target)
        .field("gameCamera", &UIFollowTarget::gameCamera)
        .field("uiCamera", &UIFollowTarget::uiCamera);
}

void smallBehaviours(engine::FieldRegistry& fields) {
    // The parent is given by name as a string, so the compiler does not check it; it has to match
    // the name under which the base type is registered.
    fields.define<MyUIDragDropItem>("MyUIDragDropItem")
        .inherits("DragDropItem")
        .field("hideChildWhenClone", &MyUIDragDropItem::hideChildWhenClone);
    fields.define<TextureExpression>("TextureExpression")
        .field("frameTime", &TextureExpression::frameTime)
        .field("eName", &TextureExpression::eName)
        .field("uiSprite", &TextureExpression::uiSprite);
    // This type and the seven after it have no fields to preset. They are still defined, so that
    // the registry knows them by name.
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

// The one function here visible outside the file; the helpers sit in the unnamed namespace. A new
// component's table must be added below or in a helper called from here, or it is not registered.
void registerFields(engine::FieldRegistry& fields) {
    using D = UIScrollViewDragToRefresh;
    // These keys keep the leading underscore of the members, so a preset has to spell it too.
    fields.define<D>("UIScrollViewDragToRefresh")
        .field("_isDragToRefreshTop", &D::_isDragToRefreshTop)
        .field("_rotateSpriteTop", &D::_rotateSpriteTop)
        .field("_isDragToRefreshBottom", &D::_isDragToRefreshBottom)
        .field("_rotateSpriteBottom", &D::_rotateSpriteBottom)
        .field("_timeDragToRefreshDelta", &D::_timeDragToRefreshDelta)
        .field("_rotateSpeed", &D::_rotateSpeed);
    // Each helper defines its own types and reads nothing from the others.
    registerWrapListFields(fields);
    registerHudFields(fields);
    smallBehaviours(fields);
}

}  // namespace ui
