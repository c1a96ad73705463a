// Presses from the GUI passes to the static callback lists.
#include "boot/KeyPress.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GuiEvent.h"
#include "platform/engine/Input.h"

namespace boot {

// Tokens start at 1 and count upwards without reuse, so a token kept after its removal does not
// hit a newer callback.
int KeyPressList::add(Callback callback) {
    entries_.push_back({next_, std::move(callback)});
    return next_++;
}

bool KeyPressList::remove(int token) {
    return std::erase_if(entries_, [token](const Entry& e) { return e.token == token; }) > 0;
}

void KeyPressList::invoke(int value) {
    // A copy: callbacks may add or remove callbacks.
    const std::vector<Entry> now = entries_;
    for (const Entry& e : now) {
        // The live list is asked again before each call, so a callback removed by an earlier one
        // does not run. One added during the pass is not in the copy and waits for the next
        // invoke.
        const bool still = std::any_of(entries_.begin(), entries_.end(),
                                       [&](const Entry& x) { return x.token == e.token; });
        // Calling an empty std::function would throw std::bad_function_call.
        if (still && e.callback) e.callback(value);
    }
}

void KeyPress::onGUI() {
    engine::Engine& e = engine();
    const engine::GuiEvent* ev = e.currentGuiEvent();
    if (!ev || !e.input().anyKeyDown()) return;
    if (ev->isMouse()) {
        if (!On_MouseDown.empty()) On_MouseDown.invoke(ev->button);
    } else if (ev->isKey() && ev->keyCode != engine::KeyCode::None) {
        if (!On_KeyDown.empty()) On_KeyDown.invoke(static_cast<int>(ev->keyCode));
    }
}

}  // namespace boot
