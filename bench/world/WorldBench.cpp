// Curve sampling against a hand-written closed-form loop, the cached sample array at two sizes,
// and creatures following their attach points against bare position copies. Each pair is
// "<what>/baseline" and "<what>/ours"; run with
//   --benchmark_repetitions=N --benchmark_enable_random_interleaving=true
// so both sides of a pair see the same machine load. The report prints, per pair, the ratio of
// the medians and the range of the per-repetition ratios.
#include <benchmark/benchmark.h>

#include "BenchReport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "world/Bezier.h"
#include "world/MetaCreature.h"

namespace {

using engine::Vector3;
using world::Bezier;

constexpr int kPoints = 10000;
const Vector3 kStart{0, 0, 0}, kEnd{10, 0, 0}, kP1{2, 5, 0}, kP2{8, -5, 1};

// The closed form written out by hand: what sampling a cubic costs at the least.
void CubicSamples_baseline(benchmark::State& state) {
    // Read through the optimiser barrier, like the object's fields: no folding of the points.
    Vector3 s = kStart, p1 = kP1, p2 = kP2, e = kEnd;
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(p1);
    benchmark::DoNotOptimize(p2);
    benchmark::DoNotOptimize(e);
    int n = kPoints;  // a count known only at run time, as the object's is
    benchmark::DoNotOptimize(n);
    for (auto _ : state) {
        std::vector<Vector3> out(n);
        for (int i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n), u = 1.0f - t;
            float a = u * u * u, b = 3.0f * t * u * u, c = 3.0f * t * t * u, d = t * t * t;
            out[i] = {a * s.x + b * p1.x + c * p2.x + d * e.x,
                      a * s.y + b * p1.y + c * p2.y + d * e.y,
                      a * s.z + b * p1.z + c * p2.z + d * e.z};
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

// 100 creatures with all 18 attach pairs, each source bone moved every frame so no world
// position is cached. Baseline: the same 1,800 copies through bare transform pointers.
struct Creatures {
    static constexpr int kCount = 100;
    engine::Engine e;
    std::vector<world::MetaCreature*> creatures;
    std::vector<std::pair<engine::Transform*, engine::Transform*>> pairs;  // follower, source
    std::vector<engine::Transform*> sources;

    Creatures() {
        for (int i = 0; i < kCount; ++i) {
            engine::SceneObject& model = e.createObject("10203_npc_wolf");
            auto& c = model.addComponent<world::MetaCreature>();
            c.mats = std::vector<world::NodeRef>{};
            for (const auto& p : world::MetaCreature::pairs()) {
                engine::SceneObject& f = e.createObject(p.followerName);
                engine::SceneObject& s = e.createObject(p.sourceName);
                f.transform().setParent(&model.transform());
                s.transform().setParent(&model.transform());
                c.*p.follower = world::NodeRef(f.transform());
                c.*p.source = world::NodeRef(s.transform());
                pairs.emplace_back(&f.transform(), &s.transform());
                sources.push_back(&s.transform());
            }
            creatures.push_back(&c);
        }
    }
    void moveBones(float step) {
        for (engine::Transform* s : sources) s->setLocalPosition({step, step * 0.5f, 0});
    }
};

Creatures& creatures() {
    static Creatures c;
    return c;
}

void FollowAttachPoints_baseline(benchmark::State& state) {
    Creatures& c = creatures();
    float step = 0;
    for (auto _ : state) {
        c.moveBones(step += 0.01f);
        for (auto [follower, source] : c.pairs) follower->setPosition(source->position());
    }
}
BENCHMARK(FollowAttachPoints_baseline);

void FollowAttachPoints_ours(benchmark::State& state) {
    Creatures& c = creatures();
    float step = 0;
    for (auto _ : state) {
        c.moveBones(step += 0.01f);
        for (world::MetaCreature* m : c.creatures) m->follow();
    }
}
BENCHMARK(FollowAttachPoints_ours);

}  // namespace

int main(int argc, char** argv) {
    using benchreport::Pair;
    return benchreport::run(
        argc, argv,
        {Pair("10,000 cubic curve points vs a closed-form loop", "CubicSamples_baseline",
              "CubicSamples_ours", benchreport::Sense::cost, "<= 1.5x"),
         Pair("cached sample array, 100,000 points vs 100", "CachedArray_baseline",
              "CachedArray_ours", benchreport::Sense::cost, "O(1)"),
         Pair("100 creatures x 18 attach pairs vs 1,800 position copies",
              "FollowAttachPoints_baseline", "FollowAttachPoints_ours", benchreport::Sense::cost,
              "<= 2x")});
}
