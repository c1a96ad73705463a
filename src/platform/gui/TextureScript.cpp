// Texture widget for scripts.
#include "platform/gui/GuiScript.h"
#include "platform/gui/Texture.h"
#include "platform/script/Registry.h"

namespace gui {

// Registers the widget as UI.Texture on top of Widget, with its two names and uv rectangle;
// textureName is a plain field, so setting it stores the string and leaves the drawn texture
// alone.
void registerTexture(script::Registry& r) {
    using T = Texture;
    r.cls<T>("UI.Texture", "A widget drawing a texture")
        .base<Widget>()
        .component()
        .addable()
        .variable<&T::textureName>("textureName", "The texture asset's name")
        .variable<&T::materialName>("materialName", "The material's name")
        .variable<&T::uvRect>("uvRect", "The part of the texture drawn, 0..1 with v up")
        .end();
}

}  // namespace gui
