// Audio for the desktop voice side: reading sound files, 16 kHz mono for recordings and
// recognition, Ogg Opus files, and the level of a stretch of samples.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace natives {

constexpr int kVoiceRate = 16000;  // recordings and recognition run at this rate

struct Pcm {
    int rate = 0;
    std::vector<float> samples;  // mono, -1..1
};

// Any file the sound-file library reads (WAV, Ogg Opus, ...), mixed down to mono.
std::optional<Pcm> readSound(const std::string& path, std::string& error);
// Linear interpolation; the same samples when the rates agree.
std::vector<float> resample(const std::vector<float>& in, int fromRate, int toRate);
// Writes 16 kHz mono samples as an Ogg Opus file.
bool writeOggOpus(const std::string& path, std::span<const float> samples16k, std::string& error);
// The level of a stretch of samples, 0..100: its RMS from -60 dBFS (0) to 0 dBFS (100).
int volumeOf(std::span<const float> samples);
std::vector<int16_t> toInt16(std::span<const float> samples);

}  // namespace natives
