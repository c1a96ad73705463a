/*
 * Converts between sound files and the mono float samples the voice side works on, with libsndfile
 * doing the decoding and encoding. Reading mixes the channels down but keeps the file's own rate,
 * so input at another rate has to go through the resampler before it is written as Opus or used as
 * 16 kHz audio. The functions share no state. File errors come back through the error string and
 * an empty or false result.
 */
#include "platform/natives/VoiceAudio.h"

#include <algorithm>
#include <cmath>

#include <sndfile.h>

namespace natives {

std::optional<Pcm> readSound(const std::string& path, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // No handle exists after a failed open, so the library's reason is fetched with a null
        // one.
        error = "cannot read sound file " + path + ": " + sf_strerror(nullptr);
        return std::nullopt;
    }
    // Samples arrive interleaved, so the buffer holds frames times channels values.
    std::vector<float> frames(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    Pcm pcm;
    pcm.rate = info.samplerate;
    // Sized by the frames really read, so a file that ends early gives fewer samples rather than
    // trailing silence.
    pcm.samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(got, 0)));
    for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c) sum += frames[i * info.channels + c];
        pcm.samples[i] = sum / static_cast<float>(info.channels);
    }
    return pcm;
}

std::vector<float> resample(const std::vector<float>& in, int fromRate, int toRate) {
    if (fromRate == toRate || in.empty() || fromRate <= 0) return in;
    const double step = static_cast<double>(fromRate) / toRate;
    // For example, 48000 to 16000 gives a step of 3, so 9 input samples become 3, taken at
    // positions 0, 3 and 6.
    const auto n = static_cast<std::size_t>(static_cast<double>(in.size()) / step);
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double pos = static_cast<double>(i) * step;
        const auto a = static_cast<std::size_t>(pos);
        // The last input sample has no right neighbour and is held instead.
        const float x0 = in[a], x1 = a + 1 < in.size() ? in[a + 1] : x0;
        out[i] = x0 + (x1 - x0) * static_cast<float>(pos - static_cast<double>(a));
    }
    return out;
}

bool writeOggOpus(const std::string& path, std::span<const float> samples16k, std::string& error) {
    SF_INFO info{};
    info.samplerate = kVoiceRate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // Speech is recognised from these files again: the best quality the encoder has.
    double level = 0.0;
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
    const auto n = static_cast<sf_count_t>(samples16k.size());
    const bool ok = sf_writef_float(file, samples16k.data(), n) == n;
    // The reason must be read before sf_close, which frees the handle.
    if (!ok) error = "cannot write " + path + ": " + sf_strerror(file);
    sf_close(file);
    return ok;
}

int volumeOf(std::span<const float> samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    const double rms = std::sqrt(sum / static_cast<double>(samples.size()));
    // Digital silence stops here because log10(0) is minus infinity.
    if (rms <= 0) return 0;
    const double db = 20 * std::log10(rms);
    // An RMS of 0.1 is -20 dB, which gives 40 / 60 * 100 = 66.7, rounded to 67.
    return static_cast<int>(std::lround(std::clamp((db + 60) / 60 * 100, 0.0, 100.0)));
}

std::vector<int16_t> toInt16(std::span<const float> samples) {
    std::vector<int16_t> out(samples.size());
    // Clamping comes before scaling so that loud samples saturate instead of wrapping; -1 becomes
    // -32767.
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767));
    return out;
}

}  // namespace natives
