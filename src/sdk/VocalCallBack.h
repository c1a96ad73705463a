// The voice-chat bridge: scripts start logins, recordings, playback, recognition and
// transfers; every result reaches one script function as (event type, JSON text).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/natives/VoiceChatSdk.h"
#include "platform/script/Reference.h"

namespace sdk {

class VocalCallBack : public engine::Component {
public:
    script::FunctionRef luaFun;
    std::string recordPath;  // WriteableDir + "vocal/", set by Init
    bool bLogin = false;     // set by a successful login, never cleared

    void SetLuaFun(script::FunctionRef f1);
    void CallLuaFun(const std::string& type, const std::string& jsondata);
    // Until Init has run, the other operations do nothing (RecordStartRequest answers 0).
    void Init(uint32_t appid);
    void Login(const std::string& roleid, const std::string& serverid);
    void Logout();
    int RecordStartRequest(int speech, const std::string& ext);
    void RecordStopRequest();
    void RecordStartPlayRequest(const std::string& recordPath, const std::string& url);
    void RecordStopPlayRequest();
    void SpeechSetLanguage(int speechlanguage, int outlanguage);
    void SpeechStartRequest(const std::string& path, const std::string& ext);
    void UploadFileRequest(const std::string& filePath, const std::string& fileid);
    void DownLoadFileRequest(const std::string& url, const std::string& fileid);
    void ImRecordVolume(const natives::VoiceNotice& data);

    // The SDK in use: the engine's service, or an inert one.
    natives::VoiceChatSdk& voiceSdk() { return *sdk_; }

    void awake() override;
    void update() override;
    void onDestroy() override;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    // The current time as a Windows file time: 100-nanosecond intervals since 1601-01-01 UTC.
    static int64_t windowsFileTime();

private:
    void info(const std::string& text);
    void onLogin(const natives::VoiceLoginResp& resp);
    void onStop(const natives::VoiceStopRecordResp& resp);
    void onStopUpload(const natives::VoiceUploadResp& resp);
    void onStopSpeech(const natives::VoiceSpeechResp& resp);
    void onPlay(const natives::VoicePlayResp& resp);
    void onSpeech(const natives::VoiceSpeechResp& resp);
    void onUpload(const natives::VoiceUploadResp& resp);
    void onDownload(const natives::VoiceDownloadResp& resp);
    void sendUpload(const natives::VoiceUploadResp& resp);
    void sendSpeech(const natives::VoiceSpeechResp& resp);
    // Wraps a member as an SDK handler that does nothing once this component is gone.
    template <class Resp>
    std::function<void(const Resp&)> handler(void (VocalCallBack::*member)(const Resp&));

    natives::VoiceChatSdk* sdk_ = nullptr;
    natives::InertVoiceChatSdk inert_;
    bool initialised_ = false;
    int volumeHandler_ = 0;
};

}  // namespace sdk
