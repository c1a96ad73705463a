// Whole-process start-up: exec of tavrin-client to its "FirstInit" on a small editor script
// tree, and its peak resident memory, against the bare interpreter running an empty chunk.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// Handed to posix_spawn so that each child runs with the same environment as the bench.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct RunResult {
    double marker = 0;  // seconds from spawn to the marker line (or to exit without one)
    double exit = 0;    // seconds from spawn to exit
    long peakRssKb = 0;
};

// Spawns argv with stdout on a pipe; the marker is the first time `marker` appears on it.
RunResult runProcess(const std::vector<std::string>& args, const std::string& marker) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    // These pointers refer into `copy`, which must stay alive and unchanged until posix_spawn
    // returns.
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The clock starts after the pipe and argument setup, so only the spawn and the child's own
    // work are timed.
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read() would never see end of file once the child
    // exits.
    close(fds[1]);
    RunResult r;
    std::string seen;
    char buf[4096];
    bool found = marker.empty();  // an empty marker: time to exit
    // Reading goes on to end of file even after the marker is found, so the child cannot block on
    // a full pipe before it exits.
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        if (!found) {
            // Output is accumulated because a marker can be split across reads, such as "First"
            // and then "Init".
            seen.append(buf, static_cast<std::size_t>(n));
            if (seen.find(marker) != std::string::npos) {
                found = true;
                r.marker = std::chrono::duration<double>(Clock::now() - start).count();
            }
        }
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so an earlier, larger process does not affect the
    // peak.
    wait4(pid, &status, 0, &usage);
    r.exit = std::chrono::duration<double>(Clock::now() - start).count();
    if (marker.empty() || r.marker == 0) r.marker = r.exit;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed");
    r.peakRssKb = usage.ru_maxrss;
    return r;
}

// A small game-like tree: an update entry requiring a dozen modules of a few functions each.
const fs::path& scriptTree() {
    // Built once, on the first call; later calls return the same path.
    static const fs::path root = [] {
        // The process id keeps benches running at the same time in separate trees.
        fs::path dir =
            fs::temp_directory_path() / ("tavrin-boot-bench-" + std::to_string(getpid()));
        fs::path lua = dir / "data/CodeScript/Lua";
        fs::create_directories(lua / "App");
        fs::copy(fs::path(TAVRIN_SOURCE_DIR) / "lua", lua / "Runtime", fs::copy_options::recursive);
        std::ofstream entry(lua / "UpdateEnter.lua");
        for (int i = 0; i < 12; ++i) {
            // The temporary stream closes at the end of the statement, so each module is complete
            // on disk. Module0 multiplies by 1, Module11 by 12.
            std::ofstream(lua / "App" / ("Module" + std::to_string(i) + ".lua"))
                << "local M = {}\nfunction M.value(x) return x * " << i + 1 << " end\n"
                << "function M.name() return 'Module" << i << "' end\nreturn M\n";
            entry << "local m" << i << " = require('App.Module" << i << "')\n";
        }
        // The flush matters: stdout is a pipe here, so the marker could otherwise sit in a buffer
        // until exit and be timed too late.
        entry << "return { FirstInit = function()\n"
                 "  io.stdout:write('FirstInit\\n') io.stdout:flush() Engine.Quit(0)\n"
                 "end }\n";
        return dir;
    }();
    return root;
}

std::map<std::string, RunResult> gBest;

// Keeps the lowest marker time and the highest peak memory, which may come from different runs. A
// marker of 0 means no sample yet: times of 12, 10 and 11 ms leave 10.
void record(const std::string& name, const RunResult& r) {
    auto& best = gBest[name];
    if (best.marker == 0 || r.marker < best.marker) best.marker = r.marker;
    best.peakRssKb = std::max(best.peakRssKb, r.peakRssKb);
}

void BM_StartUp_Baseline(benchmark::State& state) {
    for (auto _ : state) {
        RunResult r = runProcess({TAVRIN_LUA_BINARY, "-e", ""}, "");
        // The measured seconds replace the library's own timing, which is why the registrations
        // ask for UseManualTime.
        state.SetIterationTime(r.marker);
        record("baseline", r);
    }
    state.counters["peak_rss_kb"] = static_cast<double>(gBest["baseline"].peakRssKb);
}

// The client process doing nothing but print its version: what loading the program and its
// shared libraries costs before any boot work.
void BM_StartUp_ClientVersionOnly(benchmark::State& state) {
    for (auto _ : state) {
        RunResult r = runProcess({TAVRIN_CLIENT_BINARY, "--version"}, "");
        state.SetIterationTime(r.marker);
        record("version", r);
    }
    state.counters["peak_rss_kb"] = static_cast<double>(gBest["version"].peakRssKb);
}

void BM_StartUp_Client(benchmark::State& state) {
    // Creating the tree before the loop keeps file writing out of the samples.
    const fs::path& root = scriptTree();
    for (auto _ : state) {
        RunResult r =
            runProcess({TAVRIN_CLIENT_BINARY, "--quiet", "--platform", "linux-editor", "--data-dir",
                        (root / "data").string(), "--persistent-dir",
                        (root / "persistent").string(), "--cache-dir", (root / "cache").string()},
                       "FirstInit");
        state.SetIterationTime(r.marker);
        record("client", r);
        // Overwritten on each iteration, so the counter shows the last run's exit time, not a best
        // or a mean.
        state.counters["exit_s"] = r.exit;
    }
    state.counters["peak_rss_kb"] = static_cast<double>(gBest["client"].peakRssKb);
}

BENCHMARK(BM_StartUp_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartUp_ClientVersionOnly)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_StartUp_Client)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto b = gBest.find("baseline"), c = gBest.find("client");
    // A benchmark filter can leave either entry out; the check on the baseline time also guards
    // the division. With 12 ms against 3 ms the ratio printed is 4.00.
    if (b != gBest.end() && c != gBest.end() && b->second.marker > 0) {
        std::printf(
            "best start-up: client to FirstInit %.2f ms, bare interpreter %.2f ms, "
            "ratio %.2f\n",
            c->second.marker * 1e3, b->second.marker * 1e3, c->second.marker / b->second.marker);
        std::printf("peak RSS: client %ld KiB, bare interpreter %ld KiB, ratio %.2f\n",
                    c->second.peakRssKb, b->second.peakRssKb,
                    static_cast<double>(c->second.peakRssKb) / b->second.peakRssKb);
    }
    if (auto v = gBest.find("version"); v != gBest.end() && b != gBest.end())
        std::printf("process floor: client --version %.2f ms, %ld KiB\n", v->second.marker * 1e3,
                    v->second.peakRssKb);
    std::error_code ec;
    // The client's persistent and cache directories lie under this root and go with it. The
    // error_code overload keeps a failed removal from throwing.
    fs::remove_all(scriptTree(), ec);
    return 0;
}
