// Frame-loop cost with 1,000 and 10,000 updating components and with 10,000 sleeping routines,
// each reported against a plain loop of as many virtual calls measured in the same run; and
// 1,000,000 components against 1,000,000 virtual calls on small and on object-sized objects
// and against reading the memory the pass must touch, which shows what bounds the large case
// (the calls, or the memory the objects take).
#include <benchmark/benchmark.h>

#include "BenchReport.h"

#include <chrono>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

constexpr int kCount = 10000;

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void update() = 0;
};
struct PlainCounter : PlainBase {
    long n = 0;
    void update() override { ++n; }
};

struct Counter : engine::Component {
    long n = 0;
    void update() override { ++n; }
};
// Lines from the vtable pointer to the counter; components start on a line.
constexpr std::size_t kLinesPerCounter = (sizeof(Counter) + 63) / 64;

engine::Routine sleeper() {
    for (;;) co_await engine::waitSeconds(1e9);
}

template <class Body>
void timed(benchmark::State& state, Body&& body) {
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
        double(state.iterations());
    state.counters["ns_per_frame"] = ns;
}

template <class T, int N>
void virtualCalls(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> owned;
    std::vector<PlainBase*> list;
    for (int i = 0; i < N; ++i) {
        owned.push_back(std::make_unique<T>());
        list.push_back(owned.back().get());
    }
    timed(state, [&] {
        for (PlainBase* p : list) p->update();
        benchmark::ClobberMemory();
    });
}

void BM_Baseline_10kVirtualCalls(benchmark::State& state) {
    virtualCalls<PlainCounter, kCount>(state);
}
BENCHMARK(BM_Baseline_10kVirtualCalls);

void BM_Frame_Empty(benchmark::State& state) {
    engine::Engine e;
    e.log().setEnabled(false);
    timed(state, [&] { e.runFrame(); });
}
BENCHMARK(BM_Frame_Empty);

template <int N>
void updateComponents(benchmark::State& state) {
    engine::Engine e;
    e.log().setEnabled(false);
    for (int i = 0; i < N; ++i) e.createObject("o").addComponent<Counter>();
    e.runFrame();  // starts
    timed(state, [&] { e.runFrame(); });
}

void BM_Frame_10kUpdateComponents(benchmark::State& state) {
    updateComponents<kCount>(state);
}
BENCHMARK(BM_Frame_10kUpdateComponents);

// The same at 1,000, where everything fits the nearest caches on either side.
constexpr int kThousand = 1000;
void BM_Baseline_1kVirtualCalls(benchmark::State& state) {
    virtualCalls<PlainCounter, kThousand>(state);
}
BENCHMARK(BM_Baseline_1kVirtualCalls);
void BM_Frame_1kUpdateComponents(benchmark::State& state) {
    updateComponents<kThousand>(state);
}
BENCHMARK(BM_Frame_1kUpdateComponents);

void BM_Frame_10kSleepingRoutines(benchmark::State& state) {
    engine::Engine e;
    e.log().setEnabled(false);
    auto& host = e.createObject("host").addComponent<Counter>();
    for (int i = 0; i < kCount; ++i) host.startRoutine(sleeper());
    e.runFrame();
    timed(state, [&] { e.runFrame(); });
}
BENCHMARK(BM_Frame_10kSleepingRoutines);

// Routines that wake every frame: the cost of resuming 10,000 coroutines.
void BM_Frame_10kRoutinesEachFrame(benchmark::State& state) {
    engine::Engine e;
    e.log().setEnabled(false);
    auto& host = e.createObject("host").addComponent<Counter>();
    for (int i = 0; i < kCount; ++i)
        host.startRoutine([]() -> engine::Routine {
            for (;;) co_await engine::nextFrame();
        }());
    e.runFrame();
    timed(state, [&] { e.runFrame(); });
}
BENCHMARK(BM_Frame_10kRoutinesEachFrame);

// Same calls on objects the size of a scene object plus component, for the memory effect.
struct PaddedCounter : PlainBase {
    char pad[600];
    long n = 0;
    void update() override { ++n; }
};
void BM_Baseline_10kVirtualCallsOnLargeObjects(benchmark::State& state) {
    virtualCalls<PaddedCounter, kCount>(state);
}
BENCHMARK(BM_Baseline_10kVirtualCallsOnLargeObjects);

constexpr int kMillion = 1000000;
void BM_Baseline_1MVirtualCalls(benchmark::State& state) {
    virtualCalls<PlainCounter, kMillion>(state);
}
BENCHMARK(BM_Baseline_1MVirtualCalls)->Unit(benchmark::kMillisecond);
void BM_Baseline_1MVirtualCallsOnLargeObjects(benchmark::State& state) {
    virtualCalls<PaddedCounter, kMillion>(state);
}
BENCHMARK(BM_Baseline_1MVirtualCallsOnLargeObjects)->Unit(benchmark::kMillisecond);
void BM_Frame_1MUpdateComponents(benchmark::State& state) {
    updateComponents<kMillion>(state);
}
BENCHMARK(BM_Frame_1MUpdateComponents)->Unit(benchmark::kMillisecond);

// Memory floors of the update pass: the loads it cannot avoid, without any call. One reads the
// lines each component's hook touches (the vtable pointer and its counter), in the pass's
// order, over components laid out as the engine's own are; the other reads as many lines from
// one contiguous block, which is what the memory delivers when prefetching is easy.
template <int N>
void componentLines(benchmark::State& state) {
    engine::Engine e;
    e.log().setEnabled(false);
    std::vector<const Counter*> order;
    order.reserve(N);
    for (int i = 0; i < N; ++i) order.push_back(&e.createObject("o").addComponent<Counter>());
    timed(state, [&] {
        long sum = 0;
        for (const Counter* c : order) sum += *reinterpret_cast<const long*>(c) + c->n;
        benchmark::DoNotOptimize(sum);
    });
}
void BM_Floor_1MComponentLines(benchmark::State& state) {
    componentLines<kMillion>(state);
}
BENCHMARK(BM_Floor_1MComponentLines)->Unit(benchmark::kMillisecond);

void BM_Floor_1MContiguousLines(benchmark::State& state) {
    constexpr std::size_t kWordsPerLine = 64 / sizeof(long);
    std::vector<long> block(std::size_t(kMillion) * kLinesPerCounter * kWordsPerLine, 1);
    timed(state, [&] {
        long sum = 0;
        for (std::size_t i = 0; i < block.size(); i += kWordsPerLine) sum += block[i];
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(BM_Floor_1MContiguousLines)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    const char* base = "BM_Baseline_10kVirtualCalls";
    return benchreport::run(
        argc, argv,
        {{"empty frame vs 10,000 virtual calls", base, "BM_Frame_Empty"},
         {"10,000 update components vs 10,000 virtual calls", base, "BM_Frame_10kUpdateComponents",
          benchreport::Sense::cost, "<= 1.25x"},
         {"1,000 update components vs 1,000 virtual calls", "BM_Baseline_1kVirtualCalls",
          "BM_Frame_1kUpdateComponents"},
         {"10,000 sleeping routines vs 10,000 virtual calls", base, "BM_Frame_10kSleepingRoutines"},
         {"10,000 routines resumed vs 10,000 virtual calls", base, "BM_Frame_10kRoutinesEachFrame"},
         {"10,000 calls on large objects vs 10,000 virtual calls", base,
          "BM_Baseline_10kVirtualCallsOnLargeObjects"},
         {"1,000,000 update components vs 1,000,000 virtual calls", "BM_Baseline_1MVirtualCalls",
          "BM_Frame_1MUpdateComponents"},
         {"1,000,000 update components vs 1,000,000 calls on large objects",
          "BM_Baseline_1MVirtualCallsOnLargeObjects", "BM_Frame_1MUpdateComponents"},
         {"1,000,000 update components vs reading their lines", "BM_Floor_1MComponentLines",
          "BM_Frame_1MUpdateComponents"},
         {"reading the components' lines vs as many contiguous lines", "BM_Floor_1MContiguousLines",
          "BM_Floor_1MComponentLines"}});
}
