// The world subsystem's script classes, in the order of their script API listing.
#include "world/WorldScript.h"

namespace world {

void registerScriptClasses(script::Registry& registry) {
    registerAcceleration(registry);
    registerBezier(registry);
    registerBezierSpline(registry);
    registerCreateNPCCamera(registry);
    registerFPS_and_Memory(registry);
    registerLineScript(registry);
    registerMainCity(registry);
    registerMainCityCollider(registry);
    registerMetaCreature(registry);
    registerParticleSystemScale(registry);
    registerPrefabData(registry);
    registerSceneCtrl(registry);
    registerShotScreen(registry);
    registerSplineWalker(registry);
    registerTweenShake(registry);
}

}  // namespace world
