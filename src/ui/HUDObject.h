// A bare effect object floating over a character: copies of a template with a widget, alive
// for a lifetime shared by every such component.
#pragma once

#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/Widget.h"
#include "ui/HUDCommon.h"

namespace ui {

class HUDObject : public engine::Component {
public:
    struct Entry {
        bool active = false;
        float time = 0.0f;
        float offset = 0.0f;
        engine::Ref<gui::Widget> sprite;
        engine::Vector3 tempPos;
        engine::Vector3 tempRot;
    };

    float yDis = 0.0f;
    int postionYMax = 0;
    engine::Ref<engine::SceneObject> obj;
    // Seconds every entry lives; the first component to start sets it when it is <= 0.
    static float stayMax;
    engine::AnimationCurve offsetCurve = hud::defaultOffsetCurve();
    engine::AnimationCurve alphaCurve = hud::defaultAlphaCurve();
    engine::AnimationCurve scaleCurve = hud::defaultScaleCurve();
    std::vector<Entry> mList;
    std::vector<Entry> mUnused;
    // Entries ever built by all components; names new entries.
    static int counter;

    // Shows one copy of obj for stayMax seconds; nothing while disabled.
    void Add();

    void start() override;
    void update() override;

private:
    Entry& Create();
};

}  // namespace ui
