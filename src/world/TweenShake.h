// A shake: a tween of the widget toolkit's tween family that jitters its object's local
// position around where it started, in steps that grow and shrink with the tween's factor.
#pragma once

#include "platform/engine/Vector3.h"
#include "platform/gui/TweenBase.h"

namespace world {

class TweenShake : public gui::TweenBase {
public:
    float range = 0.0f;  // the largest step
    engine::Vector3 origin;
    engine::Vector3 mPosition;
    float mRange = 0.0f;  // the current largest step

    void awake() override;

protected:
    void onUpdate(float factor, bool finished) override;
};

}  // namespace world
