// Entry point of the networking benchmarks: after the run, each measurement is printed as a
// ratio against its baseline from the same run (medians over the repetitions).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}  // plain text: the output goes to logs
    void ReportRuns(const std::vector<Run>& runs) override {
        // Single runs, and the medians of repeated ones (which are all that is passed on
        // when only aggregates are reported).
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times_[name].push_back(r.GetAdjustedRealTime());
            else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians_[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() {
        std::printf("\nratios against the baselines of this run (medians):\n");
        // Throughput of `ours` as a fraction of `baseline`'s: baseline time / our time.
        throughput("frame cutting, 1 KiB frames vs memcpy (goal >= 0.5)", "BM_MemcpyBaseline/1024",
                   "BM_FrameCutting/1024");
        throughput("frame cutting, 16-byte frames vs memcpy", "BM_MemcpyBaseline/16",
                   "BM_FrameCutting/16");
        cost("delivery to a Lua callback vs a bare call (goal <= 2)", "BM_BareLuaCall",
             "BM_LoopbackDeliveryToLua");
        throughput("100,000 sends from C++ vs the batching sender", "BM_BatchingSender",
                   "BM_GameSocketSends");
        throughput("100,000 sends from Lua vs the batching sender (goal >= 0.5)",
                   "BM_BatchingSender", "BM_LuaSendBurst");
    }

private:
    double median(const std::string& name) {
        if (auto m = medians_.find(name); m != medians_.end()) return m->second;
        auto it = times_.find(name);
        if (it == times_.end() || it->second.empty()) return 0;
        std::vector<double> v = it->second;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }
    void throughput(const char* what, const std::string& baseline, const std::string& ours) {
        const double b = median(baseline), o = median(ours);
        if (b > 0 && o > 0) std::printf("  %-62s %.2fx\n", what, b / o);
    }
    void cost(const char* what, const std::string& baseline, const std::string& ours) {
        const double b = median(baseline), o = median(ours);
        if (b > 0 && o > 0) std::printf("  %-62s %.2fx\n", what, o / b);
    }

    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
