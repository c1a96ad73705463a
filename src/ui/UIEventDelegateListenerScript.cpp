// UIEventDelegateListener for scripts. Scripts name a list by the component that owns it: an
// input field (its submit list, or its change list for the change entry) or a tween (its
// finished list).
#include <stdexcept>

#include "platform/gui/InputField.h"
#include "platform/gui/TweenBase.h"
#include "platform/script/Registry.h"
#include "ui/UIEventDelegateListener.h"
#include "ui/UiScript.h"

namespace ui {

namespace {

using L = UIEventDelegateListener;
// Matters for an input field alone, where Change selects one list and the other two values the
// submit list. A tween has a single list here, so listOf ignores the value for it.
enum class Which { Submit, Change, Finished };

// The casts are tried in order, and the result is a reference into the owner, so the entry is
// added to or removed from the owner's own list. A null owner fails both casts and ends in the
// exception, as does a component of another type.
L::EventList& listOf(engine::Component* owner, Which which) {
    if (auto* field = dynamic_cast<gui::InputField*>(owner))
        return which == Which::Change ? field->onChange : field->onSubmit;
    if (auto* tween = dynamic_cast<gui::TweenBase*>(owner)) return tween->onFinished;
    throw std::invalid_argument("needs an input field or a tween, the owner of the list");
}

// Turns a null listener into an error the script can read, before the member call in onList would
// dereference it.
L& self(L* l) {
    if (!l) throw std::invalid_argument("needs a listener");
    return *l;
}

// Makes one plain function per operation and list, with the listener as first argument. An Add_
// and its Del_ must be registered with the same Which, or the removal would search a list that the
// entry was not added to.
template <void (L::*Op)(L::EventList&), Which W>
void onList(L* l, engine::Component* owner) {
    (self(l).*Op)(listOf(owner, W));
}

}  // namespace

// Exposes the operations through onList, so scripts pass the owning component and need no type for
// the list itself.
void registerUIEventDelegateListener(script::Registry& r) {
    r.cls<L>("UIEventDelegateListener",
             "Submit, change and finished events of an object for scripts")
        .base<engine::Component>()
        .component()
        .addable()
        .method<&onList<&L::Add_OnSubmit, Which::Submit>>(
            "Add_OnSubmit", "l:Add_OnSubmit(owner): the owner's list calls onSubmit")
        .method<&onList<&L::Del_OnSubmit, Which::Submit>>(
            "Del_OnSubmit", "l:Del_OnSubmit(owner): removes that entry again")
        .method<&onList<&L::Add_OnChange, Which::Change>>(
            "Add_OnChange", "l:Add_OnChange(owner): the owner's list calls onChange")
        .method<&onList<&L::Del_OnChange, Which::Change>>(
            "Del_OnChange", "l:Del_OnChange(owner): removes that entry again")
        .method<&onList<&L::Add_OnFinished, Which::Finished>>(
            "Add_OnFinished", "l:Add_OnFinished(owner): the owner's list calls onFinished")
        .method<&onList<&L::Del_OnFinished, Which::Finished>>(
            "Del_OnFinished", "l:Del_OnFinished(owner): removes that entry again")
        .function<&L::Get>("Get",
                           "UIEventDelegateListener.Get(go): the listener, added when missing")
        .variable<&L::onSubmit>("onSubmit", "f(go) on submit")
        .variable<&L::onChange>("onChange", "f(go) on change")
        .variable<&L::onFinished>("onFinished", "f(go) when finished")
        .end();
    // The signature has to match VoidDelegate, the type of the three callback variables registered
    // above.
    r.callbackType<void(engine::SceneObject*)>(
        "UIEventDelegateListener.VoidDelegate",
        "UIEventDelegateListener.VoidDelegate(f[, self]): f(go)");
}

}  // namespace ui
