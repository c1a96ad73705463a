// The toolkit's tweens of local position, local scale and widget (or panel) alpha.
#pragma once

#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/TweenBase.h"

namespace gui {

class PositionTween : public TweenBase {
public:
    engine::Vector3 from;
    engine::Vector3 to;
    // Moves `object` from its position to `position` over `seconds`, starting now.
    static PositionTween& begin(engine::SceneObject& object, float seconds,
                                engine::Vector3 position);

protected:
    void onUpdate(float factor, bool finished) override;
};

class ScaleTween : public TweenBase {
public:
    engine::Vector3 from{1, 1, 1};
    engine::Vector3 to{1, 1, 1};
    static ScaleTween& begin(engine::SceneObject& object, float seconds, engine::Vector3 scale);

protected:
    void onUpdate(float factor, bool finished) override;
};

// Tweens the alpha of the object's widget, or of its panel when it has no widget.
class AlphaTween : public TweenBase {
public:
    float from = 1.0f;
    float to = 1.0f;
    float value() const;
    static AlphaTween& begin(engine::SceneObject& object, float seconds, float alpha);

protected:
    void onUpdate(float factor, bool finished) override;
};

}  // namespace gui
