// The gesture recogniser's per-frame cost for a two-finger pinch and twist against reading the
// same touches alone; the trigger broad phase (sort and sweep) against testing all pairs; a
// picking ray through 1,000 colliders against the same ray tests on shapes already in world
// space. Each pair is "<what>/baseline" and "<what>/ours"; run with
//   --benchmark_repetitions=N --benchmark_enable_random_interleaving=true
// The report prints, per pair, the ratio of the medians and the range of per-repetition ratios;
// the absolute times stand in the console lines above it.
#include <benchmark/benchmark.h>

#include "BenchReport.h"

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Screen.h"
#include "platform/gesture/Recognizer.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Two fingers turning and spreading a little every frame, for ever.
void moveFingers(engine::Input& in, int frame) {
    const float a = 0.02f * float(frame % 300);
    const float r = 100.0f + 20.0f * std::sin(0.05f * float(frame));
    in.beginFrame();
    in.touchMove(0, Vector2(400 - r * std::cos(a), 300 - r * std::sin(a)));
    in.touchMove(1, Vector2(400 + r * std::cos(a), 300 + r * std::sin(a)));
}

struct TwoFingers {
    engine::Engine e;
    TwoFingers() {
        e.screen().setSize(800, 600);
        e.input().touchBegin(0, Vector2(300, 300));
        e.input().touchBegin(1, Vector2(500, 300));
    }
};

void TwoFingerFrame_baseline(benchmark::State& state) {
    TwoFingers t;
    int frame = 0;
    for (auto _ : state) {
        moveFingers(t.e.input(), ++frame);
        benchmark::DoNotOptimize(t.e.input().getTouch(1).position);
    }
}
BENCHMARK(TwoFingerFrame_baseline);

void TwoFingerFrame_ours(benchmark::State& state) {
    TwoFingers t;
    gesture::Recognizer& rec = gesture::Recognizer::of(t.e);
    int calls = 0;
    // The city's fourteen subscriptions, and the two-finger frame event.
    for (int k = 0; k < int(gesture::Event::Count); ++k)
        rec.subscribe(gesture::Event(k), &calls, [&calls](const gesture::Gesture&) { ++calls; });
    int frame = 0;
    for (auto _ : state) {
        moveFingers(t.e.input(), ++frame);
        rec.process();
    }
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(TwoFingerFrame_ours);

// Trigger volumes spread over a city's ground: 200 x 200 units, up to 5 high.
std::vector<engine::ColliderShape> spheres(int n) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> ground(0, 200), height(0, 5), rad(0.5f, 2.0f);
    std::vector<engine::ColliderShape> out;
    for (int i = 0; i < n; ++i) {
        engine::ColliderShape s;
        s.kind = engine::ColliderShape::Kind::Sphere;
        s.center = Vector3(ground(rng), height(rng), ground(rng));
        const float r = rad(rng);
        s.halfExtents = Vector3(r, r, r);
        s.boundsMin = s.center - s.halfExtents;
        s.boundsMax = s.center + s.halfExtents;
        out.push_back(s);
    }
    return out;
}

// Every volume moves a little each step (0.1 units: 5 units a second at 50 steps a second),
// half of them one way and half the other.
void jiggle(std::vector<engine::ColliderShape>& shapes, int step) {
    const float d = (step % 2 ? 0.1f : -0.1f);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const float dx = i % 2 ? d : -d;
        shapes[i].center.x += dx;
        shapes[i].boundsMin.x += dx;
        shapes[i].boundsMax.x += dx;
    }
}

void TriggerPairs200_baseline(benchmark::State& state) {
    auto shapes = spheres(200);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    int step = 0;
    for (auto _ : state) {
        jiggle(shapes, ++step);
        engine::Physics::allPairs(shapes, pairs);
        benchmark::DoNotOptimize(pairs.data());
    }
}
BENCHMARK(TriggerPairs200_baseline);

// As the engine runs it once per fixed step: the order of the previous step is kept.
void TriggerPairs200_ours(benchmark::State& state) {
    auto shapes = spheres(200);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    std::vector<std::uint32_t> order;
    int step = 0;
    for (auto _ : state) {
        jiggle(shapes, ++step);
        engine::Physics::sweepPairs(shapes, order, pairs);
        benchmark::DoNotOptimize(pairs.data());
    }
}
BENCHMARK(TriggerPairs200_ours);

// 1,000 colliders (boxes and balls, some turned) in front of a camera-like ray origin.
struct Field {
    engine::Engine e;
    std::vector<engine::ColliderShape> shapes;
    Field() {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> xy(-50, 50), z(5, 200), turn(0, 90);
        for (int i = 0; i < 1000; ++i) {
            engine::SceneObject& o = e.createObject("c");
            o.transform().setPosition(Vector3(xy(rng), xy(rng), z(rng)));
            o.transform().setEulerAngles(Vector3(turn(rng), turn(rng), 0));
            engine::Collider* c = nullptr;
            if (i % 2)
                c = &o.addComponent<engine::BoxCollider>();
            else
                c = &o.addComponent<engine::SphereCollider>();
            shapes.push_back(c->worldShape());
        }
    }
};

void PickRay1000_baseline(benchmark::State& state) {
    Field f;
    const engine::Ray ray(Vector3(0, 0, 0), Vector3(0.01f, 0.02f, 1));
    for (auto _ : state) {
        float best = 1e30f;
        for (const engine::ColliderShape& s : f.shapes) {
            const float d = engine::rayDistance(s, ray.origin, ray.direction);
            if (d >= 0 && d < best) best = d;
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(PickRay1000_baseline);

void PickRay1000_ours(benchmark::State& state) {
    Field f;
    const engine::Ray ray(Vector3(0, 0, 0), Vector3(0.01f, 0.02f, 1));
    engine::RaycastHit hit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.e.physics().raycast(ray, hit));
        benchmark::DoNotOptimize(hit.distance);
    }
}
BENCHMARK(PickRay1000_ours);

}  // namespace

int main(int argc, char** argv) {
    using benchreport::Pair;
    using benchreport::Sense;
    return benchreport::run(
        argc, argv,
        {Pair("recogniser, 2 touches pinching and twisting, vs reading them (<= 20 us/frame)",
              "TwoFingerFrame_baseline", "TwoFingerFrame_ours", Sense::cost),
         Pair("trigger broad phase over 200, sort and sweep vs all pairs",
              "TriggerPairs200_baseline", "TriggerPairs200_ours", Sense::throughput, ">= 10x"),
         Pair("picking ray through 1,000 colliders vs tests on ready shapes (<= 50 us)",
              "PickRay1000_baseline", "PickRay1000_ours", Sense::cost)});
}
