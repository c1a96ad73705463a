// An icon with a name floating over a character: one entry on the component's own object.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/Label.h"
#include "platform/gui/Sprite.h"
#include "platform/gui/Widget.h"
#include "ui/HUDCommon.h"

namespace ui {

class HUDIconName : public engine::Component {
public:
    struct Entry {
        bool active = false;
        float time = 0.0f;
        float offset = 0.0f;
        float stay = 0.0f;
        engine::Ref<gui::Widget> sprite;
        engine::Ref<gui::Sprite> Icon;
        engine::Ref<gui::Label> Name;
        engine::Vector3 tempPos;
        engine::Vector3 tempRot;
    };

    int postionYMax = 0;
    std::optional<Entry> entry;
    engine::AnimationCurve offsetCurve = hud::defaultOffsetCurve();
    engine::AnimationCurve alphaCurve = hud::defaultAlphaCurve();
    engine::AnimationCurve scaleCurve = hud::defaultScaleCurve();

    // Shows the component's own object: child "Icon" gets the sprite name, "Name" the text.
    // Works while the component is disabled, too.
    void Set(const std::string& spriteIcon, const std::string& skillName, float stayDuration);

    void update() override;
};

}  // namespace ui
