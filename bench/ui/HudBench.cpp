// Head-up display benchmarks.
//
// HudFrame: one update of a HUDText2 holding 500 live entries (curves, recycling test,
// stacking), reported per entry and with the heap allocations per frame once warm. The
// baseline moves the same 500 widgets by direct transform and alpha writes (no curves, no
// stacking): the least any per-entry animation must do.
//
// The shared reporter prints ours / baseline as the median and range of interleaved
// repetitions; "s_per_entry" and "allocs_per_frame" are the absolute figures.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "BenchReport.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/gui/Label.h"
#include "platform/gui/Root.h"
#include "ui/HUDText2.h"

namespace {
std::atomic<long> gAllocations{0};
}

[[gnu::noinline]] void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kEntries = 500;

struct HudScene {
    HudScene() {
        e.log().clearSinks();
        e.clock().setMode(engine::ClockMode::FixedStep);
        engine::SceneObject& root = e.createObject("UI Root");
        root.addComponent<gui::Root>();
        engine::SceneObject& holder = e.createObject("hud");
        holder.transform().setParent(&root.transform(), false);
        hud = &holder.addComponent<ui::HUDText2>();
        engine::SceneObject& tpl = e.createObject("tpl");
        tpl.transform().setParent(&holder.transform(), false);
        tpl.addComponent<gui::Widget>();
        for (const char* n : {"Hp1", "Hp21", "Hp22"}) {
            engine::SceneObject& c = e.createObject(n);
            c.transform().setParent(&tpl.transform(), false);
            c.addComponent<gui::Label>();
        }
        hud->hp2 = tpl;
        hud->yDis = 1.0f;
        hud->positionYMaxs = {30, 40};
        hud->positionXMaxs = {10, -10};
        e.runFrame();
        // Entries live far longer than the run, so all 500 stay live.
        for (int i = 0; i < kEntries; ++i) hud->Add("1234", "56", true, 1e6f);
        for (int i = 0; i < 10; ++i) e.runFrame();  // warm
    }
    engine::Engine e;
    ui::HUDText2* hud = nullptr;
};

void HudFrame_ours(benchmark::State& state) {
    HudScene s;
    const long before = gAllocations.load();
    long frames = 0;
    for (auto _ : state) {
        s.hud->update();
        ++frames;
    }
    const long allocations = gAllocations.load() - before;
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0;
    // CPU seconds per entry (shown with an SI prefix: "75n" is 75 ns).
    state.counters["s_per_entry"] = benchmark::Counter(
        kEntries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (s.hud->mList.size() != std::size_t(kEntries)) state.SkipWithError("entries expired");
}
BENCHMARK(HudFrame_ours);

void HudFrame_baseline(benchmark::State& state) {
    HudScene s;
    float k = 0;
    for (auto _ : state) {
        k += 0.001f;
        for (auto& en : s.hud->mList) {
            engine::Transform& t = en.sprite->transform();
            t.setLocalPosition({k, k, 0});
            en.sprite->setAlpha(k);
            t.setLocalScale({1, 1, 1});
        }
    }
}
BENCHMARK(HudFrame_baseline);

}  // namespace

int main(int argc, char** argv) {
    return benchreport::run(argc, argv,
                            {{"500 live head-up entries, one update vs bare transform writes",
                              "HudFrame_baseline", "HudFrame_ours", benchreport::Sense::cost}});
}
