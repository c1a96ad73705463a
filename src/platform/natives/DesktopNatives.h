// The desktop native sides, put together and lent to an engine: the Android activity, the iOS
// entry points, the sharing service and the voice-chat SDK, all backed by the development
// server's vendor services, with answers delivered to scene objects by name.
#pragma once

#include <memory>
#include <string>

#include "platform/natives/DesktopAccounts.h"
#include "platform/natives/DesktopDevice.h"
#include "platform/natives/DesktopShareService.h"
#include "platform/natives/DesktopVoiceChatSdk.h"
#include "platform/natives/DeviceAudioSink.h"

namespace engine {
class Engine;
}

namespace natives {

struct DesktopNativesOptions {
    std::string vendorUrl;  ///< "http://127.0.0.1:PORT" of tavrin-devserver's vendor services
    std::string androidReceiver = "SDKCallBack";  ///< object the activity's answers go to
    std::string iosReceiver = "SdkIosCallback";   ///< object the iOS answers go to
    DesktopAccountOptions accounts;               ///< its vendorUrl is filled from the above
    DesktopDeviceOptions device;
    DesktopVoiceOptions voice;  ///< its vendorUrl is filled from the above
    bool audioDevice = false;   ///< play voice messages on the audio device (else a null sink)
};

class DesktopNatives {
public:
    DesktopNatives(engine::Engine& engine, DesktopNativesOptions options);
    ~DesktopNatives();

    DesktopAccountSession& session() { return *session_; }
    DesktopActivity& activity() { return *activity_; }
    DesktopVoiceChatSdk& voice() { return *voice_; }
    // Blocks until the worker threads have handed over everything asked of them so far.
    void settle();
    // Lends each side to `engine` as the service of its interface.
    void provideTo(engine::Engine& engine);

private:
    DesktopDevice device_;
    std::unique_ptr<AudioSink> deviceSink_;
    std::unique_ptr<DesktopAccountSession> session_;
    std::shared_ptr<DesktopActivity> activity_;
    std::unique_ptr<DesktopPlayerClass> playerClass_;
    std::unique_ptr<DesktopIosEntryPoints> ios_;
    std::unique_ptr<DesktopShareService> share_;
    std::unique_ptr<DesktopVoiceChatSdk> voice_;
};

// Makes the desktop sides (owned by the engine's services, so they outlive every component)
// and provides each one as the engine's service of its interface.
DesktopNatives& installDesktopNatives(engine::Engine& engine, DesktopNativesOptions options);

}  // namespace natives
