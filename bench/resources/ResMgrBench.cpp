// Resource manager: LoadPrefab of a resource already loaded, and asynchronous loading of 200
// resources that share 20 dependencies (frames until every callback, and memory growth).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "Packer.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "resources/BaseUtil.h"
#include "resources/ResMgr.h"

namespace fs = std::filesystem;
using resources::ResMgr;

namespace {

constexpr int kResources = 200;
constexpr int kDeps = 20;

std::string resName(int i) {
    return "Units/unit" + std::to_string(i) + ".prefab";
}

// A package of 200 prefabs, each using 5 of 20 shared 16 KiB sheets, and an engine on it.
struct World {
    std::string root;
    std::unique_ptr<engine::Engine> eng;
    // Not owned: the component belongs to an object of eng and must not be used after eng is
    // reset.
    ResMgr* mgr = nullptr;

    // The order matters: the source tree and deps.json are written first, then packed, and only
    // then is an engine pointed at the packed output.
    World() {
        root = (fs::temp_directory_path() / "tavrin-resbench-XXXXXX").string();
        // mkdtemp fills in the X characters of root in place, so paths under it can be built only
        // after this call.
        if (!mkdtemp(root.data())) std::abort();
        const std::string src = root + "/src";
        std::string deps = "{";
        for (int d = 0; d < kDeps; ++d) {
            fs::create_directories(src + "/res/Sheets");
            // The temporary stream closes at the end of the statement, so the file is complete on
            // disk before makePackage runs.
            std::ofstream(src + "/res/Sheets/sheet" + std::to_string(d) + ".txt")
                << std::string(16 * 1024, static_cast<char>('a' + d));
        }
        fs::create_directories(src + "/res/Units");
        for (int i = 0; i < kResources; ++i) {
            std::ofstream(src + "/res/" + resName(i)) << R"({"root":{"name":"unit"}})";
            // Adds one JSON entry per prefab, with a comma before each but the first, as in
            // {"Units/unit0.prefab":["Sheets/sheet0.txt","Sheets/sheet3.txt", and so on.
            deps += (i ? ",\"" : "\"") + resName(i) + "\":[";
            // Steps of 3 modulo 20 give five different sheets: unit 7 uses 7, 10, 13, 16 and 19,
            // and unit 18 wraps to 18, 1, 4, 7 and 10. Each sheet is shared by 200 * 5 / 20 = 50
            // prefabs.
            for (int k = 0; k < 5; ++k)
                deps += std::string(k ? "," : "") + "\"Sheets/sheet" +
                        std::to_string((i + k * 3) % kDeps) + ".txt\"";
            deps += "]";
        }
        std::ofstream(src + "/deps.json") << deps + "}";
        pack::PackOptions o;
        o.source = src;
        o.out = root + "/data";
        pack::makePackage(o);
        eng = std::make_unique<engine::Engine>();
        eng->app().setDataDir(root + "/data");
        eng->app().setStreamingAssetsDir(root + "/data/StreamingAssets");
        eng->log().setEnabled(false);
        mgr = &eng->createObject("Boot").addComponent<ResMgr>();
    }
    ~World() {
        // The engine goes first, so it is no longer running on the package when its files are
        // deleted.
        eng.reset();
        fs::remove_all(root);
    }
    // Lets the worker threads finish before the frame, as a real frame's length would.
    void frame() {
        auto& w = eng->assets().workers();
        // Polls until the ready completions reach the pending count; with nothing pending the
        // frame runs at once.
        while (w.readyCompletions() < w.pending())
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        eng->runFrame();
    }
};

// Built on the first call and shared by the benchmarks that load resources, so what one leaves
// loaded is seen by the next.
World& world() {
    static World w;
    return w;
}

// Resident memory of this process from Linux's /proc: a line "VmRSS: 51234 kB" gives 51234.
// Returns 0 if the file or the key cannot be read.
long rssKiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> value;
            return value;
        }
        // Drops the rest of the line, so the next read gets a key and not a value.
        in.ignore(4096, '\n');
    }
    return 0;
}

void BM_LoadPrefabLoaded_NameOnly(benchmark::State& state) {
    // The part no look-up can avoid: the MD5 bundle name of the path.
    const std::string path = resName(7);
    for (auto _ : state) benchmark::DoNotOptimize(resources::BaseUtil::ToAbFileName(path));
}
// This baseline is a floor, not a rival loader: the ratio tells how many times the cost of the
// name alone a whole LoadPrefab takes.
BENCHMARK(BM_LoadPrefabLoaded_NameOnly)->Name("LoadPrefab of a loaded resource/baseline");

void BM_LoadPrefabLoaded(benchmark::State& state) {
    World& w = world();
    const std::string path = resName(7);
    // The first load stays outside the timed loop, so the loop measures repeated requests only.
    if (!ResMgr::LoadPrefab(path, false)) state.SkipWithError("load failed");
    for (auto _ : state) benchmark::DoNotOptimize(ResMgr::LoadPrefab(path, false));
    ResMgr::UnloadResFalse(path);
    (void)w;
}
BENCHMARK(BM_LoadPrefabLoaded)->Name("LoadPrefab of a loaded resource/ours");

void BM_Load200Sync(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        for (int i = 0; i < kResources; ++i)
            benchmark::DoNotOptimize(ResMgr::LoadPrefab(resName(i), false));
        // Unloading between rounds is kept out of the measured time.
        state.PauseTiming();
        for (int i = 0; i < kResources; ++i) ResMgr::UnloadResFalse(resName(i));
        state.ResumeTiming();
    }
    (void)w;
}
BENCHMARK(BM_Load200Sync)
    ->Name("200 resources sharing 20 dependencies/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Load200Async(benchmark::State& state) {
    World& w = world();
    const int batch = static_cast<int>(state.range(0));
    double frames = 0;
    long peakGrowth = 0;
    for (auto _ : state) {
        // Counts only callbacks that bring an object. A null result leaves the count short, so the
        // loop below runs to its 10000-frame limit and the benchmark reports an error.
        int arrived = 0;
        const long base = rssKiB();
        long peak = base;
        for (int i = 0; i < kResources; ++i)
            ResMgr::LoadAnyAsync(
                resName(i), [&](engine::Object* o, const std::string&) { arrived += o != nullptr; },
                batch, false, true);
        int n = 0;
        while (arrived < kResources && n < 10000) {
            w.frame();
            ++n;
            // Sampled after each frame, so a rise and fall within one frame is not seen.
            peak = std::max(peak, rssKiB());
        }
        if (arrived < kResources) state.SkipWithError("callbacks missing");
        // Keeps the frame count of the last iteration, while peakGrowth keeps the largest growth
        // over all iterations.
        frames = n;
        peakGrowth = std::max(peakGrowth, peak - base);
        state.PauseTiming();
        for (int i = 0; i < kResources; ++i) ResMgr::UnloadResFalse(resName(i));
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["peak_rss_growth_KiB"] = static_cast<double>(peakGrowth);
}
// The argument 4 reaches LoadAnyAsync as the batch value through state.range(0). Real time also
// covers the waits for worker threads, which the main thread's CPU time would miss.
BENCHMARK(BM_Load200Async)
    ->Name("200 resources sharing 20 dependencies/ours")
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The name has no "/ours" ending, so this variant is not a side of the pair above.
BENCHMARK(BM_Load200Async)
    ->Name("200 resources sharing 20 dependencies, batch 0")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
