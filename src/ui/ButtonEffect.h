// A press animation: one scale tween plays when the button is pressed, the other on release.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/gui/Tweens.h"

namespace ui {

class ButtonEffect : public engine::Component {
public:
    engine::Ref<gui::ScaleTween> tScale_1;  // tween group 1: the press
    engine::Ref<gui::ScaleTween> tScale_2;  // any other group (the last one): the release

    ButtonEffect() = default;
    ButtonEffect(const ButtonEffect& other) : Component(other) {}

    void start() override;
    void OnPress(bool isPressed);
};

}  // namespace ui
