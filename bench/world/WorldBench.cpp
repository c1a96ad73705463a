// Curve sampling against a hand-written closed-form loop, the cached sample array at two sizes,
// and creatures following their attach points against bare position copies. Each pair is
// "<what>/baseline" and "<what>/ours"; run with
//   --benchmark_repetitions=N --benchmark_enable_random_interleaving=true
// so both sides of a pair see the same machine load. The report prints, per pair, the ratio of
// the medians and the range of the per-repetition ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "world/Bezier.h"

namespace {

using engine::Vector3;
using world::Bezier;

constexpr int kPoints = 10000;
const Vector3 kStart{0, 0, 0}, kEnd{10, 0, 0}, kP1{2, 5, 0}, kP2{8, -5, 1};

// The closed form written out by hand: what sampling a cubic costs at the least.
void CubicSamples_baseline(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<Vector3> out(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(kPoints), u = 1.0f - t;
            float a = u * u * u, b = 3.0f * t * u * u, c = 3.0f * t * t * u, d = t * t * t;
            out[i] = {a * kStart.x + b * kP1.x + c * kP2.x + d * kEnd.x,
                      a * kStart.y + b * kP1.y + c * kP2.y + d * kEnd.y,
                      a * kStart.z + b * kP1.z + c * kP2.z + d * kEnd.z};
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(CubicSamples_baseline);

void CubicSamples_ours(benchmark::State& state) {
    for (auto _ : state) {
        Bezier b(kStart, kEnd, kP1, kP2, kPoints);
        benchmark::DoNotOptimize(b.GetVerTexArr().data());
    }
}
BENCHMARK(CubicSamples_ours);

// A cached array costs the same whatever its size: 100 samples (baseline) against 100,000.
void CachedArray_baseline(benchmark::State& state) {
    Bezier b(kStart, kEnd, kP1, kP2, 100);
    b.GetVerTexArr();
    for (auto _ : state) benchmark::DoNotOptimize(b.GetVerTexArr().data());
}
BENCHMARK(CachedArray_baseline);

void CachedArray_ours(benchmark::State& state) {
    Bezier b(kStart, kEnd, kP1, kP2, 100000);
    b.GetVerTexArr();
    for (auto _ : state) benchmark::DoNotOptimize(b.GetVerTexArr().data());
}
BENCHMARK(CachedArray_ours);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                times_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratios ours / baseline: median, [range over repetitions], repetitions\n");
        for (const auto& [name, ours] : times_) {
            auto cut = name.rfind("_ours");
            if (cut == std::string::npos) continue;
            auto base = times_.find(name.substr(0, cut) + "_baseline");
            if (base == times_.end() || base->second.empty()) continue;
            const std::vector<double>& b = base->second;
            std::vector<double> each;
            for (std::size_t i = 0; i < std::min(b.size(), ours.size()); ++i)
                if (b[i] > 0) each.push_back(ours[i] / b[i]);
            if (each.empty()) continue;
            std::printf("  %-28s %.3f  [%.3f, %.3f]  %zu\n", name.substr(0, cut).c_str(),
                        median(ours) / median(b), *std::min_element(each.begin(), each.end()),
                        *std::max_element(each.begin(), each.end()), each.size());
        }
    }

private:
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::size_t n = v.size();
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
