// TweenShake for scripts.
#include "world/TweenShake.h"
#include "world/WorldScript.h"

#ifdef TAVRIN_WORLD_HAS_TWEEN_SHAKE
#include "platform/script/Registry.h"
#endif

namespace world {

void registerTweenShake(script::Registry& r) {
#ifdef TAVRIN_WORLD_HAS_TWEEN_SHAKE
    r.cls<TweenShake>("TweenShake", "A tween that shakes its object around where it started")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&TweenShake::range>("range", "The largest step of the shake")
        .end();
#else
    (void)r;  // the widget toolkit's tweens are not part of this build
#endif
}

}  // namespace world
