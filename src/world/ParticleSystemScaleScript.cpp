// ParticleSystemScale for scripts: the scale to apply and the call that applies one.
#include "platform/script/Registry.h"
#include "world/ParticleSystemScale.h"
#include "world/WorldScript.h"

namespace world {

void registerParticleSystemScale(script::Registry& r) {
    r.cls<ParticleSystemScale>("ParticleSystemScale",
                               "Scales an effect's particles and feeds its materials")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&ParticleSystemScale::SetScaleInParticleSystem>(
            "SetScaleInParticleSystem",
            "p:SetScaleInParticleSystem(s): multiplies every start size by s.x")
        .variable<&ParticleSystemScale::psScale>(
            "psScale", "The scale applied on start (none if any part is 0)")
        .end();
}

}  // namespace world
