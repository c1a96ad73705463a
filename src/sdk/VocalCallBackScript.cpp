// VocalCallBack for scripts: the voice-chat bridge's operations.
#include <stdexcept>

#include "platform/script/Registry.h"
#include "sdk/SdkScript.h"
#include "sdk/VocalCallBack.h"

namespace sdk {

namespace {
// Scripts hand the volume notification over as its number.
void imRecordVolume(VocalCallBack* self, int volume) {
    // This is a free function and not a member, so a call without a component reaches it with a
    // null self and has to be stopped before self is used.
    if (!self) throw std::invalid_argument("VocalCallBack.ImRecordVolume: no component");
    // Wrapping the number as a volume notice sends it down the same path as one from the SDK. The
    // script function gets "Volume" with the number as text, and this works before Init as well,
    // because ImRecordVolume does not check for it.
    self->ImRecordVolume(natives::VoiceVolumeNotify{volume});
}
}  // namespace

// Makes the voice bridge's requests callable from scripts. SetLuaFun belongs before Init, and Init
// before the remaining requests, which return without an event until it has run.
void registerVocalCallBack(script::Registry& r) {
    using V = VocalCallBack;
    // CallLuaFun is not bound, so scripts cannot send events of their own choice through the
    // bridge; ImRecordVolume is the one event they can raise directly.
    r.cls<V>("VocalCallBack", "Voice-chat bridge: results arrive as (type, JSON text)")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&V::SetLuaFun>("SetLuaFun", "Sets the function that receives (type, jsondata)")
        .function<&imRecordVolume>("ImRecordVolume", "Reports a recording volume as \"Volume\"")
        .function<&V::Init>("Init", "Starts the SDK with the application id; \"Init\" follows")
        .function<&V::Login>("Login", "Logs the role into a server; \"Login\" follows")
        .function<&V::Logout>("Logout", "Logs out of the voice service")
        .function<&V::RecordStartRequest>("RecordStartRequest",
                                          "Starts recording a new file; returns the SDK's code")
        .function<&V::RecordStopRequest>(
            "RecordStopRequest",
            "Stops recording; \"RecordStop\", \"Upload\", \"RecordSpeech\" follow")
        .function<&V::RecordStartPlayRequest>("RecordStartPlayRequest",
                                              "Plays a file or URL; \"RecordPlay\" follows")
        .function<&V::RecordStopPlayRequest>("RecordStopPlayRequest", "Stops playback")
        .function<&V::SpeechSetLanguage>("SpeechSetLanguage",
                                         "Sets recognition input (3 = English) and output")
        .function<&V::SpeechStartRequest>("SpeechStartRequest",
                                          "Recognises a recorded file; \"RecordSpeech\" follows")
        .function<&V::UploadFileRequest>("UploadFileRequest", "Uploads a file; \"Upload\" follows")
        .function<&V::DownLoadFileRequest>("DownLoadFileRequest",
                                           "Downloads a recording; \"Download\" follows")
        .end();
}

}  // namespace sdk
