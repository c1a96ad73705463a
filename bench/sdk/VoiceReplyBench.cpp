// 10,000 voice replies queued by the SDK's reply thread and handed to a script function in
// one frame (the bridge's update pumps the SDK), against bare lua_pcall calls of the same
// function with the same two texts. Run with --benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true: the ratios are printed as median and range.
#include <benchmark/benchmark.h>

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

// Per pair: bridge / baseline time as median and range over the repetitions (repetition i
// of one against repetition i of the other), and the bridge's time per reply.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%d replies per frame: bridge / bare call, median [min, max]; per reply\n",
                    kReplies);
        for (const char* pair : {"VolumeReplies", "UploadReplies"}) {
            const auto& ours = times_[std::string(pair) + "_Bridge"];
            const auto& base = times_[std::string(pair) + "_Baseline"];
            const std::size_t n = std::min(ours.size(), base.size());
            if (n == 0) continue;
            std::vector<double> ratios, perReply;
            for (std::size_t i = 0; i < n; ++i) {
                ratios.push_back(ours[i] / base[i]);
                perReply.push_back(ours[i] / kReplies * 1000.0);  // us per run -> ns per reply
            }
            std::printf(
                "  %-14s ratio %.2f [%.2f, %.2f]  per reply %.0f ns [%.0f, %.0f] (goal <= 1000), "
                "%zu reps\n",
                pair, median(ratios), min(ratios), max(ratios), median(perReply), min(perReply),
                max(perReply), n);
        }
    }

private:
    static double min(const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    }
    static double max(const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
    }
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
