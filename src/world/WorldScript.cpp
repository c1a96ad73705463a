// The world subsystem's script classes, in the order of their script API listing.
#include "world/WorldScript.h"

namespace world {

void registerScriptClasses(script::Registry& registry) {
    registerBezier(registry);
    registerBezierSpline(registry);
    registerLineScript(registry);
    registerParticleSystemScale(registry);
    registerPrefabData(registry);
    registerSplineWalker(registry);
}

}  // namespace world
