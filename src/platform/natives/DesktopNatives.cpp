/*
 * Builds the desktop sides around one shared account session and lends them to the engine as
 * services. The vendor URL and the optional audio sink are put into the options before the parts
 * that read them are made. Answers from the session's jobs become engine messages to a named
 * object. The services are raw pointers, so this object must outlive their users.
 */
#include "platform/natives/DesktopNatives.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Messages.h"

namespace natives {

namespace {
AnswerFn answerTo(engine::Engine& engine, std::string object) {
    return
        [&engine, object = std::move(object)](const std::string& method, const std::string& text) {
            engine::postMessage(engine, object, method, text);
        };
}
}  // namespace

DesktopNatives::DesktopNatives(engine::Engine& engine, DesktopNativesOptions options)
    : device_(options.device) {
    // Overwrites any URL set in the nested options, so both parts use the same server.
    options.accounts.vendorUrl = options.vendorUrl;
    options.voice.vendorUrl = options.vendorUrl;
    session_ = std::make_unique<DesktopAccountSession>(options.accounts, device_);
    activity_ =
        std::make_shared<DesktopActivity>(*session_, answerTo(engine, options.androidReceiver));
    playerClass_ = std::make_unique<DesktopPlayerClass>(activity_);
    ios_ =
        std::make_unique<DesktopIosEntryPoints>(*session_, answerTo(engine, options.iosReceiver));
    share_ = std::make_unique<DesktopShareService>(*session_);
    if (options.audioDevice) {
        std::string error;
        // Opened before the voice SDK, which receives the sink through its options. A failure is
        // only logged and leaves options.voice.sink as it was.
        deviceSink_ = DeviceAudioSink::open(error);
        if (deviceSink_)
            options.voice.sink = deviceSink_.get();
        else
            engine.log().warning("voice messages play to a null sink: " + error);
    }
    voice_ = std::make_unique<DesktopVoiceChatSdk>(options.voice);
    voice_->setLog([&engine](const std::string& line) { engine.log().error(line); });
}

// The workers stop first: their jobs use the session and the device.
DesktopNatives::~DesktopNatives() {
    // Destroyed while deviceSink_, whose pointer it may hold, still exists.
    voice_.reset();
    session_->worker().drain();
}

void DesktopNatives::settle() {
    session_->worker().drain();
    voice_->settle();
}

void DesktopNatives::provideTo(engine::Engine& engine) {
    engine.services().provide<AndroidPlayerClass>(playerClass_.get());
    engine.services().provide<IosEntryPoints>(ios_.get());
    engine.services().provide<ShareService>(share_.get());
    engine.services().provide<VoiceChatSdk>(voice_.get());
}

DesktopNatives& installDesktopNatives(engine::Engine& engine, DesktopNativesOptions options) {
    DesktopNatives& d = engine.services().emplace<DesktopNatives>(engine, std::move(options));
    d.provideTo(engine);
    return d;
}

}  // namespace natives
