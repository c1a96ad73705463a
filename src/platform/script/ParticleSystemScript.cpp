// Particle systems for scripts: play, stop and clear, and their emission settings.
#include "platform/engine/ParticleSystem.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

namespace {

// Gives a count instead of the particle container, narrowed from size_t to int so that scripts get
// an ordinary number.
int particleCount(const engine::ParticleSystem& p) {
    return static_cast<int>(p.particles().size());
}

}  // namespace

// The settings are bound as data members, so a script's assignment goes to the field, with no
// setter and no range check here. isPlaying and particleCount are read-only: scripts change
// emission through Play, Stop and Clear. Stop lets living particles age out, while Clear removes
// them at once. particleCount can be bound like a member because its parameter is the particle
// system.
void registerParticleSystem(Registry& r) {
    using engine::ParticleSystem;
    r.cls<ParticleSystem>("ParticleSystem", "Emits particles while playing")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&ParticleSystem::play>("Play", "p:Play(): starts emitting")
        .function<&ParticleSystem::stop>("Stop",
                                         "p:Stop(): stops emitting; living particles age out")
        .function<&ParticleSystem::clear>("Clear", "p:Clear(): stops and removes every particle")
        .readOnly<&ParticleSystem::isPlaying>("isPlaying", "Whether it emits")
        .readOnly<&particleCount>("particleCount", "Particles alive")
        .variable<&ParticleSystem::startSize>("startSize",
                                              "Size of new particles (scaled by the transform)")
        .variable<&ParticleSystem::startLifetime>("startLifetime", "Seconds a particle lives")
        .variable<&ParticleSystem::emissionRate>("emissionRate", "Particles a second while playing")
        .variable<&ParticleSystem::duration>("duration", "Seconds of one emission cycle")
        .variable<&ParticleSystem::loop>("loop", "Whether the cycle repeats")
        .variable<&ParticleSystem::material>("material", "The material particles are drawn with")
        .end();
}

}  // namespace script
