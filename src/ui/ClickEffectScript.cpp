// ClickEffect for scripts: the receiver of touch starts and clicks.
#include "platform/script/Registry.h"
#include "ui/ClickEffect.h"
#include "ui/UiScript.h"

namespace ui {

void registerClickEffect(script::Registry& r) {
    r.cls<ClickEffect>("ClickEffect", "Reports single-touch starts and left clicks to a script")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&ClickEffect::SetLuaFun>(
            "SetLuaFun", "c:SetLuaFun(f): f(Vector2) as one touch begins, f(Vector3) on a click")
        .end();
}

}  // namespace ui
