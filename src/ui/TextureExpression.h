// A sprite frame animation over the sprites eName_1, eName_2, ... of the sprite's atlas.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/gui/Sprite.h"

namespace ui {

class TextureExpression : public engine::Component {
public:
    float frameTime = 0.2f;  // seconds of game time per frame
    int curIndex = 1;
    std::string eName;
    engine::Ref<gui::Sprite> uiSprite;
    float nowTime = 0.0f;

    // Starts the animation of textureName from its first frame.
    void SetTexture(const std::string& textureName);

    void start() override;
    // One frame per frameTime; past the atlas's last frame it starts again at 1.
    void fixedUpdate() override;

private:
    void show(const std::string& name);
};

}  // namespace ui
