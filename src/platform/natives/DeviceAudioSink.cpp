// Samples are queued in 50 ms pieces so a stop takes effect quickly.
#include "platform/natives/DeviceAudioSink.h"

#include <chrono>
#include <thread>

#include "platform/natives/VoiceAudio.h"

#ifdef TAVRIN_NATIVES_HAS_SDL
#include <SDL.h>
#endif

namespace natives {

#ifdef TAVRIN_NATIVES_HAS_SDL
std::unique_ptr<DeviceAudioSink> DeviceAudioSink::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{}, got{};
    want.freq = kVoiceRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    // Passing 0 for allowed changes makes SDL convert from the requested format itself, so got
    // needs no check.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device == 0) {
        error = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused; without this the queue would never drain and play would wait
    // forever.
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<DeviceAudioSink>(new DeviceAudioSink(device));
}

DeviceAudioSink::~DeviceAudioSink() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool DeviceAudioSink::play(std::span<const float> samples, const std::atomic<bool>& stop) {
    constexpr std::size_t kPiece = kVoiceRate / 20;
    // At 16 kHz a piece is 800 samples, so this is 6400 bytes. The check comes before queueing, so
    // up to 9600 bytes (150 ms) can be waiting.
    constexpr Uint32 kAhead = kPiece * sizeof(float) * 2;  // keep about 100 ms queued
    for (std::size_t at = 0; at < samples.size();) {
        if (stop.load()) {
            SDL_ClearQueuedAudio(device_);
            return false;
        }
        if (SDL_GetQueuedAudioSize(device_) > kAhead) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const std::size_t n = std::min(kPiece, samples.size() - at);
        SDL_QueueAudio(device_, samples.data() + at, static_cast<Uint32>(n * sizeof(float)));
        at += n;
    }
    while (SDL_GetQueuedAudioSize(device_) > 0 && !stop.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !stop.load();
}
#else
std::unique_ptr<DeviceAudioSink> DeviceAudioSink::open(std::string& error) {
    error = "no audio device: this build has no SDL2";
    return nullptr;
}
DeviceAudioSink::~DeviceAudioSink() = default;
bool DeviceAudioSink::play(std::span<const float>, const std::atomic<bool>&) {
    return false;
}
#endif

}  // namespace natives
