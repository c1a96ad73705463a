/*
 * Simulates playback by stepping through the samples in short chunks, sleeping for each one's
 * scaled duration and checking for a stop in between.
 */
#include "platform/natives/AudioSink.h"

#include <chrono>
#include <thread>

#include "platform/natives/VoiceAudio.h"

namespace natives {

bool NullAudioSink::play(std::span<const float> samples, const std::atomic<bool>& stop) {
    constexpr std::size_t kChunk = kVoiceRate / 20;  // 50 ms
    for (std::size_t at = 0; at < samples.size(); at += kChunk) {
        if (stop.load()) return false;
        const std::size_t n = std::min(kChunk, samples.size() - at);
        if (pace_ > 0)
            std::this_thread::sleep_for(
                std::chrono::duration<double>(pace_ * static_cast<double>(n) / kVoiceRate));
        // Counted per chunk, so a stopped sound still adds the chunks already passed.
        samples_.fetch_add(n);
    }
    sounds_.fetch_add(1);
    return true;
}

}  // namespace natives
