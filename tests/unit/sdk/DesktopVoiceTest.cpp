// A voice message spoken by espeak-ng, recorded, uploaded, downloaded, played and recognised
// through the desktop native sides and the dev server's vendor services.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "DesktopSdkFixture.h"
#include "platform/natives/DeviceAudioSink.h"
#include "platform/natives/VoiceAudio.h"
#include "sdk/VocalCallBack.h"

namespace sdk::test {
namespace {

// espeak-ng speaks the sentence into a WAV file: the microphone of the run.
std::string speak(const std::filesystem::path& wav, const std::string& sentence) {
    const std::string cmd =
        "espeak-ng -v en-us -s 120 -w '" + wav.string() + "' '" + sentence + "' >/dev/null 2>&1";
    // All output is discarded, so the exit status alone shows failure. An empty path stands for a
    // program that is absent or failed, and the caller can skip on it.
    return std::system(cmd.c_str()) == 0 ? wav.string() : std::string();
}

// Adds a voice set-up to the SDK fixture: a synthesised WAV stands in for the microphone, a null
// sink for the loudspeaker, and a small word list feeds the recogniser.
class DesktopVoiceTest : public DesktopSdkTest {
protected:
    natives::DesktopNatives& installVoice(const std::string& sentence) {
        microphone = speak(dir / "mic.wav", sentence);
        // The sentences spoken by the tests use words from this list, so a new sentence may need
        // its words added. The file is closed before install() is handed its path.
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
        // Cuts the event name off at the first '|' and parses the rest: for
        // RecordStop|{"result":"0"} the key "result" gives "0".
        const std::string e = event(i);
        return jsonAt(e.substr(e.find('|') + 1), std::string("/") + key);
    }
    // The options hold a plain pointer to this sink. TearDown stops the desktop sides' threads
    // before the fixture's members are destroyed, so the sink outlives its users.
    natives::NullAudioSink sink;
    std::string microphone;
};

TEST_F(DesktopVoiceTest, ASpokenSentenceIsRecordedUploadedDownloadedPlayedAndRecognised) {
    installVoice("hello world this is a test");
    // The speech is made inside installVoice(), so the check can come no earlier than this.
    if (microphone.empty()) GTEST_SKIP() << "espeak-ng is not installed";
    lua.doString(R"(
        vocal = SceneObject.New("Vocal"):AddComponent(VocalCallBack)
        vocal:SetLuaFun(record) vocal:Init(1001) vocal:Login("1001", "s1")
    )");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_TRUE(matches(event(2), R"(Login\|\{"result":"0","nickname":"1001","userid":"\d+"\})"))
        << event(2);
    EXPECT_TRUE(eng.findObject("Vocal")->getComponent<VocalCallBack>()->bLogin);

    lua.doString("events = {} code = vocal:RecordStartRequest(0, 'chat-1')");
    EXPECT_EQ(luaNumber("code"), 0);
    ASSERT_TRUE(eventsReach(5));  // the whole file heard: volume events
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(event(i).rfind("Volume|", 0), 0u) << event(i);
    // Waits until some volume above 40 has been reported, which shows that speech and not silence
    // was captured. Events that do not match the pattern count as 0.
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
    // Volume events could sit anywhere among the replies. Dropping them lets the three replies be
    // read as events 1 to 3.
    lua.doString(
        "local kept = {} for _, e in ipairs(events) do if not e:match('^Volume') then "
        "kept[#kept + 1] = e end end events = kept");
    ASSERT_EQ(luaNumber("#events"), 3);
    EXPECT_EQ(event(1).rfind("RecordStop|", 0), 0u);
    EXPECT_EQ(field(1, "result"), "0");
    std::string error;
    const auto heard = natives::readSound(microphone, error);
    ASSERT_TRUE(heard) << error;
    // Samples divided by rate gives the length, which is reported rounded up: 40000 samples at
    // 16000 a second last 2.5 seconds and would be reported as 3.
    const double seconds = double(heard->samples.size()) / heard->rate;
    EXPECT_EQ(field(1, "time"), std::to_string(int(std::ceil(seconds))));  // whole seconds, up
    EXPECT_EQ(field(1, "ext"), "chat-1");
    const std::string recorded = field(1, "path");
    std::ifstream file(recorded, std::ios::binary);
    std::string head(64, '\0');
    file.read(head.data(), 64);
    // An Ogg stream starts with "OggS", and an Opus stream names itself with "OpusHead" in its
    // first page, so 64 bytes are enough to tell the format.
    EXPECT_EQ(head.substr(0, 4), "OggS");
    EXPECT_NE(head.find("OpusHead"), std::string::npos);
    EXPECT_EQ(event(2).rfind("Upload|", 0), 0u);
    const std::string stored = field(2, "url");
    EXPECT_EQ(stored.rfind(url + "/vendor/voice/files/", 0), 0u) << stored;
    // The text must equal the spoken sentence, the URL must be the one the upload returned, and
    // ext must be the tag given to RecordStartRequest.
    EXPECT_EQ(event(3),
              "RecordSpeech|{\"result\":\"0\",\"text\":\"hello world this is a test\","
              "\"url\":\"" +
                  stored + "\",\"ext\":\"chat-1\"}");

    lua.doString("events = {} vocal:DownLoadFileRequest('" + stored + "', 'msg-1')");
    ASSERT_TRUE(eventsReach(1));
    EXPECT_EQ(field(1, "result"), "0");
    EXPECT_EQ(field(1, "percent"), "100");
    const std::string downloaded = field(1, "filename");
    // The second argument of the download request becomes the file name, placed under the
    // component's recordPath with ".ogg" added.
    EXPECT_EQ(downloaded,
              eng.findObject("Vocal")->getComponent<VocalCallBack>()->recordPath + "msg-1.ogg");
    std::ifstream a(recorded, std::ios::binary), b(downloaded, std::ios::binary);
    // Equal bytes show that upload, storage and download changed nothing in the recording.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
              std::string(std::istreambuf_iterator<char>(b), {}));

    lua.doString("events = {} vocal:RecordStartPlayRequest('', '" + stored +
                 "') "
                 "vocal:SpeechStartRequest('" +
                 downloaded + "', 'again')");
    ASSERT_TRUE(eventsReach(2));
    // Playing and recognising may finish in either order. Sorting puts RecordPlay before
    // RecordSpeech, so the checks do not depend on which came first.
    lua.doString("table.sort(events)");
    EXPECT_EQ(event(1), "RecordPlay|{\"result\":\"0\",\"url\":\"" + stored + "\"}");
    // The recognition was asked for a local file, so url is empty here, unlike the reply to the
    // recording above.
    EXPECT_EQ(event(2),
              "RecordSpeech|{\"result\":\"0\",\"text\":\"hello world this is a test\","
              "\"url\":\"\",\"ext\":\"again\"}");
    // One play request means one sound; recognising the file must not send it to the sink.
    EXPECT_EQ(sink.soundsPlayed(), 1u);
    EXPECT_GT(sink.samplesPlayed(), 16000u);  // about two seconds at 16 kHz

    // The same file was recognised a moment ago, so the change of language alone causes this
    // failure. It still comes as a RecordSpeech event that carries the caller's tag.
    lua.doString("events = {} vocal:SpeechSetLanguage(1, 0) vocal:SpeechStartRequest('" +
                 downloaded + "', 'zh')");
    ASSERT_TRUE(eventsReach(1));
    EXPECT_EQ(event(1),
              "RecordSpeech|{\"result\":\"1\",\"msg\":\"speech recognition takes English "
              "input only (language 3); input language 1 is not available\",\"url\":\"\","
              "\"ext\":\"zh\"}");
}

// Nothing is recorded here, so unlike the test above this one does not skip when the speech
// program is absent.
TEST_F(DesktopVoiceTest, ARefusedVoiceLoginNeverSetsBLogin) {
    installVoice("good morning player");
    // The refusal must be in place before Login() is called.
    control(R"({"voiceLogin":"refuse"})");
    lua.doString(R"(
        vocal = SceneObject.New("Vocal"):AddComponent(VocalCallBack)
        vocal:SetLuaFun(record) vocal:Init(1) vocal:Login("7", "s1")
    )");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_EQ(event(2), R"(Login|{"result":"1","msg":"voice login refused"})");
    // Checked after the login answer has arrived, so false means refused and not merely still
    // waiting.
    EXPECT_FALSE(eng.findObject("Vocal")->getComponent<VocalCallBack>()->bLogin);
    EXPECT_TRUE(logs->contains("[I] [Vocal] Tolvina语音登录失败，错误消息：voice login refused"));
}

// SDL's dummy driver takes the samples at the device's pace without a sound card.
TEST(DeviceAudioSinkTest, PlaysAtTheDevicesPaceAndStops) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto sink = natives::DeviceAudioSink::open(error);
    // A device that cannot be opened skips the test, with the reason from open() as the message.
    if (!sink) GTEST_SKIP() << error;
    // Half the sample rate is half a second of sound at a constant level.
    const std::vector<float> half(natives::kVoiceRate / 2, 0.1f);
    std::atomic<bool> stop{false};
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(sink->play(half, stop));
    // play() has to block while the device takes the samples. The sound lasts 500 ms; the bound of
    // 300 ms leaves some slack but still fails if play() returns at once.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300));
    stop = true;
    // With the stop flag already set, play() reports false, meaning that the sound was not played
    // to its end.
    EXPECT_FALSE(sink->play(half, stop));
}

}  // namespace
}  // namespace sdk::test
