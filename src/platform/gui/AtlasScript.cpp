// Atlas for scripts: the sprite table's field form.
#include <string>

#include "platform/gui/Atlas.h"
#include "platform/gui/GuiScript.h"
#include "platform/script/Registry.h"

namespace gui {

namespace {

// Exposes the atlas's parallel arrays to scripts as plain variables, plus a lookup by name.
// Scripts need no refresh call after assigning an array, because the lookup goes through
// Atlas::find, which compares the arrays with its table first.
bool hasSprite(Atlas* a, const std::string& name) {
    return a->find(name) != nullptr;
}

}  // namespace

void registerAtlas(script::Registry& r) {
    using A = Atlas;
    // Sprites pair up by position: the name at index 2 owns numbers 8 to 11 of the rectangles and
    // of the borders.
    r.cls<A>("UI.Atlas", "Named sprites of one texture")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&A::spriteNames>("spriteNames", "Sprite names")
        .variable<&A::spriteRects>(
            "spriteRects", "Four numbers per sprite: x, y (from the top-left), width, height")
        .variable<&A::spriteBorders>("spriteBorders",
                                     "Four numbers per sprite: left, bottom, right, top borders")
        .variable<&A::textureName>("textureName", "The texture asset drawn from")
        .method<&hasSprite>("HasSprite", "Whether a sprite of that name exists")
        .end();
}

}  // namespace gui
