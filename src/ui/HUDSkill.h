// A skill banner floating over a character: the skill's icon and name on a template copy.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/Label.h"
#include "platform/gui/Texture.h"
#include "platform/gui/Widget.h"
#include "ui/HUDCommon.h"

namespace ui {

class HUDSkill : public engine::Component {
public:
    struct Entry {
        bool active = false;
        float time = 0.0f;
        float offset = 0.0f;
        float stay = 0.0f;
        engine::Ref<gui::Widget> sprite;
        engine::Ref<gui::Texture> SkillIcon;
        engine::Ref<gui::Label> SkillName;
        engine::Vector3 tempPos;
        engine::Vector3 tempRot;
    };

    float yDis = 0.0f;
    int postionYMax = 0;
    engine::Ref<engine::SceneObject> skill;
    engine::AnimationCurve offsetCurve = hud::defaultOffsetCurve();
    engine::AnimationCurve alphaCurve = hud::defaultAlphaCurve();
    engine::AnimationCurve scaleCurve = hud::defaultScaleCurve();
    std::vector<Entry> mList;
    std::vector<Entry> mUnused;
    int counter = 0;

    // Shows one banner: "Icon" gets the material (by name, and its main texture's name),
    // "Name" the text. Nothing while disabled.
    void Add(engine::Material* mat, const std::string& skillName, float stayDuration);

    void start() override;
    void update() override;

private:
    Entry& Create();
};

}  // namespace ui
