// Field tables of the toolkit's components. Names are the ones scripts use.
#include "platform/gui/GuiFields.h"

#include "platform/engine/FieldRegistry.h"
#include "platform/gui/Atlas.h"
#include "platform/gui/CenterOnChild.h"
#include "platform/gui/DragDropItem.h"
#include "platform/gui/EventListener.h"
#include "platform/gui/Grid.h"
#include "platform/gui/HitBox.h"
#include "platform/gui/InputField.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Root.h"
#include "platform/gui/ScrollDragRelay.h"
#include "platform/gui/ScrollView.h"
#include "platform/gui/Spring.h"
#include "platform/gui/Sprite.h"
#include "platform/gui/Table.h"
#include "platform/gui/Texture.h"
#include "platform/gui/Tweens.h"
#include "platform/gui/UiCamera.h"
#include "platform/gui/WrapContent.h"

namespace gui {

namespace {

const std::vector<std::string> kPivots = {
    "TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"};

void widgetFields(engine::FieldRegistry& r) {
    r.define<Widget>("Widget")
        .property<int>("width", &Widget::width, &Widget::setWidth)
        .property<int>("height", &Widget::height, &Widget::setHeight)
        .property<Pivot>("pivot", &Widget::pivot, &Widget::setPivot)
        .valueNames(kPivots)
        .property<engine::Color>("color", &Widget::color, &Widget::setColor)
        .property<float>("alpha", &Widget::alpha, &Widget::setAlpha)
        .property<int>("depth", &Widget::depth, &Widget::setDepth);
}

void widgetTypes(engine::FieldRegistry& r) {
    widgetFields(r);
    r.define<Atlas>("Atlas")
        .field("spriteNames", &Atlas::spriteNames)
        .field("spriteRects", &Atlas::spriteRects)
        .field("spriteBorders", &Atlas::spriteBorders)
        .field("textureName", &Atlas::textureName);
    r.define<Sprite>("Sprite")
        .inherits("Widget")
        .field("atlas", &Sprite::atlas)
        .field("spriteName", &Sprite::spriteName)
        .enumField("type", &Sprite::type, {"Simple", "Sliced"});
    r.define<Label>("Label")
        .inherits("Widget")
        .property<std::string>("text", &Label::text, &Label::setText)
        .property<std::string>("font", &Label::font, &Label::setFont)
        .property<int>("fontSize", &Label::fontSize, &Label::setFontSize)
        .enumField("fontStyle", &Label::fontStyle, {"Normal", "Bold", "Italic", "BoldAndItalic"})
        .field("applyGradient", &Label::applyGradient)
        .field("gradientTop", &Label::gradientTop)
        .field("gradientBottom", &Label::gradientBottom)
        .enumField("effect", &Label::effect, {"None", "Shadow", "Outline"})
        .field("effectColor", &Label::effectColor)
        .field("effectDistance", &Label::effectDistance)
        .enumField("alignment", &Label::alignment,
                   {"Automatic", "Left", "Center", "Right", "Justified"})
        .property<float>("spacingX", &Label::spacingX, &Label::setSpacingX)
        .property<float>("spacingY", &Label::spacingY, &Label::setSpacingY)
        .field("supportEncoding", &Label::supportEncoding)
        .property<LabelOverflow>("overflow", &Label::overflow, &Label::setOverflow)
        .valueNames({"ShrinkContent", "ClampContent", "ResizeFreely", "ResizeHeight"});
    r.define<Texture>("Texture")
        .inherits("Widget")
        .field("textureName", &Texture::textureName)
        .field("materialName", &Texture::materialName)
        .field("uvRect", &Texture::uvRect);
}

void containerTypes(engine::FieldRegistry& r) {
    r.define<Root>("Root").property<int>("contentHeight", &Root::contentHeight,
                                         &Root::setContentHeight);
    r.define<Panel>("Panel")
        .field("baseClipRegion", &Panel::baseClipRegion)
        .field("clipOffset", &Panel::clipOffset)
        .field("clipSoftness", &Panel::clipSoftness)
        .field("depth", &Panel::depth)
        .field("alpha", &Panel::alpha);
    r.define<ScrollView>("ScrollView")
        .enumField("movement", &ScrollView::movement,
                   {"Horizontal", "Vertical", "Unrestricted", "Custom"})
        .enumField("dragEffect", &ScrollView::dragEffect, {"None", "Momentum", "MomentumAndSpring"})
        .field("restrictWithinPanel", &ScrollView::restrictWithinPanel)
        .field("momentumAmount", &ScrollView::momentumAmount)
        .field("customMovement", &ScrollView::customMovement)
        .field("currentMomentum", &ScrollView::currentMomentum)
        .field("_dragToRefresh", &ScrollView::_dragToRefresh);
    r.define<Spring>("Spring")
        .field("target", &Spring::target)
        .field("strength", &Spring::strength);
    r.define<Grid>("Grid")
        .enumField("arrangement", &Grid::arrangement, {"Horizontal", "Vertical"})
        .field("cellWidth", &Grid::cellWidth)
        .field("cellHeight", &Grid::cellHeight)
        .field("maxPerLine", &Grid::maxPerLine)
        .field("hideInactive", &Grid::hideInactive)
        .field("repositionNow", &Grid::repositionNow);
    r.define<Table>("Table")
        .field("columns", &Table::columns)
        .field("padding", &Table::padding)
        .field("hideInactive", &Table::hideInactive)
        .field("repositionNow", &Table::repositionNow);
}

const std::vector<std::string> kTweenStyles = {"Once", "Loop", "PingPong"};

template <class T>
void tweenFields(engine::FieldRegistry& r, const char* name) {
    r.define<T>(name)
        .template field<float>("duration", &T::duration)
        .template field<float>("delay", &T::delay)
        .template field<int>("tweenGroup", &T::tweenGroup)
        .template enumField<TweenStyle>("style", &T::style, kTweenStyles)
        .template field<engine::AnimationCurve>("animationCurve", &T::animationCurve)
        .template field<bool>("ignoreTimeScale", &T::ignoreTimeScale)
        .field("from", &T::from)
        .field("to", &T::to);
}

void pointerTypes(engine::FieldRegistry& r) {
    r.define<UiCamera>("UiCamera")
        .field("orthographicSize", &UiCamera::orthographicSize)
        .field("dragThreshold", &UiCamera::dragThreshold)
        .field("useMouse", &UiCamera::useMouse)
        .field("useTouch", &UiCamera::useTouch);
    r.define<HitBox>("HitBox")
        .field("autoSize", &HitBox::autoSize)
        .field("center", &HitBox::center)
        .field("size", &HitBox::size);
    r.define<EventListener>("EventListener");
    r.define<ScrollDragRelay>("ScrollDragRelay").field("scrollView", &ScrollDragRelay::scrollView);
    r.define<ButtonColor>("ButtonColor").field("defaultColor", &ButtonColor::defaultColor);
    r.define<DragDropItem>("DragDropItem")
        .field("cloneOnDrag", &DragDropItem::cloneOnDrag)
        .field("interactable", &DragDropItem::interactable);
    r.define<InputField>("InputField")
        .field("label", &InputField::label)
        .field("characterLimit", &InputField::characterLimit)
        .property<std::string>("value", &InputField::value, &InputField::setValue);
}

void behaviourTypes(engine::FieldRegistry& r) {
    tweenFields<PositionTween>(r, "PositionTween");
    tweenFields<ScaleTween>(r, "ScaleTween");
    tweenFields<AlphaTween>(r, "AlphaTween");
    r.define<WrapContent>("WrapContent")
        .field("itemSize", &WrapContent::itemSize)
        .field("cullContent", &WrapContent::cullContent)
        .field("minIndex", &WrapContent::minIndex)
        .field("maxIndex", &WrapContent::maxIndex);
    r.define<CenterOnChild>("CenterOnChild")
        .field("springStrength", &CenterOnChild::springStrength);
}

}  // namespace

void registerFields(engine::FieldRegistry& fields) {
    widgetTypes(fields);
    containerTypes(fields);
    pointerTypes(fields);
    behaviourTypes(fields);
}

}  // namespace gui
