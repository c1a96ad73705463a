// Atlas sprites floating over a character, on the toolkit's real-time clock.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/gui/Atlas.h"
#include "platform/gui/Sprite.h"
#include "ui/HUDCommon.h"

namespace ui {

class HUDSprite : public engine::Component {
public:
    struct Entry {
        float time = 0.0f;
        float stay = 0.0f;
        float offset = 0.0f;
        engine::Ref<gui::Sprite> sprite;
    };

    engine::Ref<gui::Atlas> uiAtlas;
    engine::AnimationCurve offsetCurve = hud::defaultOffsetCurve();
    engine::AnimationCurve alphaCurve = hud::defaultAlphaCurve();
    engine::AnimationCurve scaleCurve = hud::defaultScaleCurve();
    std::vector<Entry> mList;
    std::vector<Entry> mUnused;
    int counter = 0;

    bool isVisible() const { return !mList.empty(); }
    // Shows the sprite of uiAtlas named spriteName; nothing while disabled. Not for scripts.
    void Add(const std::string& spriteName, float stayDuration);

    void onDisable() override;
    void update() override;

private:
    Entry& Create();
};

}  // namespace ui
