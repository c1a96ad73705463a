// UIEventDelegateListener: get-or-add and the three handlers' list entries.
#include "ui/UIEventDelegateListener.h"

#include <memory>

#include "platform/engine/Ref.h"

namespace ui {

// Finds or adds the listener on an object and supplies, for each kind of event, a list entry that
// calls the matching handler.
UIEventDelegateListener* UIEventDelegateListener::Get(engine::SceneObject* go) {
    if (!go) return nullptr;
    if (auto* l = go->getComponent<UIEventDelegateListener>()) return l;
    return &go->addComponent<UIEventDelegateListener>();
}

const UIEventDelegateListener::EventList::Entry& UIEventDelegateListener::entry(Kind kind) {
    EventList::Entry& e = entries_[kind];
    // The function is built on first request and kept, so later calls for that kind return the
    // same one. It holds a Ref and does nothing once that yields null.
    if (!e.fn) {
        engine::Ref<UIEventDelegateListener> self(*this);
        e.fn = std::make_shared<const EventList::Fn>([self, kind] {
            UIEventDelegateListener* l = self.get();
            if (!l) return;
            if (kind == kSubmit) l->OnSubmit();
            if (kind == kChange) l->OnChange();
            if (kind == kFinished) l->OnFinished();
        });
    }
    return e;
}

void UIEventDelegateListener::fire(const VoidDelegate& d) {
    if (d) d(&sceneObject());
}

}  // namespace ui
