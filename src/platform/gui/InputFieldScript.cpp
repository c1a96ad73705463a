// Input field for scripts.
#include "platform/gui/GuiScript.h"
#include "platform/gui/InputField.h"
#include "platform/script/Registry.h"

namespace gui {

// Makes the input field usable from scripts, which share the edit path of C++ callers: writing
// value, Insert and Backspace all end in setValue, with its limit and its onChange call.
void registerInputField(script::Registry& r) {
    using I = InputField;
    // characterLimit is bound as a bare field, so lowering it leaves the present text alone until
    // the next edit cuts it.
    r.cls<I>("UI.InputField", "One line of text entry")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&I::label>("label", "The label showing the value")
        .variable<&I::characterLimit>("characterLimit", "Most characters (0: no limit)")
        .variable<&I::onSubmit>("onSubmit", "Return pressed")
        .variable<&I::onChange>("onChange", "The value changed")
        .property<&I::value, &I::setValue>("value", "The text")
        .readOnly<&I::isSelected>("isSelected", "Whether it was pressed")
        .function<&I::insert>("Insert", "Types text")
        .function<&I::backspace>("Backspace", "Removes the last character")
        .function<&I::submit>("Submit", "Submits the value")
        .end();
}

}  // namespace gui
