// Interleaved repetitions, per-repetition ratios, median and range.
#include "BenchReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace benchreport {

// Divides the i-th entries of both lists, so each must be in repetition order; entries beyond the
// shorter list are dropped.
Summary summarise(const std::vector<double>& baseline, const std::vector<double>& ours,
                  Sense sense) {
    const std::size_t n = std::min(baseline.size(), ours.size());
    std::vector<double> ratios;
    for (std::size_t i = 0; i < n; ++i) {
        // A zero time would give an infinite or zero ratio, so the whole repetition is left out of
        // the count too.
        if (baseline[i] <= 0 || ours[i] <= 0) continue;
        ratios.push_back(sense == Sense::cost ? ours[i] / baseline[i] : baseline[i] / ours[i]);
    }
    Summary s;
    if (ratios.empty()) return s;
    std::sort(ratios.begin(), ratios.end());
    const std::size_t m = ratios.size();
    // Sorted ratios 1.0, 1.1, 1.2, 1.5 give m = 4, so entries 1 and 2 average to 1.15; an odd
    // count takes the middle one.
    s.median = m % 2 ? ratios[m / 2] : (ratios[m / 2 - 1] + ratios[m / 2]) / 2;
    s.min = ratios.front();
    s.max = ratios.back();
    s.repetitions = static_cast<int>(m);
    return s;
}

void Reporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& r : runs) {
        // Aggregate rows such as the mean arrive here too and would otherwise count as
        // repetitions.
        if (r.error_occurred || r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
        std::string name = r.run_name.function_name;
        if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
        // This is time per iteration in the benchmark's own unit, so both sides of a pair need the
        // same unit.
        times_[name].push_back(r.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
}

void Reporter::print(const std::vector<Pair>& pairs) const {
    if (pairs.empty()) return;
    std::printf(
        "\nratios against baselines of this run (median [min-max] of interleaved "
        "repetitions):\n");
    for (const Pair& p : pairs) {
        auto b = times_.find(p.baseline), o = times_.find(p.ours);
        // A benchmark filtered out on the command line has no entry, so its pairs get no line.
        if (b == times_.end() || o == times_.end()) continue;
        Summary s = summarise(b->second, o->second, p.sense);
        if (s.repetitions == 0) continue;
        std::printf("  %-58s %7.3fx [%.3f-%.3f] n=%d %s%s\n", p.label.c_str(), s.median, s.min,
                    s.max, s.repetitions, p.sense == Sense::cost ? "(time)" : "(throughput)",
                    p.goal.empty() ? "" : ("  goal " + p.goal).c_str());
    }
}

std::vector<Pair> suffixPairs(const std::map<std::string, std::vector<double>>& times) {
    std::vector<Pair> pairs;
    const std::string tail = "/baseline";
    for (const auto& [name, runs] : times) {
        // The size test keeps the subtraction from wrapping and demands some text before the
        // suffix: "sort/baseline" yields "sort", paired only if "sort/ours" ran.
        if (name.size() <= tail.size() ||
            name.compare(name.size() - tail.size(), tail.size(), tail))
            continue;
        std::string what = name.substr(0, name.size() - tail.size());
        if (times.count(what + "/ours")) pairs.push_back({what, name, what + "/ours"});
    }
    return pairs;
}

namespace {

// Matches by prefix, so a flag followed by "=value" counts as given.
bool given(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
    return false;
}

}  // namespace

int run(int argc, char** argv, std::vector<Pair> pairs,
        std::function<std::vector<Pair>(const std::map<std::string, std::vector<double>>&)> more) {
    std::vector<char*> args(argv, argv + argc);
    static char reps[] = "--benchmark_repetitions=9";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!given(argc, argv, "--benchmark_repetitions")) args.push_back(reps);
    if (!given(argc, argv, "--benchmark_enable_random_interleaving")) args.push_back(interleave);
    // Counted before the null terminator is added; Initialize lowers n as it strips the flags it
    // knows, and leftovers end the run with 1.
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow the benchmark run, which fills the times these pairs are made from.
    if (more)
        for (Pair& p : more(reporter.times())) pairs.push_back(std::move(p));
    for (Pair& p : suffixPairs(reporter.times())) pairs.push_back(std::move(p));
    reporter.print(pairs);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchreport
