// Floating texts over a character made of labels the component adds itself: damage numbers
// and the like, with the label settings every entry gets.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/Label.h"
#include "ui/HUDCommon.h"

namespace ui {

// Fonts are named as the text layer knows them; whether a name is a dynamic or a bitmap font
// is the text layer's answer.
class HUDText : public engine::Component {
public:
    struct Entry {
        float time = 0.0f;
        float offset = 0.0f;
        float curX = 0.0f;
        float stay = 0.0f;
        engine::Ref<gui::Label> label;
        int randomSize = 0;
        engine::Vector3 tempPos;
        engine::Vector3 tempRot;
    };

    float yDis = 0.0f;
    std::vector<int> positionYMaxs;
    std::vector<int> positionXMaxs;
    std::string font;  // moved into the two below when the component is enabled
    std::string bitmapFont;
    std::string trueTypeFont;
    int fontSize = 20;
    gui::FontStyle fontStyle = gui::FontStyle::Normal;
    bool applyGradient = false;
    engine::Color gradientTop = engine::Color::white();
    engine::Color gradienBottom{0.7f, 0.7f, 0.7f, 1.0f};
    gui::LabelEffect effect = gui::LabelEffect::None;
    engine::Color effectColor = engine::Color::black();
    engine::Vector2 effectDistance;
    engine::AnimationCurve offsetCurve = hud::defaultOffsetCurve();
    engine::AnimationCurve horizontalCurve = hud::defaultHorizontalCurve();
    engine::AnimationCurve alphaCurve = hud::defaultAlphaCurve();
    engine::AnimationCurve scaleCurve = hud::defaultScaleCurve();
    std::vector<Entry> mList;
    std::vector<Entry> mUnused;
    int counter = 0;
    bool mUseDynamicFont = false;

    // trueTypeFont when set, else bitmapFont when set, else font.
    const std::string& ambigiousFont() const;
    // A dynamic font name sets trueTypeFont and clears the others; any other name sets
    // bitmapFont and clears the others.
    void setAmbigiousFont(const std::string& name);
    bool isVisible() const { return !mList.empty(); }

    // Shows one entry for stayDuration seconds, in colour c unless c is (0, 0, 0, 0); with
    // obj it shows obj's text and keeps the entries in order of their start.
    void Add(const std::optional<std::string>& obj, engine::Color c, float stayDuration);

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    Entry& Create();
    bool isDynamic(const std::string& name) const;
};

}  // namespace ui
