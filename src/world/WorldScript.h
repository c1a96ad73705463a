// Script registration of the world classes, at the global level.
#pragma once

namespace script {
class Registry;
}

namespace world {

void registerScriptClasses(script::Registry& registry);

// One per class, in <Class>Script.cpp; registerScriptClasses runs them in this order.
void registerAcceleration(script::Registry& registry);
void registerBezier(script::Registry& registry);
void registerBezierSpline(script::Registry& registry);
void registerCreateNPCCamera(script::Registry& registry);
void registerFPS_and_Memory(script::Registry& registry);
void registerLineScript(script::Registry& registry);
void registerMainCity(script::Registry& registry);
void registerMainCityCollider(script::Registry& registry);
void registerMetaCreature(script::Registry& registry);
void registerParticleSystemScale(script::Registry& registry);
void registerPrefabData(script::Registry& registry);
void registerSceneCtrl(script::Registry& registry);
void registerShotScreen(script::Registry& registry);
void registerSplineWalker(script::Registry& registry);
void registerTweenShake(script::Registry& registry);

}  // namespace world
