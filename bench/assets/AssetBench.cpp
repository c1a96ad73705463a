// Asset bundle costs against baselines measured in the same run: opening a bundle and taking a
// 64 KiB text asset versus reading the same bytes from a loose file, the main thread's work for
// asynchronous loads versus synchronous ones, and unloading with few or many bundles loaded.
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include "BenchReport.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <random>
#include <string>

#include "platform/engine/AssetSystem.h"
#include "platform/engine/BundleBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/ZipArchive.h"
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

Bytes readFileOrDie(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) std::abort();
    Bytes bytes(std::filesystem::file_size(path));
    const bool whole = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!whole) std::abort();
    return bytes;
}

struct Fixture64K {
    std::string loose;
    std::string deflated;
    std::string stored;
    Bytes deflatedBytes;  // the same bundles, for opening from memory
    Bytes storedBytes;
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
        deflatedBytes = readFileOrDie(deflated);
        storedBytes = readFileOrDie(stored);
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

std::size_t readFromMemoryBundle(AssetSystem& assets, const Bytes& bytes) {
    AssetBundle* b = assets.loadFromMemory(bytes);  // a copy: the bundle keeps its bytes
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

// The plain read of the same 64 KiB from a loose file, and the bundle path: open the bundle,
// take the text asset, unload. Argument 1: the text is deflated in the bundle (the builder's
// default); 0: stored.
void BM_PlainRead64KiB(benchmark::State& state) {
    const Fixture64K& f = fixture64K();
    for (auto _ : state) benchmark::DoNotOptimize(readLoose(f.loose));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 64 * 1024);
}
void BM_BundleRead64KiB(benchmark::State& state) {
    const Fixture64K& f = fixture64K();
    const std::string& path = state.range(0) ? f.deflated : f.stored;
    AssetSystem& assets = quietEngine().assets();
    for (auto _ : state)
        if (readFromBundle(assets, path) != 64 * 1024) state.SkipWithError("size differs");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 64 * 1024);
}
// The same from a bundle held in memory (its bytes copied in, as a download hands them over).
void BM_MemoryBundleRead64KiB(benchmark::State& state) {
    const Fixture64K& f = fixture64K();
    const Bytes& bytes = state.range(0) ? f.deflatedBytes : f.storedBytes;
    AssetSystem& assets = quietEngine().assets();
    for (auto _ : state)
        if (readFromMemoryBundle(assets, bytes) != 64 * 1024) state.SkipWithError("size differs");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 64 * 1024);
}
// The floor under both: reading the entry out of an archive already open in memory (inflating
// it, or copying it, and checking its CRC-32), nothing else.
void BM_EntryRead64KiB(benchmark::State& state) {
    const Fixture64K& f = fixture64K();
    std::string error;
    auto archive = ZipArchive::openMemory(state.range(0) ? f.deflatedBytes : f.storedBytes, error);
    if (!archive) std::abort();
    for (auto _ : state) {
        auto bytes = archive->read("Hero.lua.bytes", error);
        if (!bytes || bytes->size() != 64 * 1024) state.SkipWithError("size differs");
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 64 * 1024);
}
// Under that floor: the library's inflate alone, into a buffer made once. Argument 0: the
// entry's own stream, as the bundle holds it; 12: the same text compressed at the library's
// highest level (the smaller stream, which this text does not inflate faster).
struct Streams64K {
    Bytes bundled;
    Bytes level12;
    Streams64K() {
        const Bytes& zip = fixture64K().deflatedBytes;
        // The first entry (names sort "Hero..." before "bundle.json"): its local header gives
        // where the stream lies.
        const auto u16 = [&](std::size_t at) { return std::size_t(zip[at] | (zip[at + 1] << 8)); };
        const std::size_t compressed = u16(18) | (u16(20) << 16);
        const std::size_t data = 30 + u16(26) + u16(28);
        if (zip.size() < data + compressed || u16(8) != 8) std::abort();
        bundled.assign(zip.begin() + std::ptrdiff_t(data),
                       zip.begin() + std::ptrdiff_t(data + compressed));
        const std::string text = scriptText(64 * 1024);
        libdeflate_compressor* c = libdeflate_alloc_compressor(12);
        level12.resize(libdeflate_deflate_compress_bound(c, text.size()));
        level12.resize(libdeflate_deflate_compress(c, text.data(), text.size(), level12.data(),
                                                   level12.size()));
        libdeflate_free_compressor(c);
    }
};

void BM_Inflate64KiB(benchmark::State& state) {
    static const Streams64K streams;
    const Bytes& in = state.range(0) == 12 ? streams.level12 : streams.bundled;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    Bytes out(64 * 1024);
    for (auto _ : state) {
        if (libdeflate_deflate_decompress(d, in.data(), in.size(), out.data(), out.size(),
                                          nullptr) != LIBDEFLATE_SUCCESS)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_decompressor(d);
    state.counters["stream_bytes"] = double(in.size());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 64 * 1024);
}
BENCHMARK(BM_PlainRead64KiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Inflate64KiB)->ArgName("level")->Arg(0)->Arg(12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BundleRead64KiB)->ArgName("deflated")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryBundleRead64KiB)
    ->ArgName("deflated")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EntryRead64KiB)->ArgName("deflated")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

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

// CPU time of the calling thread: the main thread's work, whatever else the machine runs.
double threadCpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double loadAllSync(AssetSystem& assets, const std::vector<std::string>& paths) {
    const double t0 = threadCpuSeconds();
    for (const auto& p : paths) {
        AssetBundle* b = assets.loadFromFile(p);
        benchmark::DoNotOptimize(b->load<TextAsset>("a.lua.bytes"));
    }
    const double s = threadCpuSeconds() - t0;
    assets.unloadAllBundles(true);
    return s;
}

// Opens 200 bundles and loads one asset of each, all in flight at once, stepping frames
// until every load is handed over.
// `mainThread` gets the CPU time the main thread spent starting loads and stepping frames (the
// hand-over), the part a game's frame budget pays; the result is the wall time of the whole.
double loadAllAsync(Engine& engine, const std::vector<std::string>& paths, std::int64_t& frames,
                    double& mainThread) {
    AssetSystem& assets = engine.assets();
    auto t0 = Clock::now();
    auto busy = [&](auto&& fn) {
        const double b = threadCpuSeconds();
        fn();
        mainThread += threadCpuSeconds() - b;
    };
    std::vector<std::shared_ptr<BundleLoadOperation>> opens;
    std::vector<std::shared_ptr<AssetLoadOperation>> loads;
    // The benchmark's own bookkeeping stays outside the measured time.
    opens.reserve(paths.size());
    loads.reserve(paths.size());
    busy([&] {
        for (const auto& p : paths) opens.push_back(assets.loadFromFileAsync(p));
    });
    std::size_t opened = 0, loaded = 0;
    frames = 0;
    while (loaded < paths.size()) {
        // A frame (an empty scene: the asset system's hand-over at its start, the operations'
        // completions in its routine phase), then the next loads started.
        busy([&] {
            engine.runFrame();
            for (; opened < opens.size() && opens[opened]->isDone(); ++opened)
                loads.push_back(opens[opened]->bundle()->loadAsync("a.lua.bytes"));
        });
        ++frames;
        while (loaded < loads.size() && loads[loaded]->isDone()) ++loaded;
        if (loaded < paths.size()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    assets.unloadAllBundles(true);
    return s;
}

// The main thread's share: the synchronous loads of 200 bundles (baseline) against the main
// thread's time in the asset system while the same loads run asynchronously.
void BM_SyncLoad200SmallBundles(benchmark::State& state) {
    auto paths = smallBundles();
    Engine& engine = quietEngine();
    for (auto _ : state) state.SetIterationTime(loadAllSync(engine.assets(), paths));
}
// Argument: the clock's mode. Fixed-step (the engine's default) hands over at the start of the
// next frame and waits for the work; real time (the client's default) takes what is done.
void BM_AsyncLoad200SmallBundlesMainThread(benchmark::State& state) {
    auto paths = smallBundles();
    Engine& engine = quietEngine();
    const ClockMode before = engine.clock().mode();
    const int rate = engine.clock().targetFrameRate();
    engine.clock().setMode(state.range(0) ? ClockMode::RealTime : ClockMode::FixedStep);
    engine.clock().setTargetFrameRate(0);  // real time: frames as fast as they come
    double wall = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        double mainThread = 0;
        wall += loadAllAsync(engine, paths, frames, mainThread);
        state.SetIterationTime(mainThread);
    }
    engine.clock().setMode(before);
    engine.clock().setTargetFrameRate(rate);
    state.counters["bundles_per_s_wall"] =
        benchmark::Counter(double(paths.size()) * double(state.iterations()) / wall);
    state.counters["frames_last_run"] = double(frames);
}
BENCHMARK(BM_SyncLoad200SmallBundles)->UseManualTime()->Unit(benchmark::kMillisecond);
// A fixed count: the measured (main-thread) time is a small part of each iteration's wall
// time, so reaching the minimum time would take many seconds per repetition.
BENCHMARK(BM_AsyncLoad200SmallBundlesMainThread)
    ->ArgName("real_time")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Unloading 10 bundles (the oldest, or the newest) while N are loaded, then opening 10 again:
// the time per unload should not depend on how many are loaded.
void BM_UnloadBundles(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const bool newestFirst = state.range(1) != 0;
    constexpr std::size_t kBatch = 10;
    std::string error;
    static const Bytes bytes = *BundleBuilder().addText("a.lua.bytes", "return 1").build(error);
    AssetSystem& assets = quietEngine().assets();
    std::deque<AssetBundle*> open;
    for (std::size_t i = 0; i < n; ++i) open.push_back(assets.loadFromMemory(bytes));
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (std::size_t i = 0; i < kBatch; ++i) {
            AssetBundle* b = newestFirst ? open.back() : open.front();
            newestFirst ? open.pop_back() : open.pop_front();
            b->unload(true);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count() /
                               double(kBatch));
        for (std::size_t i = 0; i < kBatch; ++i) open.push_back(assets.loadFromMemory(bytes));
    }
    assets.unloadAllBundles(true);
}
BENCHMARK(BM_UnloadBundles)
    ->ArgNames({"n", "newest_first"})
    ->ArgsProduct({{10, 10000}, {0, 1}})
    ->Iterations(2000)
    ->UseManualTime()
    ->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
    using benchreport::Pair;
    const int code = benchreport::run(
        argc, argv,
        {Pair("open + load 64 KiB deflated text vs plain read", "BM_PlainRead64KiB",
              "BM_BundleRead64KiB/deflated:1", benchreport::Sense::cost, "<= 5x"),
         Pair("open + load 64 KiB stored text vs plain read", "BM_PlainRead64KiB",
              "BM_BundleRead64KiB/deflated:0", benchreport::Sense::cost, "<= 2x"),
         Pair("the same, bundle in memory: deflated vs plain read", "BM_PlainRead64KiB",
              "BM_MemoryBundleRead64KiB/deflated:1", benchreport::Sense::cost, "<= 5x"),
         Pair("the same, bundle in memory: stored vs plain read", "BM_PlainRead64KiB",
              "BM_MemoryBundleRead64KiB/deflated:0", benchreport::Sense::cost, "<= 2x"),
         Pair("floor: inflate + CRC-32 of the entry alone vs plain read", "BM_PlainRead64KiB",
              "BM_EntryRead64KiB/deflated:1", benchreport::Sense::cost),
         Pair("floor: copy + CRC-32 of the stored entry alone vs plain read", "BM_PlainRead64KiB",
              "BM_EntryRead64KiB/deflated:0", benchreport::Sense::cost),
         Pair("floor: the library's inflate alone vs plain read", "BM_PlainRead64KiB",
              "BM_Inflate64KiB/level:0", benchreport::Sense::cost),
         Pair("inflate of the text compressed at level 12 vs the bundle's stream",
              "BM_Inflate64KiB/level:0", "BM_Inflate64KiB/level:12", benchreport::Sense::cost),
         Pair("main-thread work of 200 async bundle loads vs sync loads (fixed step)",
              "BM_SyncLoad200SmallBundles", "BM_AsyncLoad200SmallBundlesMainThread/real_time:0",
              benchreport::Sense::cost, "<= 0.2x"),
         Pair("main-thread work of 200 async bundle loads vs sync loads (real time)",
              "BM_SyncLoad200SmallBundles", "BM_AsyncLoad200SmallBundlesMainThread/real_time:1",
              benchreport::Sense::cost, "<= 0.2x"),
         Pair("unload per bundle, 10,000 loaded vs 10 (oldest first)",
              "BM_UnloadBundles/n:10/newest_first:0", "BM_UnloadBundles/n:10000/newest_first:0",
              benchreport::Sense::cost, "flat (~1x)"),
         Pair("unload per bundle, 10,000 loaded vs 10 (newest first)",
              "BM_UnloadBundles/n:10/newest_first:1", "BM_UnloadBundles/n:10000/newest_first:1",
              benchreport::Sense::cost, "flat (~1x)")});
    std::error_code ec;
    std::filesystem::remove_all(benchDir(), ec);
    return code;
}
