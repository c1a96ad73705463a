// MyUIInputListener: get-or-add, and the binding to the input field on its object.
#include "ui/MyUIInputListener.h"

#include "platform/gui/InputField.h"

namespace ui {

// Finds or adds the listener on an object and, on waking, chains it behind the input field's
// existing submit and change handlers. Without a field on the object nothing is bound.
MyUIInputListener* MyUIInputListener::Get(engine::SceneObject* go) {
    if (!go) return nullptr;
    if (auto* l = go->getComponent<MyUIInputListener>()) return l;
    return &go->addComponent<MyUIInputListener>();
}

void MyUIInputListener::awake() {
    gui::InputField* field = sceneObject().getComponent<gui::InputField>();
    if (!field) return;
    // The handlers hold a Ref and test it on each event, so they do nothing once it yields null.
    engine::Ref<MyUIInputListener> self(*this);
    field->onSubmit = field->onSubmit + script::Delegate<void()>([self] {
                          if (MyUIInputListener* l = self.get()) l->OnSubmit();
                      });
    field->onChange = field->onChange + script::Delegate<void()>([self] {
                          if (MyUIInputListener* l = self.get()) l->OnChange();
                      });
}

}  // namespace ui
