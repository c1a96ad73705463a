// Field tables of the pointer-facing components and of the behaviours (tweens, wrapping
// content, centring on a child).
#include "platform/gui/GuiFieldGroups.h"

#include "platform/engine/FieldRegistry.h"
#include "platform/gui/CenterOnChild.h"
#include "platform/gui/DragDropItem.h"
#include "platform/gui/EventListener.h"
#include "platform/gui/HitBox.h"
#include "platform/gui/InputField.h"
#include "platform/gui/ScrollDragRelay.h"
#include "platform/gui/Tweens.h"
#include "platform/gui/UiCamera.h"
#include "platform/gui/WrapContent.h"

namespace gui::fields {

// Tells the field registry which members of the pointer components and behaviours it can reach,
// and under what names. pointerTypes and behaviourTypes each add their types to the registry
// passed in, and the three tweens share one template. Delegates such as onCenter and the
// EventListener lists are left out, as is private state such as a drag in progress.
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
    // Defined without fields, so the type is known by name although its delegate lists are not in
    // the table.
    r.define<EventListener>("EventListener");
    r.define<ScrollDragRelay>("ScrollDragRelay").field("scrollView", &ScrollDragRelay::scrollView);
    r.define<ButtonColor>("ButtonColor").field("defaultColor", &ButtonColor::defaultColor);
    r.define<DragDropItem>("DragDropItem")
        .field("cloneOnDrag", &DragDropItem::cloneOnDrag)
        .field("interactable", &DragDropItem::interactable);
    // The value goes through its getter and setter, so a write runs setValue instead of changing a
    // member directly.
    r.define<InputField>("InputField")
        .field("label", &InputField::label)
        .field("characterLimit", &InputField::characterLimit)
        .property<std::string>("value", &InputField::value, &InputField::setValue);
}

namespace {

// Names for the style field of all three tween types; a style added to TweenStyle needs a name
// here too.
const std::vector<std::string> kTweenStyles = {"Once", "Loop", "PingPong"};

template <class T>
void tweenFields(engine::FieldRegistry& r, const char* name) {
    // The chain depends on T, so calls with explicit template arguments need the template keyword.
    // from and to leave their type to deduction, which lets one function serve tweens whose end
    // values differ in type.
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

}  // namespace

// A tween type added here must have from and to members besides the shared timing fields, or
// tweenFields does not compile.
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

}  // namespace gui::fields
