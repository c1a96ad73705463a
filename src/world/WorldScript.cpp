// The world subsystem's script classes, in the order of their script API listing.
#include "world/WorldScript.h"

namespace world {

void registerScriptClasses(script::Registry& registry) {
    registerBezier(registry);
    registerBezierSpline(registry);
    registerCreateNPCCamera(registry);
    registerLineScript(registry);
    registerMainCity(registry);
    registerMainCityCollider(registry);
    registerMetaCreature(registry);
    registerParticleSystemScale(registry);
    registerPrefabData(registry);
    registerShotScreen(registry);
    registerSplineWalker(registry);
    registerTweenShake(registry);
}

}  // namespace world
