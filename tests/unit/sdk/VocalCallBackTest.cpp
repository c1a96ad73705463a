// The voice-chat bridge: what it hands the SDK and the exact event texts of every reply.
#include <gtest/gtest.h>

#include "ScriptedVoiceSdk.h"
#include "SdkFixture.h"
#include "sdk/VocalCallBack.h"

namespace sdk::test {
namespace {

// Drives the voice bridge from Lua and compares two records: voice.calls, the text of each call
// the scripted SDK received, and events(), the "kind|data" lines gathered by the Lua callback.
// Calls are recorded as they are made, but most events come from replies, so a test scripts the
// reply on voice, sends the request and then calls deliver(). Init has to come first, because the
// bridge drops other requests until then. Tests that compare only later events empty the Lua
// events table after Init.
class VocalCallBackTest : public SdkFixture {
protected:
    void SetUp() override {
        SdkFixture::SetUp();
        eng.services().provide<natives::VoiceChatSdk>(&voice);
        lua.doString(R"(
            vocal = SceneObject.New("Vocal"):AddComponent(VocalCallBack)
            vocal:SetLuaFun(record)
        )");
    }
    // The SDK is the engine's service: the bridge (which logs out when destroyed) goes first.
    void TearDown() override {
        // The lookup gives null when a test has already destroyed the object itself. The bridge
        // cannot be left to the base class: voice is a member of this class, so it is destroyed
        // before the base's members, and a late logout would reach a dead SDK.
        if (engine::SceneObject* o = eng.findObject("Vocal")) eng.destroyImmediate(*o);
        SdkFixture::TearDown();
    }
    // Lets the reply thread queue what it was asked, then runs a frame (the bridge's update
    // hands the replies out).
    void deliver() {
        // Without this wait the frame could run before the reply is queued, and events() would
        // miss it.
        voice.settle();
        eng.runFrame();
    }
    VocalCallBack* component() { return eng.findObject("Vocal")->getComponent<VocalCallBack>(); }
    // The code also picks the message: 0 gives an empty one, any other value "denied". The user id
    // 42 and "nick" are filled in even for a failure, so the failure test also shows that the
    // bridge leaves them out of its event.
    void login(int result) {
        voice.loginReply = {result, result ? "denied" : "", 42, "nick"};
        lua.doString("vocal:Init(1234) vocal:Login('1001', 's7')");
        deliver();
    }
    std::string recordDir() { return resources::BaseUtil::WriteableDir() + "vocal/"; }

    ScriptedVoiceSdk voice;
};

TEST_F(VocalCallBackTest, InitReportsTheCodeAndRegistersTheVolumeHandler) {
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so an id squeezed through
    // an int on its way from Lua would show up here as a different number.
    lua.doString("vocal:Init(4000000000)");
    EXPECT_EQ(voice.calls,
              std::vector<std::string>{"initialise(0,4000000000," + recordDir() + ",0,0)"});
    EXPECT_EQ(component()->recordPath, recordDir());
    EXPECT_EQ(voice.notificationCodes(), 1u);
    // No deliver() comes before this: Init reports its code directly, not through the reply queue.
    EXPECT_EQ(events(), R"(Init|{"result":"0"})");
    EXPECT_TRUE(logs->contains("[I] [Vocal] 设置Tolvolua回调"));
    EXPECT_TRUE(logs->contains("[I] [Vocal] Tolvo语音初始化成功..."));

    voice.initCode = -5;
    lua.doString("events = {} vocal:Init(1)");
    EXPECT_EQ(events(), R"(Init|{"result":"-5"})");
    EXPECT_TRUE(logs->contains("[I] [Vocal] Tolvo语音初始化失败...-5"));
    EXPECT_EQ(voice.notificationCodes(), 1u);  // one handler, however often Init runs
    // Destroying the component alone must take its handler out of the SDK, which drops the count
    // to 0. The object stays, so TearDown still finds it.
    eng.destroyImmediate(*component());
    EXPECT_EQ(voice.notificationCodes(), 0u);
}

TEST_F(VocalCallBackTest, SuccessfulLoginSetsBLoginAndDestructionLogsOut) {
    login(0);
    // Asserted, not just expected, because calls[1] below would read past the end if login had
    // never reached the SDK. calls[0] is the initialise call.
    ASSERT_GE(voice.calls.size(), 2u);
    EXPECT_EQ(voice.calls[1], R"(login({"nickname":"1001","uid":"1001"},s7,0x001,0x002,0))");
    EXPECT_EQ(voice.calls.back(), "setRecordInfo(1)");
    EXPECT_TRUE(component()->bLogin);
    EXPECT_EQ(events(),
              "Init|{\"result\":\"0\"}\nLogin|{\"result\":\"0\",\"nickname\":\"nick\","
              "\"userid\":\"42\"}");
    EXPECT_TRUE(logs->contains("[I] [Vocal] Tolvina语音登录成功，昵称:nick,用户ID:42"));
    eng.destroyImmediate(*eng.findObject("Vocal"));
    EXPECT_EQ(voice.calls.back(), "logout()");
}

TEST_F(VocalCallBackTest, FailedLoginNeverSetsBLoginAndDestructionDoesNotLogOut) {
    login(3);
    EXPECT_FALSE(component()->bLogin);
    // A failure carries "msg" where a success carries "nickname" and "userid".
    EXPECT_EQ(events(), "Init|{\"result\":\"0\"}\nLogin|{\"result\":\"3\",\"msg\":\"denied\"}");
    EXPECT_TRUE(logs->contains("[I] [Vocal] Tolvina语音登录失败，错误消息：denied"));
    eng.destroyImmediate(*eng.findObject("Vocal"));
    for (const auto& call : voice.calls) EXPECT_NE(call, "logout()");
}

TEST_F(VocalCallBackTest, WithoutACallbackALoginStillLogsAndSetsBLogin) {
    // The callback goes before login() runs Init, so Init's event is lost as well and events()
    // stays empty.
    lua.doString("vocal:SetLuaFun(nil)");
    login(0);
    EXPECT_TRUE(component()->bLogin);
    EXPECT_EQ(events(), "");
    EXPECT_TRUE(logs->contains("[I] [Vocal] Tolvina语音登录成功，昵称:nick,用户ID:42"));
}

TEST_F(VocalCallBackTest, RecordingGoesToAFileNamedByTheWindowsFileTime) {
    lua.doString("vocal:Init(1)");
    // The clock is read on both sides of the request, so the stamp in the file name can be checked
    // against a range without knowing its exact value.
    const int64_t before = VocalCallBack::windowsFileTime();
    EXPECT_EQ(luaNumber("vocal:RecordStartRequest(2, 'x')"), 7);
    const int64_t after = VocalCallBack::windowsFileTime();
    // A reference into the vector: another SDK call before the last use could reallocate it and
    // leave this dangling.
    const std::string& call = voice.calls.back();
    // recordDir() already ends in a slash and the bridge adds one more, so the expected path holds
    // "vocal//".
    const std::string prefix = "startRecord(" + recordDir() + "/";
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // test.
    ASSERT_EQ(call.rfind(prefix, 0), 0u) << call;
    const std::size_t dot = call.find(".amr,2,x)");
    ASSERT_NE(dot, std::string::npos) << call;
    const int64_t stamp = std::stoll(call.substr(prefix.size(), dot - prefix.size()));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    // 2026 lies between these file times: the epoch and the unit are right.
    EXPECT_GT(stamp, 133000000000000000);
    // Windows file time counts 100 ns steps from 1601. 135000000000000000 / 10^7 is 13.5 billion
    // seconds, about 427.8 years, so this bound falls in late 2028; the lower one falls in
    // mid-2022.
    EXPECT_LT(stamp, 135000000000000000);
}

struct ReplyCase {
    const char* name;
    const char* lua;
    std::function<void(ScriptedVoiceSdk&)> set;
    const char* events;
};

class VocalReplyTest : public VocalCallBackTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(VocalReplyTest, EventTextsHoldTheirKeysInOrderAsJsonStrings) {
    lua.doString("vocal:Init(1) events = {}");
    // The replies have to be in place before the request runs, since the request is what sets them
    // off.
    GetParam().set(voice);
    lua.doString(GetParam().lua);
    deliver();
    EXPECT_EQ(events(), GetParam().events);
}

const ReplyCase kReplies[] = {
    {"StopSuccess", "vocal:RecordStopRequest()",
     [](ScriptedVoiceSdk& v) {
         // One stop request brings three replies, for the recording, its upload and its speech
         // text, and their events must come out in that order. The quote in e"x checks the JSON
         // escaping.
         v.stopReply = {0, "", "/r/1.amr", 3, "e\"x"};
         v.uploadReply = {0, "", "http://h/f/1", "fid"};
         v.speechReply = {0, "", "hello world", "http://h/f/1", "e\"x"};
     },
     "RecordStop|{\"result\":\"0\",\"path\":\"/r/1.amr\",\"time\":\"3\",\"ext\":\"e\\\"x\"}\n"
     "Upload|{\"result\":\"0\",\"url\":\"http://h/f/1\",\"fileid\":\"fid\"}\n"
     "RecordSpeech|{\"result\":\"0\",\"text\":\"hello world\",\"url\":\"http://h/f/1\","
     "\"ext\":\"e\\\"x\"}"},
    {"StopFailure", "vocal:RecordStopRequest()",
     [](ScriptedVoiceSdk& v) {
         // On failure the message takes the place of the path and time. The speech event further
         // down keeps its "url" key though the value is empty, and its Chinese message passes
         // through unescaped.
         v.stopReply = {1, "no mic\n", "", 0, "x"};
         v.uploadReply = {2, "no file", "", "fid"};
         v.speechReply = {4, "语言", "", "", "x"};
     },
     "RecordStop|{\"result\":\"1\",\"msg\":\"no mic\\n\",\"ext\":\"x\"}\n"
     "Upload|{\"result\":\"2\",\"msg\":\"no file\",\"fileid\":\"fid\"}\n"
     "RecordSpeech|{\"result\":\"4\",\"msg\":\"语言\",\"url\":\"\",\"ext\":\"x\"}"},
    {"PlayByUrl", "vocal:RecordStartPlayRequest('', 'http://u/1')",
     [](ScriptedVoiceSdk& v) {
         // The message "done" must not appear in the event, because "msg" is written only for a
         // non-zero result.
         v.playReply = {0, "done", ""};
     },
     "RecordPlay|{\"result\":\"0\",\"url\":\"http://u/1\"}"},
    {"PlayFailure", "vocal:RecordStartPlayRequest('/no/file', 'u')",
     [](ScriptedVoiceSdk& v) {
         // 3000000000 does not fit a signed 32-bit int, so the code has to be printed as unsigned.
         v.playReply = {3000000000u, "cannot\topen", ""};
     },
     "RecordPlay|{\"result\":\"3000000000\",\"msg\":\"cannot\\topen\",\"url\":\"u\"}"},
    {"Speech", "vocal:SpeechStartRequest('/r/1.amr', 'tag')",
     [](ScriptedVoiceSdk& v) {
         v.speechReply = {0, "", "we win", "", "tag"};
     },
     "RecordSpeech|{\"result\":\"0\",\"text\":\"we win\",\"url\":\"\",\"ext\":\"tag\"}"},
    {"Upload", "vocal:UploadFileRequest('/r/1.amr', 'f9')",
     [](ScriptedVoiceSdk& v) {
         v.uploadReply = {0, "", "http://h/f/9", "f9"};
     },
     "Upload|{\"result\":\"0\",\"url\":\"http://h/f/9\",\"fileid\":\"f9\"}"},
    {"DownloadSuccess", "vocal:DownLoadFileRequest('http://h/f/9', 'f9')",
     [](ScriptedVoiceSdk& v) {
         v.downloadReply = {0, "", "/w/vocal/9.amr", 100, "f9"};
     },
     "Download|{\"result\":\"0\",\"filename\":\"/w/vocal/9.amr\",\"percent\":\"100\","
     "\"fileid\":\"f9\"}"},
    {"DownloadFailure", "vocal:DownLoadFileRequest('http://h/f/0', 'f0')",
     [](ScriptedVoiceSdk& v) {
         v.downloadReply = {404, "not \\found\x01", "", 0, "f0"};
     },
     "Download|{\"result\":\"404\",\"msg\":\"not \\\\found\\u0001\",\"fileid\":\"f0\"}"},
};
// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique,
// which binds the name column of the table.
INSTANTIATE_TEST_SUITE_P(Replies, VocalReplyTest, ::testing::ValuesIn(kReplies),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(VocalCallBackTest, OperationsPassTheirArgumentsToTheSdk) {
    lua.doString(R"(
        vocal:Init(1)
        vocal:RecordStartPlayRequest('', 'http://u') vocal:RecordStopPlayRequest()
        vocal:SpeechSetLanguage(3, 1) vocal:SpeechStartRequest('/p', 'e')
        vocal:UploadFileRequest('/p', 'id') vocal:DownLoadFileRequest('http://d', 'id2')
        vocal:Logout()
    )");
    // The URL is passed twice to startPlay, and a download is given the recording directory as its
    // target. Logout reaches the SDK although no login succeeded: only the logout on destruction
    // depends on bLogin.
    const std::vector<std::string> expected{"startPlay(,http://u,http://u)",
                                            "stopPlay()",
                                            "setSpeechLanguage(3,1)",
                                            "speechFile(/p,e,0,)",
                                            "upload(/p,id)",
                                            "download(http://d," + recordDir() + ",id2)",
                                            "logout()"};
    // Skips the first call, which is Init's initialise.
    EXPECT_EQ(std::vector<std::string>(voice.calls.begin() + 1, voice.calls.end()), expected);
}

TEST_F(VocalCallBackTest, VolumeNotificationsArriveAsDecimalText) {
    lua.doString("vocal:Init(1) events = {}");
    voice.volumes({37, 0, 100});
    deliver();
    // Called after deliver() because it raises its event at once, without a frame; that is why 5
    // comes last.
    lua.doString("vocal:ImRecordVolume(5)");
    EXPECT_EQ(events(), "Volume|37\nVolume|0\nVolume|100\nVolume|5");
}

TEST_F(VocalCallBackTest, BeforeInitTheBridgeDoesNothingAndAnswersZero) {
    EXPECT_EQ(luaNumber("vocal:RecordStartRequest(1, 'x')"), 0);
    lua.doString(R"(
        vocal:Login('1', '2') vocal:RecordStopRequest() vocal:RecordStartPlayRequest('', 'u')
        vocal:SpeechStartRequest('p', 'e') vocal:UploadFileRequest('p', 'f')
        vocal:DownLoadFileRequest('u', 'f') vocal:Logout()
    )");
    deliver();
    EXPECT_TRUE(voice.calls.empty());
    EXPECT_EQ(events(), "");
}

TEST_F(VocalCallBackTest, RepliesForADestroyedBridgeAreDropped) {
    lua.doString("vocal:Init(1) vocal:UploadFileRequest('/p', 'id')");
    // Makes sure the upload reply is already queued when the bridge goes. Otherwise the update
    // below might find nothing to drop and the test would prove nothing.
    voice.settle();
    VocalCallBack* gone = component();
    eng.destroyImmediate(*gone);
    voice.update();  // another owner pumping the SDK must not reach the destroyed bridge
    EXPECT_EQ(events(), "Init|{\"result\":\"0\"}");
}

}  // namespace
}  // namespace sdk::test
