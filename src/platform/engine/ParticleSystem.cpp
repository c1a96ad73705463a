/*
 * Runs a particle emitter on the frame clock. Each update passes the frame's delta to simulate,
 * which ages and removes particles first and then, while playing, emits new ones at the object's
 * position. New particles therefore start ageing only in the next step.
 */
#include "platform/engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"

namespace engine {

void ParticleSystem::awake() {
    if (playOnAwake) play();
}

void ParticleSystem::play() {
    if (!playing_) {
        time_ = 0.0f;
        emitDebt_ = 0.0f;
    }
    playing_ = true;
}

void ParticleSystem::stop() {
    playing_ = false;
}

void ParticleSystem::clear() {
    playing_ = false;
    particles_.clear();
}

float ParticleSystem::scaleFactor() const {
    switch (scalingMode) {
        case ParticleScalingMode::Hierarchy:
            return transform().lossyScale().x;
        case ParticleScalingMode::Local:
            return transform().localScale().x;
        case ParticleScalingMode::Shape:
            return 1.0f;
    }
    return 1.0f;
}

void ParticleSystem::emit(int count) {
    Vector3 at = transform().position();
    float size = startSize * scaleFactor();
    for (int i = 0; i < count; ++i) particles_.push_back({at, size, 0.0f, startLifetime});
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    for (Particle& p : particles_) p.age += dt;
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    float active = dt;
    // Counts only the part of the step inside the cycle: at time 4.75 of 5 with dt 0.5, active is
    // 0.25.
    if (!loop && time_ + dt > duration) active = std::max(0.0f, duration - time_);
    time_ += dt;
    if (loop && duration > 0.0f) time_ = std::fmod(time_, duration);
    emitDebt_ += std::max(0.0f, emissionRate) * active;
    // Emits whole particles and carries the fraction over: a debt of 2.75 emits 2 and keeps 0.75,
    // so low rates still emit.
    int whole = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(whole);
    emit(whole);
    if (!loop && time_ >= duration) playing_ = false;
}

void ParticleSystem::update() {
    simulate(static_cast<float>(engine().clock().deltaTime()));
}

}  // namespace engine
