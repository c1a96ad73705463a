// Playback to the computer's audio device (SDL2), for runs with a desktop window.
#pragma once

#include <memory>
#include <string>

#include "platform/natives/AudioSink.h"

namespace natives {

class DeviceAudioSink final : public AudioSink {
public:
    // The default output device at 16 kHz mono; nullptr with `error` set when there is none
    // (or the build has no SDL2).
    static std::unique_ptr<DeviceAudioSink> open(std::string& error);
    ~DeviceAudioSink() override;
    bool play(std::span<const float> samples, const std::atomic<bool>& stop) override;

private:
    explicit DeviceAudioSink(unsigned device) : device_(device) {}
    unsigned device_;
};

}  // namespace natives
