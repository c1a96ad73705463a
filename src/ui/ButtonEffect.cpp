// ButtonEffect: picks its two tweens and hooks the press of its object's event listener.
#include "ui/ButtonEffect.h"

#include "platform/engine/SceneObject.h"
#include "platform/gui/EventListener.h"

namespace ui {

// Sorts the object's scale tweens into two slots by tween group, then plays one and stops the
// other as the press state changes. OnPress depends on start, which fills the slots and subscribes
// it to the listener.
void ButtonEffect::start() {
    for (gui::ScaleTween* t : sceneObject().getComponents<gui::ScaleTween>()) {
        if (t->tweenGroup == 1) {
            tScale_1 = *t;
            // Enabled for the reset only; it ends up disabled, so the press animation waits for a
            // press.
            t->setEnabled(true);
            t->resetToBeginning();
            t->setEnabled(false);
        } else {
            tScale_2 = *t;
        }
    }
    gui::EventListener& listener = gui::EventListener::get(sceneObject());
    engine::Ref<ButtonEffect> self(*this);
    // Appended rather than assigned, so handlers already on onPress stay.
    listener.onPress = listener.onPress +
                       gui::EventListener::BoolDelegate([self](engine::SceneObject*, bool pressed) {
                           if (ButtonEffect* b = self.get()) b->OnPress(pressed);
                       });
}

void ButtonEffect::OnPress(bool isPressed) {
    gui::ScaleTween* play = (isPressed ? tScale_1 : tScale_2).get();
    gui::ScaleTween* stop = (isPressed ? tScale_2 : tScale_1).get();
    if (play) {
        play->setEnabled(true);
        play->resetToBeginning();
        play->playForward();
    }
    if (stop) stop->setEnabled(false);
}

}  // namespace ui
