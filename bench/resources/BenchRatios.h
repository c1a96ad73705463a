// Runs the registered benchmarks and prints, for each pair "<what>/baseline" and "<what>/ours"
// measured in the same run, the time ratio ours : baseline.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Aggregates such as mean or median are left out, so they cannot overwrite a measured
            // time.
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            // function_name leaves out suffixes such as "/iterations:5", so the last slash splits
            // off the side: "md5file 256 MiB/ours" gives "md5file 256 MiB" and "ours".
            std::string name = r.run_name.function_name;
            std::size_t slash = name.rfind('/');
            if (slash == std::string::npos) continue;
            // With repetitions the last run wins. The time is per iteration in the run's own unit,
            // so both sides of a pair need the same Unit.
            times_[name.substr(0, slash)][name.substr(slash + 1)] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const {
        for (const auto& [what, sides] : times_) {
            auto b = sides.find("baseline"), o = sides.find("ours");
            if (b == sides.end() || o == sides.end() || b->second <= 0) continue;
            // A baseline of 200 and ours of 50 print 0.250 and 4.00x.
            std::printf("ratio %-40s ours/baseline time = %.3f (throughput %.2fx of baseline)\n",
                        what.c_str(), o->second / b->second, b->second / o->second);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;
};

inline int runAndReport(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchratio
