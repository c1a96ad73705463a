// TweenShake for scripts.
#include "world/TweenShake.h"
#include "world/WorldScript.h"

#include "platform/script/Registry.h"

namespace world {

// Only range is bound: onUpdate() scales it by the factor into mRange at each unfinished step, so
// a changed range applies from the next one.
void registerTweenShake(script::Registry& r) {
    r.cls<TweenShake>("TweenShake", "A tween that shakes its object around where it started")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&TweenShake::range>("range", "The largest step of the shake")
        .end();
}

}  // namespace world
