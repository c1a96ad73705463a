// Hands an input field's submit and change to script callbacks, with a value for the scripts.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Delegate.h"
#include "platform/script/Value.h"

namespace ui {

// On an object with an input field, it binds OnSubmit and OnChange to the field's events when
// it wakes (the scene's binding of the two handlers).
class MyUIInputListener : public engine::Component {
public:
    using VoidDelegate = script::Delegate<void(engine::SceneObject*)>;

    script::Value parameter;  // for the scripts' own use; never read here
    VoidDelegate onSubmit;
    VoidDelegate onChange;

    MyUIInputListener() = default;
    MyUIInputListener(const MyUIInputListener& other)
        : Component(other),
          parameter(other.parameter),
          onSubmit(other.onSubmit),
          onChange(other.onChange) {}

    static MyUIInputListener* Get(engine::SceneObject* go);

    void OnSubmit() {
        if (onSubmit) onSubmit(&sceneObject());
    }
    void OnChange() {
        if (onChange) onChange(&sceneObject());
    }

    void awake() override;
};

}  // namespace ui
