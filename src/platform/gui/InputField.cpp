// Input field edits.
#include "platform/gui/InputField.h"

#include "platform/gui/TextMeasurer.h"

namespace gui {

namespace {

// Funnels each edit into setValue: insert and backspace build a whole new string, and setValue
// cuts it, stores it, refreshes the label and only then runs onChange, so the callback finds value
// and label up to date. Pointer events enter through onPointerEvent, where a press selects the
// field and key or submit events lead to backspace and submit.
std::string cutToLimit(const std::string& s, int limit) {
    if (limit <= 0) return s;
    std::size_t i = 0;
    for (int n = 0; i < s.size() && n < limit; ++n) nextCodePoint(s, i);
    return s.substr(0, i);
}

}  // namespace

void InputField::show() {
    if (Label* l = label.get()) l->setText(value_);
}

void InputField::setValue(std::string text) {
    text = cutToLimit(text, characterLimit);
    // Compared after the cut, so typing into a full field counts as no change and onChange stays
    // quiet.
    if (text == value_) return;
    value_ = std::move(text);
    show();
    if (onChange) onChange();
}

void InputField::insert(const std::string& text) {
    setValue(value_ + text);
}

void InputField::backspace() {
    if (value_.empty()) return;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to remove a whole code point: for bytes
    // 61 C3 A9, end goes from 2 to 1 and 61 remains.
    std::size_t end = value_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(value_[end]) & 0xC0) == 0x80) --end;
    setValue(value_.substr(0, end));
}

void InputField::submit() {
    if (onSubmit) onSubmit();
}

PointerEventMask InputField::handledEvents() const {
    return eventBit(PointerEventKind::Press) | eventBit(PointerEventKind::Submit) |
           eventBit(PointerEventKind::Key);
}

void InputField::onPointerEvent(const PointerEvent& e) {
    switch (e.kind) {
        case PointerEventKind::Press:
            if (e.state) selected_ = true;
            break;
        case PointerEventKind::Submit:
            submit();
            break;
        case PointerEventKind::Key:
            if (e.key == engine::KeyCode::Backspace) backspace();
            break;
        default:
            break;
    }
}

}  // namespace gui
