// Where the desktop voice side plays recordings: a null sink that counts what it was given.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

namespace natives {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Plays 16 kHz mono samples; returns early (false) once `stop` is set. Called on the
    // voice side's playback thread.
    virtual bool play(std::span<const float> samples, const std::atomic<bool>& stop) = 0;
};

// Plays nothing. `pace` 1 takes as long as the sound lasts, 0 returns at once.
class NullAudioSink final : public AudioSink {
public:
    explicit NullAudioSink(double pace = 0) : pace_(pace) {}
    bool play(std::span<const float> samples, const std::atomic<bool>& stop) override;
    // Samples and sounds played to the end so far (any thread).
    uint64_t samplesPlayed() const { return samples_.load(); }
    uint64_t soundsPlayed() const { return sounds_.load(); }

private:
    double pace_;
    std::atomic<uint64_t> samples_{0};
    std::atomic<uint64_t> sounds_{0};
};

}  // namespace natives
