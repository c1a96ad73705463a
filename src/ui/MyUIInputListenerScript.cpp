// MyUIInputListener for scripts: the two handlers, get-or-add and the callbacks.
#include "platform/script/Registry.h"
#include "ui/MyUIInputListener.h"
#include "ui/UiScript.h"

namespace ui {

// Publishes the listener's handlers, its get-or-add function and its fields. A script calls Get
// with an object, then assigns the callbacks; each handler reads its callback when it runs, so a
// later assignment takes effect from the next event.
void registerMyUIInputListener(script::Registry& r) {
    using L = MyUIInputListener;
    r.cls<L>("MyUIInputListener", "An input field's submit and change for scripts")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&L::OnSubmit>("OnSubmit", "l:OnSubmit(): onSubmit(go) when set")
        .function<&L::OnChange>("OnChange", "l:OnChange(): onChange(go) when set")
        .function<&L::Get>("Get", "MyUIInputListener.Get(go): the listener, added when missing")
        .variable<&L::parameter>("parameter", "Any value for the scripts' own use")
        .variable<&L::onSubmit>("onSubmit", "f(go) on submit")
        .variable<&L::onChange>("onChange", "f(go) on each change")
        .end();
    // Registers the callback signature under a name of its own, letting scripts build one with an
    // optional self.
    r.callbackType<void(engine::SceneObject*)>("MyUIInputListener.VoidDelegate",
                                               "MyUIInputListener.VoidDelegate(f[, self]): f(go)");
}

}  // namespace ui
