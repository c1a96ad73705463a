// 10,000 voice replies queued by the SDK's reply thread and handed to a script function in
// one frame (the bridge's update pumps the SDK), against bare lua_pcall calls of the same
// function with the same two texts. Run with --benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true: the ratios are printed as median and range.
#include <benchmark/benchmark.h>

#include "BenchReport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/AppInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/natives/VoiceChatSdk.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/State.h"
#include "platform/script/Value.h"
#include "resources/BaseUtil.h"
#include "sdk/SdkScript.h"
#include "sdk/VocalCallBack.h"

namespace {

constexpr int kReplies = 10000;
constexpr const char* kCallback = "n = 0; function cb(kind, data) n = n + 1 end";

// The queue and the dispatch are the SDK's own; upload only keeps the bridge's handler so
// the reply thread can answer through it.
struct KeepingSdk : natives::InertVoiceChatSdk {
    void upload(const std::string&, const std::string&, UploadHandler handler) override {
        uploadHandler = std::move(handler);
    }
    UploadHandler uploadHandler;
};

struct Bridge {
    engine::Engine eng;
    script::State lua;
    KeepingSdk voice;
    sdk::VocalCallBack* vocal = nullptr;

    Bridge() {
        eng.log().clearSinks();
        eng.app().setPersistentDataDir(std::filesystem::temp_directory_path().string());
        resources::BaseUtil::Attach(eng.app());
        eng.services().provide<natives::VoiceChatSdk>(&voice);
        script::bindEngine(lua, eng);
        auto reg = lua.registry();
        sdk::registerScriptClasses(reg);
        lua.doString(kCallback);
        lua.doString("vocal = SceneObject.New('Vocal'):AddComponent(VocalCallBack)");
        lua.doString("vocal:SetLuaFun(cb) vocal:Init(1)");
        vocal = eng.findObject("Vocal")->getComponent<sdk::VocalCallBack>();
        lua.doString("vocal:UploadFileRequest('/tmp/x.amr', '9')");
        eng.runFrame();
        lua.doString("n = 0");  // the "Init" event
    }
    ~Bridge() { eng.destroyImmediate(*eng.findObject("Vocal")); }
};

void runReplies(benchmark::State& state, bool volume) {
    Bridge b;
    for (auto _ : state) {
        state.PauseTiming();
        // From a reply thread, as the SDK does; upload replies go through the bridge's own
        // handler, which builds the event's JSON text for each.
        std::thread([&b, volume] {
            for (int i = 0; i < kReplies; ++i) {
                if (volume) {
                    b.voice.queueNotice(natives::kRecordVolumeNotify,
                                        natives::VoiceVolumeNotify{i % 100});
                    continue;
                }
                natives::VoiceUploadResp r{0, "", "http://127.0.0.1:8080/vendor/voice/files/17",
                                           std::to_string(i)};
                b.voice.queueReply([h = b.voice.uploadHandler, r] { h(r); });
            }
        }).join();
        state.ResumeTiming();
        b.eng.runFrame();
    }
    if (b.lua.doString("return n")[0].number() != double(kReplies) * state.iterations())
        state.SkipWithError("not every reply reached the script");
    state.SetItemsProcessed(int64_t(state.iterations()) * kReplies);
}

void VolumeReplies_Bridge(benchmark::State& state) {
    runReplies(state, true);
}
BENCHMARK(VolumeReplies_Bridge)->Unit(benchmark::kMicrosecond);

void UploadReplies_Bridge(benchmark::State& state) {
    runReplies(state, false);
}
BENCHMARK(UploadReplies_Bridge)->Unit(benchmark::kMicrosecond);

void bareCalls(benchmark::State& state, const char* kind, const char* data) {
    script::State lua;
    lua.doString(kCallback);
    lua_State* L = lua.L();
    for (auto _ : state)
        for (int i = 0; i < kReplies; ++i) {
            lua_getglobal(L, "cb");
            lua_pushstring(L, kind);
            lua_pushstring(L, data);
            lua_pcall(L, 2, 0, 0);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kReplies);
}

void VolumeReplies_Baseline(benchmark::State& state) {
    bareCalls(state, "Volume", "37");
}
BENCHMARK(VolumeReplies_Baseline)->Unit(benchmark::kMicrosecond);

void UploadReplies_Baseline(benchmark::State& state) {
    bareCalls(state, "Upload",
              R"({"result":"0","url":"http://127.0.0.1:8080/vendor/voice/files/17","fileid":"9"})");
}
BENCHMARK(UploadReplies_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    using benchreport::Pair;
    return benchreport::run(argc, argv,
                            {Pair("10,000 Volume replies in one frame vs bare calls",
                                  "VolumeReplies_Baseline", "VolumeReplies_Bridge"),
                             Pair("10,000 Upload replies in one frame vs bare calls",
                                  "UploadReplies_Baseline", "UploadReplies_Bridge")});
}
