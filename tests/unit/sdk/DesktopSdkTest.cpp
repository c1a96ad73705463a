// The bridges over the desktop native sides and the dev server's vendor services, on loopback:
// accounts, payments, push, sharing, and a voice message spoken by espeak-ng that is recorded,
// uploaded, downloaded, played and recognised.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>
#include <httplib.h>

#include "SdkFixture.h"
#include "VendorServer.h"
#include "platform/natives/DesktopNatives.h"
#include "platform/natives/DeviceAudioSink.h"
#include "platform/natives/VoiceAudio.h"
#include "sdk/VocalCallBack.h"

namespace sdk::test {
namespace {

class DesktopSdkTest : public SdkFixture {
protected:
    void SetUp() override {
        SdkFixture::SetUp();
        vendor = std::make_unique<devserver::VendorServer>(
            devserver::VendorServerOptions{0, dir / "voice-store"}, [](const std::string&) {});
        vendor->start();
        url = "http://127.0.0.1:" + std::to_string(vendor->port());
    }
    void TearDown() override {
        if (engine::SceneObject* o = eng.findObject("Vocal")) eng.destroyImmediate(*o);
        eng.services().clear();  // the desktop sides' threads stop before the server goes
        vendor.reset();
        SdkFixture::TearDown();
    }
    natives::DesktopNatives& install(natives::DesktopNativesOptions options = {}) {
        options.vendorUrl = url;
        return natives::installDesktopNatives(eng, std::move(options));
    }
    void control(const std::string& json) {
        httplib::Client c("127.0.0.1", vendor->port());
        auto r = c.Post("/vendor/control", json, "application/json");
        ASSERT_TRUE(r && r->status == 200) << json;
    }
    std::string get(const std::string& path) {
        httplib::Client c("127.0.0.1", vendor->port());
        auto r = c.Get(path);
        return r ? r->body : std::string();
    }
    // Generous limits: recognition and the services' threads share a busy machine with the
    // other tests.
    bool eventsReach(int n) {
        return framesUntil("#events >= " + std::to_string(n), std::chrono::seconds(60));
    }
    std::string event(int i) { return luaText("events[" + std::to_string(i) + "]"); }

    std::unique_ptr<devserver::VendorServer> vendor;
    std::string url;
};

TEST_F(DesktopSdkTest, AndroidLoginPaymentPushAndShareFlows) {
    install();
    lua.doString(R"(
        sdk = SceneObject.New("SDKCallBack"):AddComponent(SDKCallBack)
        sdk:SetLuaFun(record) sdk:Init() sdk:InitSDK() sdk:Login()
    )");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_EQ(event(1), "OnInitSDK|success");
    EXPECT_TRUE(std::regex_match(
        event(2),
        std::regex(
            R"(SDKLogin\|\{"code":"0","account":"player","userid":"\d+","token":"[0-9a-f]{32}"\})")))
        << event(2);

    lua.doString(
        R"(events = {} sdk:Recharge("s1", "srv", "r1", "hero", "9", "6", "gem", "Gems", "", "ext-1"))");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_TRUE(
        std::regex_match(event(1), std::regex("SDKRechargeOrderIdCallBack\\|[0-9a-f]{32}")));
    EXPECT_EQ(event(2), "SDKRecharge|ext-1");
    const std::string firstOrder = event(1);

    control(R"({"pay":"deny"})");
    lua.doString(
        R"(events = {} sdk:Recharge("s1", "srv", "r1", "hero", "9", "6", "gem", "Gems", "", "ext-2"))");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_NE(event(1), firstOrder);  // every order its own id
    EXPECT_EQ(event(2), "SDKRechargeFaile|payment denied");

    lua.doString(R"(events = {} sdk:KpSetAlias("hero-7") sdk:KpGetAlias() sdk:Logout())");
    ASSERT_TRUE(eventsReach(3));
    EXPECT_EQ(event(1), R"(SDKKpAliasOpResult|{"code":"0","op":"set","alias":"hero-7"})");
    EXPECT_EQ(event(2), R"(SDKKpAliasOpResult|{"code":"0","op":"get","alias":"hero-7"})");
    EXPECT_EQ(event(3), "SDKLogout");

    std::ofstream(dir / "pic.png") << "png bytes";
    lua.doString("events = {} sdk:FbShare('" + (dir / "pic.png").string() +
                 "', 'http://game') sdk:FbShare('/no/such.png', 'http://game')");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_EQ(event(1), "ShareCallBack|1");
    EXPECT_EQ(event(2), "ShareCallBack|2");
    lua.doString("sdk:CopyToClipboard('copied') clip = sdk:GetTextFromClipboard()");
    EXPECT_EQ(luaText("clip"), "copied");
    EXPECT_GT(luaNumber("sdk:FreeDisk()"), 0);
}

TEST_F(DesktopSdkTest, IosAnswersAreTheSdksJsonRecords) {
    install();
    control(R"({"login":"refuse"})");
    lua.doString(R"(
        ios = SceneObject.New("SdkIosCallback"):AddComponent(SdkIosCallback)
        ios:SetLuaFun(record) ios:init() ios:login()
    )");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_EQ(event(1), "OnInitSDK|1");
    EXPECT_EQ(event(2),
              R"(SDKLogin|{"code":"1","errorMsg":"login refused","sysType":"ios","type":"1"})");
    control(R"({"login":"accept","pay":"deny"})");
    lua.doString("events = {} ios:login() ios:pay(6, 's', 'n', 'p', 'hero', 'gem', 'Gems', 'x')");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_TRUE(std::regex_match(
        event(1),
        std::regex(
            R"(SDKLogin\|\{"partnerUid":"\d+","uid":"player","sign":"[0-9a-f]{32}","timestamp":"\d+","chanelId":"desktop","channelLable":"desktop","sysType":"ios","type":"1"\})")))
        << event(1);
    EXPECT_EQ(event(2), "SDKRechargeFaile|payment denied");
    control(R"({"pay":"success"})");
    lua.doString("events = {} ios:pay(6, 's', 'n', 'p', 'hero', 'gem', 'Gems', 'x') ios:logout()");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_EQ(event(1), R"(SDKRecharge|{"code":"0","msg":"paid","sysType":"ios"})");
    EXPECT_EQ(event(2), "SDKLogout|0");
    const nlohmann::json orders = nlohmann::json::parse(get("/vendor/orders"));
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[1]["request"]["clientOrderId"].get<std::string>().size(), 32u);
}

TEST_F(DesktopSdkTest, SharesTheScreenshotFileAndReportsTheServicesOutcome) {
    install();
    lua.doString(R"(
        share = SceneObject.New("Share"):AddComponent(SharekitTool)
        share:InitSharekit()
        share:SetPlantFormParams("k", "s", "wx", "wxs", "qq", "qqk", "wb", "wbs", "fb", "fbs")
        codes = {}
        function onShare(code) codes[#codes + 1] = code end
        share:SharekitByPlantForm(5, onShare)
    )");
    ASSERT_TRUE(framesUntil("#codes == 1"));
    EXPECT_EQ(luaText("codes[1]"), "2");  // no screenshot yet: the SDK's own failure
    EXPECT_TRUE(
        logs->contains("[I] fail! throwable stack = desktop share: reading the image; "
                       "error msg = image file not found: " +
                       (dir / "cache" / "shareShot.png").string()));
    std::filesystem::create_directories(dir / "cache");
    std::ofstream(dir / "cache" / "shareShot.png") << "a screenshot";
    for (const char* outcome : {"success", "cancel", "fail"}) {
        control(std::string(R"({"share":")") + outcome + "\"}");
        lua.doString("share:SharekitByPlantForm(5, onShare)");
        ASSERT_TRUE(framesUntil("#codes == " + std::to_string(luaNumber("#codes") + 1)));
    }
    EXPECT_EQ(luaText("table.concat(codes, ',')"), "2,1,3,2");
    const nlohmann::json log = nlohmann::json::parse(get("/vendor/share"));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0]["platform"], "23");
    EXPECT_EQ(log[0]["imagePath"], (dir / "cache" / "shareShot.png").string());
    EXPECT_EQ(log[0]["imageSize"], "12");
    EXPECT_EQ(log[0]["configured"], "1");
}

// espeak-ng speaks the sentence into a WAV file: the microphone of the run.
std::string speak(const std::filesystem::path& wav, const std::string& sentence) {
    const std::string cmd =
        "espeak-ng -v en-us -s 120 -w '" + wav.string() + "' '" + sentence + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 ? wav.string() : std::string();
}

class DesktopVoiceTest : public DesktopSdkTest {
protected:
    natives::DesktopNatives& installVoice(const std::string& sentence) {
        microphone = speak(dir / "mic.wav", sentence);
        std::ofstream(dir / "words.txt")
            << "hello world this is a test voice message from the game\n"
               "good morning player send ten gold coins to my friend\n";
        natives::DesktopNativesOptions options;
        options.voice.microphoneWav = microphone;
        options.voice.microphonePace = 0;
        options.voice.sink = &sink;
        options.voice.speech.vocabularyFile = (dir / "words.txt").string();
        return install(std::move(options));
    }
    // The value of `key` in the JSON text of event i.
    std::string field(int i, const char* key) {
        const std::string e = event(i);
        return nlohmann::json::parse(e.substr(e.find('|') + 1))[key].get<std::string>();
    }
    natives::NullAudioSink sink;
    std::string microphone;
};

TEST_F(DesktopVoiceTest, ASpokenSentenceIsRecordedUploadedDownloadedPlayedAndRecognised) {
    installVoice("hello world this is a test");
    if (microphone.empty()) GTEST_SKIP() << "espeak-ng is not installed";
    lua.doString(R"(
        vocal = SceneObject.New("Vocal"):AddComponent(VocalCallBack)
        vocal:SetLuaFun(record) vocal:Init(1001) vocal:Login("1001", "s1")
    )");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_TRUE(std::regex_match(
        event(2), std::regex(R"(Login\|\{"result":"0","nickname":"1001","userid":"\d+"\})")))
        << event(2);
    EXPECT_TRUE(eng.findObject("Vocal")->getComponent<VocalCallBack>()->bLogin);

    lua.doString("events = {} code = vocal:RecordStartRequest(0, 'chat-1')");
    EXPECT_EQ(luaNumber("code"), 0);
    ASSERT_TRUE(eventsReach(5));  // the whole file heard: volume events
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(event(i).rfind("Volume|", 0), 0u) << event(i);
    EXPECT_TRUE(framesUntil(
        "(function() for _, e in ipairs(events) do "
        "if tonumber(e:match('^Volume|(%d+)$') or 0) > 40 then return true end end end)()",
        std::chrono::seconds(60)));
    lua.doString("events = {} vocal:RecordStopRequest()");
    // Volume events of the capture's last chunks may still come in before the three replies.
    ASSERT_TRUE(
        framesUntil("(function() local n = 0 for _, e in ipairs(events) do "
                    "if not e:match('^Volume') then n = n + 1 end end return n >= 3 end)()",
                    std::chrono::seconds(60)));
    lua.doString(
        "local kept = {} for _, e in ipairs(events) do if not e:match('^Volume') then "
        "kept[#kept + 1] = e end end events = kept");
    ASSERT_EQ(luaNumber("#events"), 3);
    EXPECT_EQ(event(1).rfind("RecordStop|", 0), 0u);
    EXPECT_EQ(field(1, "result"), "0");
    std::string error;
    const auto heard = natives::readSound(microphone, error);
    ASSERT_TRUE(heard) << error;
    const double seconds = double(heard->samples.size()) / heard->rate;
    EXPECT_EQ(field(1, "time"), std::to_string(int(std::ceil(seconds))));  // whole seconds, up
    EXPECT_EQ(field(1, "ext"), "chat-1");
    const std::string recorded = field(1, "path");
    std::ifstream file(recorded, std::ios::binary);
    std::string head(64, '\0');
    file.read(head.data(), 64);
    EXPECT_EQ(head.substr(0, 4), "OggS");
    EXPECT_NE(head.find("OpusHead"), std::string::npos);
    EXPECT_EQ(event(2).rfind("Upload|", 0), 0u);
    const std::string stored = field(2, "url");
    EXPECT_EQ(stored.rfind(url + "/vendor/voice/files/", 0), 0u) << stored;
    EXPECT_EQ(event(3),
              "RecordSpeech|{\"result\":\"0\",\"text\":\"hello world this is a test\","
              "\"url\":\"" +
                  stored + "\",\"ext\":\"chat-1\"}");

    lua.doString("events = {} vocal:DownLoadFileRequest('" + stored + "', 'msg-1')");
    ASSERT_TRUE(eventsReach(1));
    EXPECT_EQ(field(1, "result"), "0");
    EXPECT_EQ(field(1, "percent"), "100");
    const std::string downloaded = field(1, "filename");
    EXPECT_EQ(downloaded,
              eng.findObject("Vocal")->getComponent<VocalCallBack>()->recordPath + "msg-1.ogg");
    std::ifstream a(recorded, std::ios::binary), b(downloaded, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
              std::string(std::istreambuf_iterator<char>(b), {}));

    lua.doString("events = {} vocal:RecordStartPlayRequest('', '" + stored +
                 "') "
                 "vocal:SpeechStartRequest('" +
                 downloaded + "', 'again')");
    ASSERT_TRUE(eventsReach(2));
    lua.doString("table.sort(events)");
    EXPECT_EQ(event(1), "RecordPlay|{\"result\":\"0\",\"url\":\"" + stored + "\"}");
    EXPECT_EQ(event(2),
              "RecordSpeech|{\"result\":\"0\",\"text\":\"hello world this is a test\","
              "\"url\":\"\",\"ext\":\"again\"}");
    EXPECT_EQ(sink.soundsPlayed(), 1u);
    EXPECT_GT(sink.samplesPlayed(), 16000u);  // about two seconds at 16 kHz

    lua.doString("events = {} vocal:SpeechSetLanguage(1, 0) vocal:SpeechStartRequest('" +
                 downloaded + "', 'zh')");
    ASSERT_TRUE(eventsReach(1));
    EXPECT_EQ(event(1),
              "RecordSpeech|{\"result\":\"1\",\"msg\":\"speech recognition takes English "
              "input only (language 3); input language 1 is not available\",\"url\":\"\","
              "\"ext\":\"zh\"}");
}

TEST_F(DesktopVoiceTest, ARefusedVoiceLoginNeverSetsBLogin) {
    installVoice("good morning player");
    control(R"({"voiceLogin":"refuse"})");
    lua.doString(R"(
        vocal = SceneObject.New("Vocal"):AddComponent(VocalCallBack)
        vocal:SetLuaFun(record) vocal:Init(1) vocal:Login("7", "s1")
    )");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_EQ(event(2), R"(Login|{"result":"1","msg":"voice login refused"})");
    EXPECT_FALSE(eng.findObject("Vocal")->getComponent<VocalCallBack>()->bLogin);
    EXPECT_TRUE(logs->contains("[I] [Vocal] Tolvina语音登录失败，错误消息：voice login refused"));
}

// SDL's dummy driver takes the samples at the device's pace without a sound card.
TEST(DeviceAudioSinkTest, PlaysAtTheDevicesPaceAndStops) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto sink = natives::DeviceAudioSink::open(error);
    if (!sink) GTEST_SKIP() << error;
    const std::vector<float> half(natives::kVoiceRate / 2, 0.1f);
    std::atomic<bool> stop{false};
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(sink->play(half, stop));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300));
    stop = true;
    EXPECT_FALSE(sink->play(half, stop));
}

TEST_F(DesktopSdkTest, TheVoiceStoreAnswersRangeRequests) {
    httplib::Client c("127.0.0.1", vendor->port());
    auto up = c.Post("/vendor/voice/files?fileid=f1", "0123456789", "audio/ogg");
    ASSERT_TRUE(up);
    const nlohmann::json r = nlohmann::json::parse(up->body);
    EXPECT_EQ(r["fileid"], "f1");
    const std::string path = r["url"].get<std::string>().substr(url.size());
    auto part = c.Get(path, {{"Range", "bytes=3-6"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, "3456");
    auto missing = c.Get("/vendor/voice/files/999");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

}  // namespace
}  // namespace sdk::test
