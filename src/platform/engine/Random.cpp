#include "platform/engine/Random.h"

namespace engine {

void Random::seed(std::uint64_t s) {
    state_ = 0;
    inc_ = (s << 1u) | 1u;
    next();
    state_ += s;
    next();
}

std::uint32_t Random::next() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ull + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::value() {
    // 24 random bits: every result is exactly representable and strictly below 1.
    return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f);
}

float Random::range(float min, float max) {
    if (!(max > min)) return min;
    float v = min + (max - min) * value();
    return v < max ? v : min;  // rounding may reach max for huge ranges
}

int Random::rangeInt(int min, int max) {
    if (max <= min) return min;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps the result unbiased for spans that do not divide 2^32.
    std::uint64_t limit = (std::uint64_t(1) << 32) - ((std::uint64_t(1) << 32) % span);
    std::uint64_t r;
    do r = next();
    while (r >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        float x = value() * 2.0f - 1.0f;
        float y = value() * 2.0f - 1.0f;
        if (x * x + y * y < 1.0f) return {x, y};
    }
}

}  // namespace engine
