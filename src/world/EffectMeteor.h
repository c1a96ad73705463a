// A meteor shower: copies of a template appear at random spots around the object, evenly
// spaced in time, up to a set number; they go when the component is disabled.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace world {

class EffectMeteor : public engine::Component {
public:
    engine::Ref<engine::SceneObject> meteor;  // the template
    int number = 1;
    float duration = 0.0f;
    float radius = 0.0f;
    float interval = 0.0f;
    float recordTime = 0.0f;
    int recordNumber = 0;
    std::vector<engine::Ref<engine::SceneObject>> list;

    void start() override;
    void onEnable() override;
    void update() override;
    void onDisable() override;
    // One frame of `dt` seconds (update() uses the frame's delta).
    void step(float dt);

private:
    void spawn();
    void hideTemplate();
};

}  // namespace world
