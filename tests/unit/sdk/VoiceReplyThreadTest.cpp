// The voice SDK's replies cross from reply threads to the main thread only through its queue
// (run under the thread sanitizer in CI).
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptedVoiceSdk.h"
#include "SdkFixture.h"
#include "platform/natives/VoiceChatSdk.h"

namespace sdk::test {
namespace {

// Pushes notices and replies into the voice SDK's queue from other threads and checks what
// update() hands out on the main thread. The first two tests use the bare SDK, for ordering under
// load and for handlers that throw. The last puts the Lua bridge on top and lets engine frames do
// the pumping. Handlers run inside update(), so what they write needs no lock as long as one
// thread calls it.
TEST(VoiceReplyThreadTest, RepliesFromManyThreadsArriveOnceInPerThreadOrder) {
    natives::InertVoiceChatSdk sdk;
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::vector<int>> seen(kThreads);  // main thread only
    std::atomic<int> handlerChanges{0};
    sdk.addNotificationHandler(natives::kRecordVolumeNotify, [&](const natives::VoiceNotice& n) {
        // The value holds both the sender and its place: t * 2000 + i. For example, 4321 / 2000
        // gives thread 2 and 4321 % 2000 gives its notice 321.
        const int v = std::get<natives::VoiceVolumeNotify>(n).volume;
        seen[v / kEach].push_back(v % kEach);
    });
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&sdk, t] {
            for (int i = 0; i < kEach; ++i)
                sdk.queueNotice(natives::kRecordVolumeNotify,
                                natives::VoiceVolumeNotify{t * kEach + i});
        });
    // The registry is changed from yet another thread while notifications are handed out.
    std::thread registrar([&] {
        while (!done.load() ||
               handlerChanges.load() < 100) {  // some overlap even on a busy machine
            const int id = sdk.addNotificationHandler(7, [](const natives::VoiceNotice&) {});
            sdk.removeNotificationHandler(7, id);
            handlerChanges.fetch_add(1);
        }
    });
    int total = 0;
    while (total < kThreads * kEach) {
        sdk.update();
        // Counted afresh on each pass, since seen keeps growing. The loop ends once 4 * 2000 =
        // 8000 notices have been handed out.
        total = 0;
        for (const auto& s : seen) total += static_cast<int>(s.size());
    }
    for (auto& t : threads) t.join();
    done = true;
    registrar.join();
    // One more pass after the joins: a notice delivered twice would push a list past 2000 and fail
    // the size check.
    sdk.update();
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(s[i], i);
    }
    EXPECT_EQ(sdk.notificationCodes(), 1u);  // code 7's emptied list was dropped
}

TEST(VoiceReplyThreadTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    natives::InertVoiceChatSdk sdk;
    std::vector<std::string> log;
    sdk.setLog([&](const std::string& line) { log.push_back(line); });
    int after = 0;
    // Registered before the counting handler, so that one is reached only if update() carries on
    // after the exception.
    sdk.addNotificationHandler(1,
                               [](const natives::VoiceNotice&) { throw std::runtime_error("x"); });
    sdk.addNotificationHandler(1, [&](const natives::VoiceNotice&) { ++after; });
    std::thread([&] {
        sdk.queueNotice(1, std::string("a"));
        sdk.queueReply([] { throw std::runtime_error("y"); });
        sdk.queueReply([&] { ++after; });
    }).join();
    sdk.update();
    // One count from the second notice handler and one from the second reply, each of which
    // follows a failure.
    EXPECT_EQ(after, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"voice notification handler failed: x",
                                             "voice reply handler failed: y"}));
}

class VoiceBridgeThreadTest : public SdkFixture {
protected:
    void TearDown() override {
        if (engine::SceneObject* o = eng.findObject("Vocal")) eng.destroyImmediate(*o);
        SdkFixture::TearDown();
    }
    ScriptedVoiceSdk voice;  // outlives the bridge, which TearDown destroys
};

TEST_F(VoiceBridgeThreadTest, ScriptsGetTheReplyThreadsEventsWhileFramesRun) {
    eng.services().provide<natives::VoiceChatSdk>(&voice);
    lua.doString(R"(
        volumes = 0
        vocal = SceneObject.New("Vocal"):AddComponent(VocalCallBack)
        vocal:SetLuaFun(function(kind, data) if kind == "Volume" then volumes = volumes + 1 end end)
        vocal:Init(1)
    )");
    std::vector<int> levels(500, 37);
    for (int round = 0; round < 4; ++round) {
        // Four batches of 500 make the 2000 awaited below. Frames run between batches while
        // replies may still be on their way, and framesUntil covers the late ones.
        voice.volumes(levels);
        eng.runFrame();
    }
    EXPECT_TRUE(framesUntil("volumes == 2000"));
}

}  // namespace
}  // namespace sdk::test
