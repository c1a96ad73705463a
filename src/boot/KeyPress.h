// Mouse-button and key presses of the engine's GUI events, handed to two static callback lists
// so that code can react to presses without polling.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"

namespace boot {

// Callbacks taking one number, each kept under the token its add returned.
class KeyPressList {
public:
    using Callback = std::function<void(int)>;
    int add(Callback callback);
    // Whether the token named a callback.
    bool remove(int token);
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    // Calls every callback in the order added (one removed meanwhile is skipped).
    void invoke(int value);

private:
    struct Entry {
        int token;
        Callback callback;
    };
    std::vector<Entry> entries_;
    int next_ = 1;
};

class KeyPress : public engine::Component {
public:
    // The mouse button number (0 = primary) of each mouse event in a frame where a key or
    // button went down.
    static inline KeyPressList On_MouseDown;
    // The key code (engine::KeyCode's number) of each key event with a key in such a frame.
    static inline KeyPressList On_KeyDown;

    void onGUI() override;
};

}  // namespace boot
