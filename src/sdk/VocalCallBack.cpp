// Replies come from the SDK's update on the main thread, each through the handler given with
// its request; the bridge keeps no record of pending requests.
#include "sdk/VocalCallBack.h"

#include <chrono>

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "resources/BaseUtil.h"
#include "sdk/JsonText.h"

namespace sdk {

namespace {
// Passes voice requests from scripts to the voice SDK and turns each reply into an event type and
// a text for one script function. awake chooses the SDK, Init opens the gate that the other
// requests check, and update keeps the SDK running so that replies arrive. A request hands over a
// member wrapped by handler; that member logs the reply, picks the fields for success or failure
// and ends in CallLuaFun. Numbers inside the JSON texts are sent as strings.
constexpr const char* kTag = "[Vocal] ";
}  // namespace

void VocalCallBack::awake() {
    sdk_ = engine().services().find<natives::VoiceChatSdk>();
    // Falls back to the inert SDK so that sdk_ is never null after awake; update and the requests
    // use it without a check.
    if (!sdk_) sdk_ = &inert_;
}

void VocalCallBack::update() {
    // Runs whether or not Init has been called, so it relies on awake alone.
    sdk_->update();
}

void VocalCallBack::onDestroy() {
    // A handler number of 0 means none was registered, which is the case when Init never ran.
    if (volumeHandler_)
        sdk_->removeNotificationHandler(natives::kRecordVolumeNotify, volumeHandler_);
    volumeHandler_ = 0;
    // Depends on a login having succeeded at some time, since Logout leaves bLogin as it is.
    if (bLogin) sdk_->logout();
}

void VocalCallBack::info(const std::string& text) {
    engine().log().info(kTag + text);
}

template <class Resp>
std::function<void(const Resp&)> VocalCallBack::handler(
    void (VocalCallBack::*member)(const Resp&)) {
    // Resp is deduced from the member's parameter, so each member can only be given to a request
    // with the matching reply type. The Ref is looked up when the reply comes, not when the
    // request is made.
    return [self = engine::Ref<VocalCallBack>(*this), member](const Resp& resp) {
        if (VocalCallBack* v = self.get()) (v->*member)(resp);
    };
}

int64_t VocalCallBack::windowsFileTime() {
    using namespace std::chrono;
    // The span is 134774 days, or 11644473600 seconds, at ten million intervals a second.
    constexpr int64_t kUnixEpochAsFileTime = 116444736000000000;  // 1970-01-01 from 1601-01-01
    const auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
    // Dividing nanoseconds by 100 gives the 100-nanosecond unit. One second after the start of
    // 1970 is 1000000000 / 100 = 10000000 intervals, so the result is 116444736010000000.
    return kUnixEpochAsFileTime + since1970.count() / 100;
}

void VocalCallBack::SetLuaFun(script::FunctionRef f1) {
    info("设置Tolvolua回调");
    // Replies look the function up on delivery, so one set here also receives answers to requests
    // made earlier.
    luaFun = std::move(f1);
}

void VocalCallBack::CallLuaFun(const std::string& type, const std::string& jsondata) {
    // Without a function the event is dropped, not queued; SetLuaFun should therefore come before
    // Init if the script wants the "Init" event.
    if (!luaFun.valid()) return;
    luaFun.tryInvoke(type, jsondata);
}

void VocalCallBack::Init(uint32_t appid) {
    recordPath = resources::BaseUtil::WriteableDir() + "vocal/";
    // Guards against a second registration when Init is called again, which would report each
    // volume twice.
    if (!volumeHandler_)
        volumeHandler_ = sdk_->addNotificationHandler(
            natives::kRecordVolumeNotify,
            [self = engine::Ref<VocalCallBack>(*this)](const natives::VoiceNotice& notice) {
                if (VocalCallBack* v = self.get()) v->ImRecordVolume(notice);
            });
    const int code = sdk_->initialise(0, appid, recordPath, false, false);
    // Marks that Init has run, not that it succeeded. A script learns of a failure from a nonzero
    // "result" in the "Init" event.
    initialised_ = true;
    if (code != 0)
        info(fmt::format("Tolvo语音初始化失败...{}", code));
    else
        info("Tolvo语音初始化成功...");
    CallLuaFun("Init", jsonObject({{"result", std::to_string(code)}}));
}

void VocalCallBack::Login(const std::string& roleid, const std::string& serverid) {
    if (!initialised_) return;
    // The role id serves as both nickname and uid: role 42 gives both entries the text 42.
    const std::string account = jsonObject({{"nickname", roleid}, {"uid", roleid}});
    sdk_->login(account, serverid, {"0x001", "0x002"}, 0, handler(&VocalCallBack::onLogin));
}

void VocalCallBack::onLogin(const natives::VoiceLoginResp& resp) {
    const std::string result = std::to_string(resp.result);
    // A failed login leaves bLogin untouched and sends the SDK's message in place of the user's
    // data.
    if (resp.result != 0) {
        info(fmt::format("Tolvina语音登录失败，错误消息：{}", resp.msg));
        CallLuaFun("Login", jsonObject({{"result", result}, {"msg", resp.msg}}));
        return;
    }
    bLogin = true;
    sdk_->setRecordInfo(true);
    info(fmt::format("Tolvina语音登录成功，昵称:{},用户ID:{}", resp.nickname, resp.userId));
    CallLuaFun("Login", jsonObject({{"result", result},
                                    {"nickname", resp.nickname},
                                    {"userid", std::to_string(resp.userId)}}));
}

void VocalCallBack::Logout() {
    // No handler is passed, so no event follows for the script.
    if (initialised_) sdk_->logout();
}

// The doubled slash after the directory is the path format's own and is kept.
int VocalCallBack::RecordStartRequest(int speech, const std::string& ext) {
    if (!initialised_) return 0;
    // The clock gives the file its name, so recordings started at different times get different
    // files. The path reaches the script later, in the "RecordStop" event, and not from this call.
    const std::string path = fmt::format("{}/{}.amr", recordPath, windowsFileTime());
    return sdk_->startRecord(path, speech, ext);
}

void VocalCallBack::RecordStopRequest() {
    if (!initialised_) return;
    // One stop hands over three handlers, for the recording, its upload and its recognition. Each
    // reply becomes its own event, so a script should treat them separately.
    sdk_->stopRecord(handler(&VocalCallBack::onStop), handler(&VocalCallBack::onStopUpload),
                     handler(&VocalCallBack::onStopSpeech));
}

void VocalCallBack::onStop(const natives::VoiceStopRecordResp& resp) {
    info("Tolvina语音停止录音返回:" + resp.path);
    const std::string result = std::to_string(resp.result);
    // The entries depend on the result: path and time exist only when it is 0, msg only when it is
    // not. A script has to read "result" first; ext is there in both cases.
    if (resp.result != 0)
        CallLuaFun("RecordStop",
                   jsonObject({{"result", result}, {"msg", resp.msg}, {"ext", resp.ext}}));
    else
        CallLuaFun("RecordStop", jsonObject({{"result", result},
                                             {"path", resp.path},
                                             {"time", std::to_string(resp.time)},
                                             {"ext", resp.ext}}));
}

// Shared by the upload after a recording and by UploadFileRequest. Both arrive as "Upload", so
// fileid is what a script has to tell them apart.
void VocalCallBack::sendUpload(const natives::VoiceUploadResp& resp) {
    const std::string result = std::to_string(resp.result);
    if (resp.result != 0)
        CallLuaFun("Upload",
                   jsonObject({{"result", result}, {"msg", resp.msg}, {"fileid", resp.fileid}}));
    else
        CallLuaFun(
            "Upload",
            jsonObject({{"result", result}, {"url", resp.fileurl}, {"fileid", resp.fileid}}));
}

// Shared by recognition after a recording and by SpeechStartRequest; both arrive as
// "RecordSpeech". The recognised text replaces msg when the result is 0, and url and ext go along
// either way.
void VocalCallBack::sendSpeech(const natives::VoiceSpeechResp& resp) {
    const std::string result = std::to_string(resp.result);
    if (resp.result != 0)
        CallLuaFun(
            "RecordSpeech",
            jsonObject(
                {{"result", result}, {"msg", resp.msg}, {"url", resp.url}, {"ext", resp.ext}}));
    else
        CallLuaFun(
            "RecordSpeech",
            jsonObject(
                {{"result", result}, {"text", resp.text}, {"url", resp.url}, {"ext", resp.ext}}));
}

void VocalCallBack::onStopUpload(const natives::VoiceUploadResp& resp) {
    info("停止录音Tolvina语音上传返回:" + resp.fileurl);
    if (resp.result != 0)
        info("停止录音Tolvina语音上传失败:" + resp.msg);
    else
        info("停止录音Tolvina语音上传成功:" + resp.fileurl);
    sendUpload(resp);
}

void VocalCallBack::onStopSpeech(const natives::VoiceSpeechResp& resp) {
    info("停止录音Tolvina语音识别返回:" + resp.text);
    sendSpeech(resp);
}

void VocalCallBack::RecordStartPlayRequest(const std::string& path, const std::string& url) {
    if (!initialised_) return;
    // The url is passed twice, the second time as the extra text. onPlay reads the reply's ext as
    // the url, which lets the script match the result to its request.
    sdk_->startPlay(path, url, url, handler(&VocalCallBack::onPlay));
}

void VocalCallBack::onPlay(const natives::VoicePlayResp& resp) {
    const std::string result = std::to_string(resp.result);
    if (resp.result != 0) {
        info("Tolvina语音播放失败");
        // The play reply has its error text in describe, but the script still gets it as "msg",
        // like the other failures.
        CallLuaFun("RecordPlay",
                   jsonObject({{"result", result}, {"msg", resp.describe}, {"url", resp.ext}}));
        return;
    }
    info("Tolvina语音播放成功");
    CallLuaFun("RecordPlay", jsonObject({{"result", result}, {"url", resp.ext}}));
}

void VocalCallBack::RecordStopPlayRequest() {
    if (initialised_) sdk_->stopPlay();
}

void VocalCallBack::SpeechSetLanguage(int speechlanguage, int outlanguage) {
    if (initialised_) sdk_->setSpeechLanguage(speechlanguage, outlanguage);
}

void VocalCallBack::SpeechStartRequest(const std::string& path, const std::string& ext) {
    if (!initialised_) return;
    // Uses the file at path as it is, without adding recordPath; ext is the caller's own text for
    // the reply.
    sdk_->speechFile(path, ext, handler(&VocalCallBack::onSpeech), 0, "");
}

void VocalCallBack::onSpeech(const natives::VoiceSpeechResp& resp) {
    info("Tolvina语音识别返回");
    info(resp.result != 0 ? "Tolvina语音识别失败" : "Tolvina语音识别成功");
    sendSpeech(resp);
}

void VocalCallBack::UploadFileRequest(const std::string& filePath, const std::string& fileid) {
    if (!initialised_) return;
    sdk_->upload(filePath, fileid, handler(&VocalCallBack::onUpload));
}

void VocalCallBack::onUpload(const natives::VoiceUploadResp& resp) {
    if (resp.result != 0)
        info("Tolvina语音上传失败:" + resp.msg);
    else
        info("Tolvina语音上传成功:" + resp.fileurl);
    sendUpload(resp);
}

void VocalCallBack::DownLoadFileRequest(const std::string& url, const std::string& fileid) {
    if (!initialised_) return;
    // Downloads go to recordPath, the directory that recordings use, so Init must have set it.
    sdk_->download(url, recordPath, fileid, handler(&VocalCallBack::onDownload));
}

void VocalCallBack::onDownload(const natives::VoiceDownloadResp& resp) {
    const std::string result = std::to_string(resp.result);
    if (resp.result != 0) {
        info("Tolvina语音下载失败:" + resp.msg);
        CallLuaFun("Download",
                   jsonObject({{"result", result}, {"msg", resp.msg}, {"fileid", resp.fileid}}));
        return;
    }
    info("Tolvina语音下载成功:" + resp.filename);
    // The script gets the file's name from the reply; percent is a number sent as text, like the
    // result.
    CallLuaFun("Download", jsonObject({{"result", result},
                                       {"filename", resp.filename},
                                       {"percent", std::to_string(resp.percent)},
                                       {"fileid", resp.fileid}}));
}

void VocalCallBack::ImRecordVolume(const natives::VoiceNotice& data) {
    // The notice is a variant, and any kind other than a volume is ignored. The data here is the
    // bare number and not a JSON object: volume 30 sends the text 30.
    if (const auto* volume = std::get_if<natives::VoiceVolumeNotify>(&data))
        CallLuaFun("Volume", std::to_string(volume->volume));
}

}  // namespace sdk
