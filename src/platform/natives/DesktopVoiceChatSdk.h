// The desktop voice-chat side: a WAV file as the microphone, Ogg Opus recordings, uploads and
// downloads through the vendor services' voice store, playback to an audio sink and English
// recognition. Replies are queued from its own threads and handed out by update().
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/natives/AudioSink.h"
#include "platform/natives/SpeechRecognizer.h"
#include "platform/natives/VendorClient.h"
#include "platform/natives/VoiceChatSdk.h"
#include "platform/natives/WorkerThread.h"

namespace natives {

struct DesktopVoiceOptions {
    std::string vendorUrl;        ///< "http://127.0.0.1:PORT"
    std::string microphoneWav;    ///< what the microphone hears; empty: no microphone
    double microphonePace = 1.0;  ///< 1: the file is heard in real time; 0: all at once
    SpeechRecognizerOptions speech;
    AudioSink* sink = nullptr;  ///< none: a null sink of the SDK's own
};

// Codes of startRecord.
namespace VoiceRecordCode {
constexpr int Started = 0, NoMicrophone = 1, Busy = 2, NotInitialised = 3;
}

class DesktopVoiceChatSdk final : public VoiceChatSdk {
public:
    explicit DesktopVoiceChatSdk(DesktopVoiceOptions options);
    ~DesktopVoiceChatSdk() override;

    int initialise(int context, uint32_t appId, const std::string& path, bool testMode,
                   bool overseas) override;
    void login(const std::string& account, const std::string& serverId,
               const std::vector<std::string>& wildcards, int readStatus,
               LoginHandler handler) override;
    void logout() override;
    void setRecordInfo(bool reportVolume) override { reportVolume_ = reportVolume; }
    int startRecord(const std::string& path, int speech, const std::string& ext) override;
    void stopRecord(StopHandler stop, UploadHandler upload, SpeechHandler speech) override;
    void startPlay(const std::string& path, const std::string& url, const std::string& ext,
                   PlayHandler handler) override;
    void stopPlay() override { stopPlayback_ = true; }
    void setSpeechLanguage(int input, int output) override;
    void speechFile(const std::string& path, const std::string& ext, SpeechHandler handler,
                    int type, const std::string& url) override;
    void upload(const std::string& path, const std::string& fileId, UploadHandler handler) override;
    void download(const std::string& url, const std::string& dir, const std::string& fileId,
                  DownloadHandler handler) override;

    // Blocks until the reply threads have queued everything asked of them so far.
    void settle();
    bool loggedIn() const { return loggedIn_; }

private:
    struct Recording {
        std::string path, ext;
        std::vector<float> samples;  // 16 kHz, under recordMutex_
    };
    void capture(std::vector<float> microphone);
    VoiceUploadResp uploadNow(const std::string& path, const std::string& fileId);
    VoiceSpeechResp recogniseNow(const std::string& path, const std::string& ext,
                                 const std::string& url);
    VoicePlayResp playNow(const std::string& path, const std::string& url, const std::string& ext);

    DesktopVoiceOptions options_;
    NullAudioSink ownSink_;
    SpeechRecognizer recognizer_;
    std::atomic<bool> initialised_{false};
    std::atomic<bool> loggedIn_{false};
    std::atomic<bool> reportVolume_{false};
    std::atomic<int> speechInput_{3};
    std::atomic<bool> stopCapture_{false};
    std::atomic<bool> stopPlayback_{false};
    std::mutex recordMutex_;
    std::unique_ptr<Recording> recording_;  // under recordMutex_
    std::thread captureThread_;             // main thread
    std::unique_ptr<VendorClient> client_;  // reply worker only
    WorkerThread playback_;
    WorkerThread worker_;  // last: its jobs use everything above
};

}  // namespace natives
