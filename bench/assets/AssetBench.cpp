// Asset bundle costs against plain file I/O measured in the same run: opening a bundle and
// taking a 64 KiB text asset versus reading the same bytes from a loose file, and async
// throughput for 200 small bundles versus loading them synchronously.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "platform/engine/AssetSystem.h"
#include "platform/engine/BundleBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/ZipWriter.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

std::filesystem::path benchDir() {
    static std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("tavrin-assets-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Script-like text: compressible the way real scripts are, not a run of one byte.
std::string scriptText(std::size_t size) {
    static const char* words[] = {"local", "function", "end", "return", "if", "then", "self",
                                  "hp",    "damage",   "=",   "+",      "(",  ")",    "\n"};
    std::mt19937 rng(42);
    std::string s;
    while (s.size() < size) {
        s += words[rng() % 14];
        s += ' ';
    }
    s.resize(size);
    return s;
}

void writeOrDie(const std::string& path, const Bytes& bytes) {
    std::string error;
    if (!writeFileAtomically(path, bytes, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
}

struct Fixture64K {
    std::string loose;
    std::string deflated;
    std::string stored;
    Fixture64K() {
        std::string text = scriptText(64 * 1024);
        loose = (benchDir() / "Hero.lua").string();
        deflated = (benchDir() / "hero.bundle").string();
        stored = (benchDir() / "hero-stored.bundle").string();
        writeOrDie(loose, Bytes(text.begin(), text.end()));
        std::string error;
        if (!BundleBuilder().addText("Hero.lua.bytes", text).writeFile(deflated, error) ||
            !BundleBuilder()
                 .setCompression(false)
                 .addText("Hero.lua.bytes", text)
                 .writeFile(stored, error))
            std::abort();
    }
};

const Fixture64K& fixture64K() {
    static Fixture64K f;
    return f;
}

std::size_t readLoose(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    Bytes buf(64 * 1024);
    std::size_t n = std::fread(buf.data(), 1, buf.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(buf.data());
    return n;
}

std::size_t readFromBundle(AssetSystem& assets, const std::string& path) {
    AssetBundle* b = assets.loadFromFile(path);
    auto* text = b->load<TextAsset>("Hero.lua.bytes");
    std::size_t n = text->bytes().size();
    benchmark::DoNotOptimize(text->bytes().data());
    b->unload(true);
    return n;
}

Engine& quietEngine() {
    static Engine* e = [] {
        auto* engine = new Engine();
        engine->log().clearSinks();
        return engine;
    }();
    return *e;
}

// Each iteration does both, alternating, so the ratio compares like with like (same cache
// state, same machine load). The reported time is the bundle path's. Argument 1: the text is
// deflated in the bundle (the builder's default); 0: stored.
void BM_OpenBundleAndLoad64KiBText(benchmark::State& state) {
    const Fixture64K& f = fixture64K();
    const std::string& path = state.range(0) ? f.deflated : f.stored;
    AssetSystem& assets = quietEngine().assets();
    double plain = 0, bundle = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::size_t a = readLoose(f.loose);
        auto t1 = Clock::now();
        std::size_t b = readFromBundle(assets, path);
        auto t2 = Clock::now();
        if (a != b) state.SkipWithError("sizes differ");
        plain += std::chrono::duration<double>(t1 - t0).count();
        bundle += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["plain_io_us"] = 1e6 * plain / double(state.iterations());
    state.counters["ratio_vs_plain_io"] = bundle / plain;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 64 * 1024);
}
BENCHMARK(BM_OpenBundleAndLoad64KiBText)
    ->ArgName("deflated")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

std::vector<std::string> smallBundles() {
    static std::vector<std::string> paths = [] {
        std::vector<std::string> p;
        for (int i = 0; i < 200; ++i) {
            std::string path = (benchDir() / ("small" + std::to_string(i))).string();
            std::string error;
            BundleBuilder()
                .addText("a.lua.bytes", scriptText(2048 + i))
                .addText("b.lua.bytes", "return " + std::to_string(i))
                .writeFile(path, error);
            p.push_back(path);
        }
        return p;
    }();
    return paths;
}

double loadAllSync(AssetSystem& assets, const std::vector<std::string>& paths) {
    auto t0 = Clock::now();
    for (const auto& p : paths) {
        AssetBundle* b = assets.loadFromFile(p);
        benchmark::DoNotOptimize(b->load<TextAsset>("a.lua.bytes"));
    }
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    assets.unloadAllBundles(true);
    return s;
}

// Opens 200 bundles and loads one asset of each, all in flight at once, stepping frames
// until every load is handed over.
// `mainThread` gets the time the main thread spent in the asset system (starting loads and the
// frame hand-over), the part a game's frame budget pays.
double loadAllAsync(Engine& engine, const std::vector<std::string>& paths, std::int64_t& frames,
                    double& mainThread) {
    AssetSystem& assets = engine.assets();
    auto t0 = Clock::now();
    auto busy = [&](auto&& fn) {
        auto b = Clock::now();
        fn();
        mainThread += std::chrono::duration<double>(Clock::now() - b).count();
    };
    std::vector<std::shared_ptr<BundleLoadOperation>> opens;
    std::vector<std::shared_ptr<AssetLoadOperation>> loads;
    busy([&] {
        for (const auto& p : paths) opens.push_back(assets.loadFromFileAsync(p));
    });
    std::size_t opened = 0, loaded = 0;
    const auto firstFrame = engine.clock().frameCount();
    while (loaded < paths.size()) {
        busy([&] {
            engine.runFrame();
            for (; opened < opens.size() && opens[opened]->isDone(); ++opened)
                loads.push_back(opens[opened]->bundle()->loadAsync("a.lua.bytes"));
        });
        while (loaded < loads.size() && loads[loaded]->isDone()) ++loaded;
        if (loaded < paths.size()) std::this_thread::yield();
    }
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    frames = engine.clock().frameCount() - firstFrame;
    assets.unloadAllBundles(true);
    return s;
}

void BM_AsyncLoad200SmallBundles(benchmark::State& state) {
    auto paths = smallBundles();
    Engine& engine = quietEngine();
    double sync = 0, async = 0, mainThread = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        sync += loadAllSync(engine.assets(), paths);
        double a = loadAllAsync(engine, paths, frames, mainThread);
        async += a;
        state.SetIterationTime(a);
    }
    state.counters["bundles_per_s"] =
        benchmark::Counter(double(paths.size()) * double(state.iterations()) / async);
    state.counters["sync_bundles_per_s"] =
        benchmark::Counter(double(paths.size()) * double(state.iterations()) / sync);
    state.counters["ratio_async_vs_sync"] = sync / async;
    // Main-thread time of the async loads as a share of the sync loads' (lower is better).
    state.counters["main_thread_share"] = mainThread / sync;
    state.counters["frames_last_run"] = double(frames);
}
BENCHMARK(BM_AsyncLoad200SmallBundles)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(benchDir(), ec);
    return 0;
}
