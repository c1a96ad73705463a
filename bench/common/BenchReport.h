// The one ratio reporter every benchmark program uses: each figure is our time against a
// baseline measured in the same run, as the median and range of per-repetition ratios.
//
// Repetitions are interleaved at random (unless the command line says otherwise), so the
// i-th repetition of both sides of a pair ran under about the same machine load; the ratio is
// taken per repetition, then summarised.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchreport {

// cost: ours / baseline time (lower is better); throughput: baseline / ours (higher is better).
enum class Sense { cost, throughput };

struct Pair {
    Pair(std::string what, std::string base, std::string mine, Sense how = Sense::cost,
         std::string target = {})
        : label(std::move(what)),
          baseline(std::move(base)),
          ours(std::move(mine)),
          sense(how),
          goal(std::move(target)) {}
    std::string label;     // what the line says
    std::string baseline;  // benchmark run names, arguments included ("BM_Memcpy/1024")
    std::string ours;
    Sense sense = Sense::cost;
    std::string goal;  // printed beside the figure, e.g. "<= 2x"
};

struct Summary {
    double median = 0;
    double min = 0;
    double max = 0;
    int repetitions = 0;
};

// Ratios of matching repetitions; empty when either side has no run.
Summary summarise(const std::vector<double>& baseline, const std::vector<double>& ours,
                  Sense sense);

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Every repetition's real time per run name, in the order they ran.
    const std::map<std::string, std::vector<double>>& times() const { return times_; }
    void print(const std::vector<Pair>& pairs) const;

private:
    std::map<std::string, std::vector<double>> times_;
};

// Pairs "<what>/baseline" with "<what>/ours" among the names that ran.
std::vector<Pair> suffixPairs(const std::map<std::string, std::vector<double>>& times);

// Runs the registered benchmarks and prints the pairs (fixed ones, plus those `more` makes from
// the names that ran, plus the suffix pairs). Defaults to 9 interleaved repetitions.
int run(
    int argc, char** argv, std::vector<Pair> pairs = {},
    std::function<std::vector<Pair>(const std::map<std::string, std::vector<double>>&)> more = {});

}  // namespace benchreport
