// Centre-on-child for scripts.
#include "platform/gui/CenterOnChild.h"
#include "platform/gui/GuiScript.h"
#include "platform/script/Registry.h"

namespace gui {

namespace {

// Exposes CenterOnChild to scripts through one chain of registrations. CenterOn goes by way of
// this free function because the member takes a reference while a script hands over a pointer, so
// a null target leaves the view as it is instead of being dereferenced.
void centerOn(CenterOnChild* c, engine::SceneObject* target) {
    if (target) c->centerOn(*target);
}

}  // namespace

void registerCenterOnChild(script::Registry& r) {
    using C = CenterOnChild;
    r.cls<C>("UI.CenterOnChild", "Springs the nearest child onto the clip's centre after a drag")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&C::springStrength>("springStrength", "Strength of the spring")
        .variable<&C::onCenter>("onCenter", "Called with the centred child")
        .readOnly<&C::centeredObject>("centeredObject", "The child centred last")
        .function<&C::recenter>("Recenter", "Centres the nearest child now")
        .method<&centerOn>("CenterOn", "Centres a given child")
        .end();
}

}  // namespace gui
