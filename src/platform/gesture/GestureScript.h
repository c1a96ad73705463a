// The gesture layer's script classes: the gesture record, the swipe directions and the
// Gestures library of subscriptions.
#pragma once

namespace script {
class Registry;
}

namespace gesture {

void registerScriptClasses(script::Registry& registry);

}  // namespace gesture
