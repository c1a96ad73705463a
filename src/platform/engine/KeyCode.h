// Keyboard keys the engine reports, with their text names for tools and scripts.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class KeyCode : int {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    Delete,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Count  // number of codes, not a key
};

// The enumerator's own spelling: "A", "Digit7", "F12", "ArrowUp", "LeftShift", ...
std::string_view keyCodeName(KeyCode key);
// Exact inverse of keyCodeName; None and Count are not parsed.
std::optional<KeyCode> parseKeyCode(std::string_view name);

}  // namespace engine
