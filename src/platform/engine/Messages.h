// Messages to scene objects by method name: how a phone's native side answers a component
// that it only knows by its object's name.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Engine;
class SceneObject;

// Mixed into a component type whose methods take messages. A message names a method and
// carries one text.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    // Runs the method named `method`; false when this type has none of that name.
    virtual bool receiveMessage(std::string_view method, const std::string& text) = 0;
};

template <class T>
using MessageMethod = void (T::*)(const std::string&);
template <class T>
using MessageEntry = std::pair<std::string_view, MessageMethod<T>>;

// The usual receiveMessage body: looks `method` up in a fixed table of member functions.
template <class T>
bool callMessageMethod(T& self, std::span<const MessageEntry<T>> table, std::string_view method,
                       const std::string& text) {
    for (const auto& [name, fn] : table)
        if (name == method) {
            (self.*fn)(text);
            return true;
        }
    return false;
}

// Calls `method` on every active, enabled component of `object` that has it, in component
// order; returns how many took it.
int sendMessage(SceneObject& object, std::string_view method, const std::string& text);

// Any thread. At the start of the next frame, sends the message to the active object named
// `objectName` (Engine::findObject). A message that finds no object or no method is logged
// as a warning and dropped.
void postMessage(Engine& engine, std::string objectName, std::string method, std::string text);

}  // namespace engine
