// The voice-chat SDK's programming interface: operations, reply records, and the queue and
// notification registry through which replies reach the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace natives {

struct VoiceLoginResp {
    int result = 0;
    std::string msg;
    uint64_t userId = 0;
    std::string nickname;
};
struct VoiceStopRecordResp {
    int result = 0;
    std::string msg;
    std::string path;
    int time = 0;  // whole seconds, rounded up
    std::string ext;
};
struct VoiceUploadResp {
    int result = 0;
    std::string msg;
    std::string fileurl;
    std::string fileid;
};
struct VoiceSpeechResp {
    int result = 0;
    std::string msg;
    std::string text;
    std::string url;
    std::string ext;
};
struct VoicePlayResp {
    unsigned result = 0;
    std::string describe;
    std::string ext;
};
struct VoiceDownloadResp {
    int result = 0;
    std::string msg;
    std::string filename;
    int percent = 0;
    std::string fileid;
};
struct VoiceVolumeNotify {
    int volume = 0;  // 0..100
};

// The notification code of the recording volume.
constexpr uint32_t kRecordVolumeNotify = 102421;
// What a notification carries: the volume, or a text for codes without a record of their own.
using VoiceNotice = std::variant<VoiceVolumeNotify, std::string>;

// Replies and notifications are queued from any thread and handed out only by update() on
// the main thread; nothing else of the SDK calls back.
class VoiceChatSdk {
public:
    using LoginHandler = std::function<void(const VoiceLoginResp&)>;
    using StopHandler = std::function<void(const VoiceStopRecordResp&)>;
    using UploadHandler = std::function<void(const VoiceUploadResp&)>;
    using SpeechHandler = std::function<void(const VoiceSpeechResp&)>;
    using PlayHandler = std::function<void(const VoicePlayResp&)>;
    using DownloadHandler = std::function<void(const VoiceDownloadResp&)>;
    using NoticeHandler = std::function<void(const VoiceNotice&)>;
    using LogFn = std::function<void(const std::string&)>;

    virtual ~VoiceChatSdk() = default;

    // 0 on success.
    virtual int initialise(int context, uint32_t appId, const std::string& path, bool testMode,
                           bool overseas) = 0;
    virtual void login(const std::string& account, const std::string& serverId,
                       const std::vector<std::string>& wildcards, int readStatus,
                       LoginHandler handler) = 0;
    virtual void logout() = 0;
    virtual void setRecordInfo(bool reportVolume) = 0;
    virtual int startRecord(const std::string& path, int speech, const std::string& ext) = 0;
    // The stop record first, then the upload and the recognition of the recording.
    virtual void stopRecord(StopHandler stop, UploadHandler upload, SpeechHandler speech) = 0;
    virtual void startPlay(const std::string& path, const std::string& url, const std::string& ext,
                           PlayHandler handler) = 0;
    virtual void stopPlay() = 0;
    virtual void setSpeechLanguage(int input, int output) = 0;
    virtual void speechFile(const std::string& path, const std::string& ext, SpeechHandler handler,
                            int type, const std::string& url) = 0;
    virtual void upload(const std::string& path, const std::string& fileId,
                        UploadHandler handler) = 0;
    virtual void download(const std::string& url, const std::string& dir, const std::string& fileId,
                          DownloadHandler handler) = 0;

    // The event registry. Handlers of one code run in the order added; a code whose list
    // becomes empty is dropped. Returns an id for removeNotificationHandler.
    int addNotificationHandler(uint32_t code, NoticeHandler handler);
    void removeNotificationHandler(uint32_t code, int id);
    std::size_t notificationCodes() const;

    // Main thread, once per frame: runs the replies and notifications queued since the last
    // call, in queue order. A handler that throws is logged; the others still run.
    void update();
    // Where handler errors go (none: dropped).
    void setLog(LogFn log);

    // Any thread.
    void queueReply(std::function<void()> reply);
    void queueNotice(uint32_t code, VoiceNotice notice);
    std::size_t queued() const;

private:
    struct Item {
        std::function<void()> reply;  // empty for a notification
        uint32_t code = 0;
        VoiceNotice notice;
    };
    void deliverNotice(uint32_t code, const VoiceNotice& notice);
    void logError(const std::string& text);

    mutable std::mutex queueMutex_;
    std::vector<Item> queue_;       // under queueMutex_
    std::vector<Item> delivering_;  // main thread
    bool dispatching_ = false;      // main thread
    mutable std::mutex registryMutex_;
    std::map<uint32_t, std::vector<std::pair<int, NoticeHandler>>>
        handlers_;           // under registryMutex_
    int nextHandlerId_ = 1;  // under registryMutex_
    std::mutex logMutex_;
    LogFn log_;  // under logMutex_
};

// Does nothing; codes are 0 and no reply ever comes.
class InertVoiceChatSdk : public VoiceChatSdk {
public:
    int initialise(int, uint32_t, const std::string&, bool, bool) override { return 0; }
    void login(const std::string&, const std::string&, const std::vector<std::string>&, int,
               LoginHandler) override {}
    void logout() override {}
    void setRecordInfo(bool) override {}
    int startRecord(const std::string&, int, const std::string&) override { return 0; }
    void stopRecord(StopHandler, UploadHandler, SpeechHandler) override {}
    void startPlay(const std::string&, const std::string&, const std::string&,
                   PlayHandler) override {}
    void stopPlay() override {}
    void setSpeechLanguage(int, int) override {}
    void speechFile(const std::string&, const std::string&, SpeechHandler, int,
                    const std::string&) override {}
    void upload(const std::string&, const std::string&, UploadHandler) override {}
    void download(const std::string&, const std::string&, const std::string&,
                  DownloadHandler) override {}
};

}  // namespace natives
