// TextureExpression for scripts: start an animation, its frame time and name.
#include "platform/script/Registry.h"
#include "ui/TextureExpression.h"
#include "ui/UiScript.h"

namespace ui {

void registerTextureExpression(script::Registry& r) {
    using T = TextureExpression;
    r.cls<T>("TextureExpression", "A sprite frame animation over name_1, name_2, ...")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&T::SetTexture>("SetTexture", "t:SetTexture(name): plays name_1, name_2, ...")
        .variable<&T::frameTime>("frameTime", "Seconds per frame")
        .variable<&T::eName>("eName", "The animation's name; empty: stopped")
        .end();
}

}  // namespace ui
