// Source of input events, asked once at the start of every frame to feed them into Input.
#pragma once

#include <cstdint>

namespace engine {

class Input;

class InputDriver {
public:
    virtual ~InputDriver() = default;
    // Called by Input::update after the per-frame flags were cleared. `frame` is the number of
    // the frame being started, as Clock::frameCount() reports it to that frame's updates.
    virtual void feed(Input& input, std::int64_t frame) = 0;
};

}  // namespace engine
