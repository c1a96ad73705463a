// Script registration of the tweening library: Tween, Sequence, Ease and the callback types.
#pragma once

namespace script {
class Registry;
}

namespace tween {

class TweenManager;

// Registers the library into the registry's state; scripts' tweens live in `manager`, which
// must outlive the state.
void registerTweens(script::Registry& registry, TweenManager& manager);

}  // namespace tween
