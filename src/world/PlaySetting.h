// Settings panel of test builds: the background blur, three quality levels, a global
// colour-fade value and the monitor's text. The panel's parts come with the test scene as
// children of the component's object; the panel draws their toggles and scrollbar itself.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "world/CreateNPCCamera.h"
#include "world/FPS_and_Memory.h"

namespace world {

class PlaySetting : public engine::Component {
public:
    // A part of the panel found by its path; the switch state is held here.
    struct Toggle {
        engine::Ref<engine::SceneObject> object;
        bool isOn = false;
        bool present() const { return object.get() != nullptr; }
    };
    struct Scrollbar {
        engine::Ref<engine::SceneObject> object;
        float value = 0;
    };

    engine::Ref<engine::SceneObject> panelRT;
    Toggle gaussianBlur, boxBlur;
    Toggle qualityLow, qualityMid, qualityHigh;
    Scrollbar sb;
    engine::Ref<CreateNPCCamera> CNC;
    engine::Ref<FPS_and_Memory> fps;
    engine::Ref<engine::SceneObject> fpsTextObject;
    std::string fpsText;
    bool openPanel = false;

    // 0 opens or closes the panel, 1 applies the blur toggles, 2 the quality toggles.
    void ButtonClick(int index);
    // "_DiscolorVal" follows the scrollbar.
    void OnSliderDiscolorValueChange();

    void start() override;
    void update() override;
    // Runs the panel's button presses of the frame before.
    void lateUpdate() override;
    void onGUI() override;

private:
    std::vector<int> clicked_;
    void switchPanel();
    void applyBlur();
    void applyQuality();
};

}  // namespace world
