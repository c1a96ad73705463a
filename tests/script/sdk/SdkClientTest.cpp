// tavrin-client --vendor-url --microphone --speech-vocabulary: a game script logs in through
// the Android bridge, then records a spoken sentence and gets its words back.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "ClientRun.h"
#include "VendorServer.h"
#include "platform/natives/VoiceAudio.h"

namespace boot_test {
namespace {

// Follows one chain of callbacks: the SDK login starts the vocal login, that starts the recording,
// the volume events decide when it stops, and the recognised text ends the run.
TEST(SdkClient, LoginAndAVoiceMessageThroughTheDesktopSides) {
    ClientTree tree;
    // Port 0 lets the system choose a free port; the one in use is read back with vendor.port()
    // for the client's URL, so the server has to be started first.
    devserver::VendorServer vendor({0, tree.root() / "voice"}, [](const std::string&) {});
    vendor.start();
    const std::string wav = (tree.root() / "mic.wav").string();
    if (std::system(
            ("espeak-ng -v en-us -s 120 -w '" + wav + "' 'hello world' >/dev/null 2>&1").c_str()) !=
        0)
        GTEST_SKIP() << "espeak-ng is not installed";
    tree.file(tree.root() / "words.txt", "hello world test game\n");
    // The script stops the recording once the microphone has heard the whole file: one
    // volume event per 100 ms.
    std::string error;
    const auto heard = natives::readSound(wav, error);
    ASSERT_TRUE(heard) << error;
    // Ten chunks per second, rounded up: 20800 samples at 16000 Hz make 13, and the script then
    // asks to stop at the 12th volume event.
    const int chunks = static_cast<int>(std::ceil(heard->samples.size() * 10.0 / heard->rate));
    // The count is put in front of the script as a Lua local, which the volume callback reads.
    tree.script("UpdateEnter.lua", "local chunks = " + std::to_string(chunks) + R"(
local sdkObject = SceneObject.New("SDKCallBack")
local sdk = sdkObject:AddComponent(SDKCallBack)
local vocal = SceneObject.New("Vocal"):AddComponent(VocalCallBack)
local volumes = 0
sdk:SetLuaFun(function(event, data)
  print(event .. " " .. tostring(data):sub(1, 12))
  if event == "SDKLogin" then vocal:Init(1) vocal:Login("1001", "s1") end
end)
vocal:SetLuaFun(function(kind, data)
  if kind == "Volume" then
    volumes = volumes + 1
    if volumes == chunks - 1 then vocal:RecordStopRequest() end  -- the last may be short
    return
  end
  print(kind .. " " .. data:gsub('"url":"[^"]*"', '"url":"U"'):gsub('"path":"[^"]*"', '"path":"P"'))
  if kind == "Login" then vocal:RecordStartRequest(0, "e") end
  if kind == "RecordSpeech" then Engine.Quit(0) end
end)
return { FirstInit = function() sdk:Init() sdk:Login() end }
)");
    // The script quits by itself on RecordSpeech; the 60 seconds only bound a run in which a
    // callback never comes.
    ClientResult r = tree.run(
        "linux-editor", {"--realtime", "--seconds", "60", "--vendor-url",
                         "http://127.0.0.1:" + std::to_string(vendor.port()), "--microphone", wav,
                         "--speech-vocabulary", (tree.root() / "words.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The script cuts the login data to 12 characters, hence the unfinished JSON in the first
    // entry. The third stops where the user id begins, and is matched as a prefix.
    const std::vector<std::string> expected{
        "SDKLogin {\"code\":\"0\",",
        "Init {\"result\":\"0\"}",
        "Login {\"result\":\"0\",\"nickname\":\"1001\",\"userid\":\"",
    };
    const auto lines = r.outLines();
    // Fatal, because the checks below index up to lines[5].
    ASSERT_GE(lines.size(), 6u) << r.out;
    EXPECT_EQ(lines[0], expected[0]);
    EXPECT_EQ(lines[1], expected[1]);
    EXPECT_EQ(lines[2].rfind(expected[2], 0), 0u) << lines[2];
    // The length of the synthesised speech is not fixed, so one or two seconds are accepted. The
    // script has already replaced the path and URL with P and U.
    EXPECT_TRUE(std::regex_match(
        lines[3], std::regex(R"(RecordStop \{"result":"0","path":"P","time":"[12]","ext":"e"\})")))
        << lines[3];
    EXPECT_EQ(lines[4], "Upload {\"result\":\"0\",\"url\":\"U\",\"fileid\":\"\"}");
    EXPECT_EQ(
        lines[5],
        "RecordSpeech {\"result\":\"0\",\"text\":\"hello world\",\"url\":\"U\",\"ext\":\"e\"}");
}

}  // namespace
}  // namespace boot_test
