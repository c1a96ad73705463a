// A one-line text entry: typed text, Backspace, submit on Return.
#pragma once

#include <string>

#include "platform/engine/Ref.h"
#include "platform/gui/Label.h"
#include "platform/gui/PointerHandler.h"
#include "platform/script/Delegate.h"

namespace gui {

// Selected by a press (the camera sends keys to the selected object). `label` shows the
// value. onChange runs after every edit, onSubmit on Return; both are event-delegate lists.
class InputField : public engine::Component, public PointerHandler {
public:
    engine::Ref<Label> label;
    int characterLimit = 0;  // 0: no limit (code points)
    script::Delegate<void()> onSubmit;
    script::Delegate<void()> onChange;

    const std::string& value() const { return value_; }
    // Sets the text (cut to the limit); onChange when it changed.
    void setValue(std::string text);
    // Appends typed text, as far as the limit allows.
    void insert(const std::string& text);
    void backspace();
    void submit();
    bool isSelected() const { return selected_; }

    PointerEventMask handledEvents() const override;
    void onPointerEvent(const PointerEvent& event) override;

private:
    void show();

    std::string value_;
    bool selected_ = false;
};

}  // namespace gui
