// Sprite for scripts.
#include "platform/gui/GuiScript.h"
#include "platform/gui/Sprite.h"
#include "platform/script/Registry.h"

namespace gui {

// Registers Sprite for scripts as an addable widget, with its atlas, name and draw type as
// settable fields.
void registerSprite(script::Registry& r) {
    using S = Sprite;
    // Widget is the base here, not Component. The type numbers follow the order of SpriteType.
    r.cls<S>("UI.Sprite", "A widget drawing one sprite of an atlas")
        .base<Widget>()
        .component()
        .addable()
        .variable<&S::atlas>("atlas", "The atlas drawn from")
        .variable<&S::spriteName>("spriteName", "The sprite's name in the atlas")
        .variable<&S::type>("type", "0 simple, 1 nine-sliced")
        .function<&S::makePixelPerfect>("MakePixelPerfect", "Takes the sprite's own size")
        .end();
}

}  // namespace gui
