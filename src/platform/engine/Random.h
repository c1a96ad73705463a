// The engine's seedable random source: one per Engine, so a seeded run repeats exactly.
#pragma once

#include <cstdint>

#include "platform/engine/Vector2.h"

namespace engine {

// A small permuted congruential generator. Not for secrets: effects and game-play jitter only.
class Random {
public:
    static constexpr std::uint64_t kDefaultSeed = 0x853c49e6748fea9bull;

    Random() { seed(kDefaultSeed); }
    explicit Random(std::uint64_t s) { seed(s); }

    void seed(std::uint64_t s);
    // Uniform in [0, 1).
    float value();
    // Uniform in [min, max); min itself when the range is empty.
    float range(float min, float max);
    // Uniform integer in [min, max); min itself when the range is empty.
    int rangeInt(int min, int max);
    // Uniform point inside the unit circle (rejection sampling, so the density is even).
    Vector2 insideUnitCircle();
    std::uint32_t next();

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

}  // namespace engine
