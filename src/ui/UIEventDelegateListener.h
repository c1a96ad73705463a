// Hands a toolkit object's submit, change and finished events to script callbacks.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Delegate.h"

namespace ui {

class UIEventDelegateListener : public engine::Component {
public:
    using VoidDelegate = script::Delegate<void(engine::SceneObject*)>;
    // An event-delegate list of the toolkit (an input field's submit list, a tween's finished).
    using EventList = script::Delegate<void()>;

    VoidDelegate onSubmit;
    VoidDelegate onChange;
    VoidDelegate onFinished;

    UIEventDelegateListener() = default;
    // A copy gets list entries of its own: removing the copy's must not remove the original's.
    UIEventDelegateListener(const UIEventDelegateListener& other)
        : Component(other),
          onSubmit(other.onSubmit),
          onChange(other.onChange),
          onFinished(other.onFinished) {}

    // The listener on go, added when go has none.
    static UIEventDelegateListener* Get(engine::SceneObject* go);

    // Each adds to `list` one entry that calls this listener's handler; Del_ removes it again.
    void Add_OnSubmit(EventList& list) { list = list + EventList(entry(kSubmit)); }
    void Del_OnSubmit(EventList& list) { list = list - EventList(entry(kSubmit)); }
    void Add_OnChange(EventList& list) { list = list + EventList(entry(kChange)); }
    void Del_OnChange(EventList& list) { list = list - EventList(entry(kChange)); }
    void Add_OnFinished(EventList& list) { list = list + EventList(entry(kFinished)); }
    void Del_OnFinished(EventList& list) { list = list - EventList(entry(kFinished)); }

    // The handlers: invoke the callback with this listener's object, each only when set.
    void OnSubmit() { fire(onSubmit); }
    void OnChange() { fire(onChange); }
    void OnFinished() { fire(onFinished); }

private:
    enum Kind { kSubmit, kChange, kFinished };
    void fire(const VoidDelegate& d);
    // One entry per handler, so removal finds exactly the one this listener added; it holds
    // the listener by handle, so a list that outlives the listener calls nothing.
    const EventList::Entry& entry(Kind kind);

    EventList::Entry entries_[3];
};

}  // namespace ui
