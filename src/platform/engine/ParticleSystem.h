// A particle emitter: start size and lifetime, emission rate, scaling mode, play and stop, and
// the material its particles are drawn with.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

namespace engine {

// Which scale of the object acts on the particles.
enum class ParticleScalingMode { Hierarchy, Local, Shape };

struct Particle {
    Vector3 position;  // world position at emission
    float size = 0.0f;
    float age = 0.0f;
    float lifetime = 0.0f;
};

class ParticleSystem : public Component {
public:
    float startSize = 1.0f;
    float startLifetime = 5.0f;
    float emissionRate = 10.0f;  // particles per second while playing
    float duration = 5.0f;       // seconds of one emission cycle
    bool loop = true;
    bool playOnAwake = true;
    ParticleScalingMode scalingMode = ParticleScalingMode::Local;
    // The renderer's material (owned by the asset system).
    Ref<Material> material;

    void play();
    // Stops emitting; particles alive keep ageing until they die.
    void stop();
    // Stops and removes every particle.
    void clear();
    bool isPlaying() const { return playing_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Seconds into the current emission cycle.
    float time() const { return time_; }
    // The factor the scaling mode takes from the transform (x component).
    float scaleFactor() const;

    void awake() override;
    void update() override;
    // Advances the simulation by `dt` seconds (update() uses the frame's delta).
    void simulate(float dt);

private:
    void emit(int count);

    std::vector<Particle> particles_;
    float time_ = 0.0f;
    float emitDebt_ = 0.0f;
    bool playing_ = false;
};

}  // namespace engine
