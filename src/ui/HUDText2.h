// Floating number pairs over a character: a template copy per entry that rises, drifts, fades
// and scales along its curves, stacked while several are alive.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/Label.h"
#include "platform/gui/Widget.h"
#include "ui/HUDCommon.h"

namespace ui {

class HUDText2 : public engine::Component {
public:
    struct Entry {
        bool active = false;
        float time = 0.0f;
        float offset = 0.0f;
        float stay = 0.0f;
        float curX = 0.0f;
        int randomSize = 0;
        engine::Ref<gui::Widget> sprite;
        engine::Ref<gui::Label> hp1;
        engine::Ref<gui::Label> hp21;
        engine::Ref<gui::Label> hp22;
        engine::Vector3 tempPos;
        engine::Vector3 tempRot;
    };

    float yDis = 0.0f;
    std::vector<int> positionYMaxs;
    std::vector<int> positionXMaxs;
    engine::Ref<engine::SceneObject> hp2;
    engine::AnimationCurve offsetCurve = hud::defaultOffsetCurve();
    engine::AnimationCurve horizontalCurve = hud::defaultHorizontalCurve();
    engine::AnimationCurve alphaCurve = hud::defaultAlphaCurve();
    engine::AnimationCurve scaleCurve = hud::defaultScaleCurve();
    std::vector<Entry> mList;
    std::vector<Entry> mUnused;
    int counter = 0;

    // Shows one entry: "Hp1" shows hp1; "Hp21" shows hp2 when bAdd, else "Hp22" does (the
    // other is emptied). Nothing while the component is disabled.
    void Add(const std::string& hp1, const std::string& hp2Text, bool bAdd, float stayDuration);

    void start() override;
    void update() override;

private:
    Entry& Create();
};

}  // namespace ui
