// Text names of the key codes.
#include "platform/engine/KeyCode.h"

#include <array>
#include <string>

namespace engine {

namespace {

// Maps key codes to text and back through one table indexed by the enumerator's value. Both
// directions read the same table, so they cannot disagree. The table is filled from runs of
// consecutive enumerators, which ties it to the order in the KeyCode enum.
constexpr int kCount = static_cast<int>(KeyCode::Count);

const std::array<std::string, kCount>& names() {
    // Built on the first call and kept until the program ends, which keeps the views returned by
    // keyCodeName valid.
    static const std::array<std::string, kCount> table = [] {
        std::array<std::string, kCount> t;
        t[0] = "None";
        for (int i = 0; i < 26; ++i) t[int(KeyCode::A) + i] = std::string(1, char('A' + i));
        for (int i = 0; i < 10; ++i) t[int(KeyCode::Digit0) + i] = "Digit" + std::to_string(i);
        for (int i = 0; i < 12; ++i) t[int(KeyCode::F1) + i] = "F" + std::to_string(i + 1);
        // Must follow the enum order from ArrowUp to RightAlt, as entry i names the code ArrowUp +
        // i.
        const char* rest[] = {"ArrowUp",     "ArrowDown",    "ArrowLeft", "ArrowRight",
                              "Space",       "Return",       "Escape",    "Tab",
                              "Backspace",   "Delete",       "LeftShift", "RightShift",
                              "LeftControl", "RightControl", "LeftAlt",   "RightAlt"};
        for (int i = 0; i < int(std::size(rest)); ++i) t[int(KeyCode::ArrowUp) + i] = rest[i];
        return t;
    }();
    return table;
}

}  // namespace

std::string_view keyCodeName(KeyCode key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < kCount ? std::string_view(names()[i]) : std::string_view("None");
}

std::optional<KeyCode> parseKeyCode(std::string_view name) {
    const auto& t = names();
    // Starts at 1 so that "None" is not found.
    for (int i = 1; i < kCount; ++i)
        if (t[i] == name) return static_cast<KeyCode>(i);
    return std::nullopt;
}

}  // namespace engine
