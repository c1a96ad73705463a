// Live reload benchmark: one check pass over 1,000 watched scripts (CheckLuaModify, as the
// check loop runs it once a second) with one of them edited before each pass (the edit is
// not timed).
//
// ours: the kernel's file events (inotify) name the edited file and only its time is read.
// baseline: the polling stat loop, every watched file's last-write time read on every pass.
// Goal: a pass in at most 5 ms; the absolute times are Google Benchmark's own lines.
//
// The shared reporter prints ours / baseline as the median and range of interleaved
// repetitions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchReport.h"

#include "boot/ODebugHook.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "resources/ResMgrSettings.h"

namespace {

namespace fs = std::filesystem;

// 1,000 scripts in 20 folders of 50 below a temporary script root.
struct Scripts {
    fs::path root;
    std::vector<std::string> paths;
    Scripts() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("tavrin-reload-bench-" + std::to_string(rd()));
        for (int d = 0; d < 20; ++d)
            for (int f = 0; f < 50; ++f) {
                std::string p = "dir" + std::to_string(d) + "/script" + std::to_string(f) + ".lua";
                fs::create_directories((root / p).parent_path());
                std::ofstream(root / p) << "-- script\n";
                paths.push_back(p);
            }
        resources::ResMgrSettings::luaRootPath = root.string() + "/";
    }
    ~Scripts() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void reloadPass(benchmark::State& state, bool fileEvents) {
    Scripts scripts;
    engine::Engine e;
    e.log().clearSinks();
    auto& hook = e.createObject("DevHooks").addComponent<boot::ODebugHook>();
    hook.useFileEvents = fileEvents;
    hook.watchScripts(scripts.paths);
    std::vector<std::string> changed;
    hook.CheckLuaModify(changed, hook.dicLuaReload);  // the first pass reports them all
    if (changed.size() != scripts.paths.size()) state.SkipWithError("first pass incomplete");
    std::size_t next = 0, reported = 0, passes = 0;
    for (auto _ : state) {
        // The edit is not part of the pass.
        state.PauseTiming();
        const std::string& edited = scripts.paths[next++ % scripts.paths.size()];
        std::ofstream(scripts.root / edited) << "-- edited " << passes << "\n";
        changed.clear();
        state.ResumeTiming();
        hook.CheckLuaModify(changed, hook.dicLuaReload);
        reported += changed.size();
        ++passes;
    }
    if (reported != passes) state.SkipWithError("a pass did not report exactly the edited file");
}

void ReloadPass1000_ours(benchmark::State& state) {
    reloadPass(state, true);
}
void ReloadPass1000_baseline(benchmark::State& state) {
    reloadPass(state, false);
}
BENCHMARK(ReloadPass1000_ours)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(ReloadPass1000_baseline)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
    return benchreport::run(
        argc, argv,
        {{"reload pass over 1,000 watched scripts: file events vs stat loop",
          "ReloadPass1000_baseline", "ReloadPass1000_ours", benchreport::Sense::throughput}});
}
