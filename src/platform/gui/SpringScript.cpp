// Spring for scripts.
#include <stdexcept>

#include "platform/gui/GuiScript.h"
#include "platform/gui/Spring.h"
#include "platform/script/Registry.h"

namespace gui {

namespace {

// Exposes Spring to scripts, with a wrapper that turns the object pointer a script passes into the
// reference Spring::begin needs, and throws when it is null.
Spring* begin(engine::SceneObject* o, engine::Vector3 target, float strength) {
    if (!o) throw std::invalid_argument("Spring.Begin needs an object");
    return &Spring::begin(*o, target, strength);
}

}  // namespace

void registerSpring(script::Registry& r) {
    using S = Spring;
    // Begin goes through the wrapper above, which has no default strength, unlike the C++ call.
    // The step itself is not bound.
    r.cls<S>("UI.Spring", "Eases an object's local position to a target")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&S::target>("target", "Where the local position goes")
        .variable<&S::strength>("strength", "How fast it gets there")
        .variable<&S::onFinished>("onFinished", "Called once on arrival")
        .function<&begin>("Begin", "Starts the spring of an object (added when missing)")
        .end();
}

}  // namespace gui
