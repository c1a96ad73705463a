// TextureExpression: the frame steps of the sprite animation.
#include "ui/TextureExpression.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace ui {

// Plays numbered sprites by changing the sprite's name on fixed updates. start and SetTexture show
// frame 1 and reset curIndex, and fixedUpdate advances it while eName is not empty.
void TextureExpression::show(const std::string& name) {
    if (gui::Sprite* s = uiSprite.get()) s->spriteName = name;
}

void TextureExpression::start() {
    if (!uiSprite) uiSprite = sceneObject().getComponent<gui::Sprite>();
    curIndex = 1;
    if (!eName.empty()) show(eName + "_1");
}

void TextureExpression::SetTexture(const std::string& textureName) {
    if (!uiSprite) uiSprite = sceneObject().getComponent<gui::Sprite>();
    curIndex = 1;
    show(textureName + "_1");
    eName = textureName;
    nowTime = 0.0f;
}

void TextureExpression::fixedUpdate() {
    if (eName.empty()) return;
    const float now = static_cast<float>(engine().clock().time());
    if (!(now - nowTime > frameTime)) return;
    nowTime = now;
    std::string name = eName + "_" + std::to_string(curIndex);
    const gui::Sprite* s = uiSprite.get();
    const gui::Atlas* atlas = s ? s->atlas.get() : nullptr;
    // Looking the name up finds the end: with a_1 to a_3 in the atlas, a_4 is missing, so a_1 is
    // shown and curIndex goes on to 2.
    if (!atlas || !atlas->find(name)) {
        curIndex = 1;
        name = eName + "_1";
    }
    show(name);
    ++curIndex;
}

}  // namespace ui
