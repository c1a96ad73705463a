// The bridges' script event receiver: one script function called with an event name first.
#pragma once

#include <string>
#include <utility>

#include "platform/script/Reference.h"

namespace sdk {

// Calls `f` with the event's name and data; nothing when no function is set. A failing script
// is reported through the script host's log and does not reach the native side.
template <class... A>
void callEvent(const script::FunctionRef& f, const std::string& event, A&&... data) {
    if (!f.valid()) return;
    f.tryInvoke(event, std::forward<A>(data)...);
}

}  // namespace sdk
