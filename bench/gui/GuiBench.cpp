// Widget toolkit benchmarks.
//
// MomentumFrame: one momentum frame of a vertical scroll view over 1,000 widgets (the content
// coasts, then the constraint is computed as the pull-to-refresh point and the restriction
// read it every frame). "ours" reuses the cached content bounds; "baseline" measures them
// again every frame, as a scroll view without the cache would.
//
// DragFrame: one frame of dragging a 100-widget panel through the UI camera (a touch moves,
// the camera hit-tests and routes the drag, the view moves and coasts, the draw list is
// rebuilt). Reported with the heap allocations it made per frame once warm.
//
// The shared reporter prints baseline / ours as the median and range of interleaved repetitions.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "BenchReport.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/gui/DrawListBuilder.h"
#include "platform/gui/HitBox.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Root.h"
#include "platform/gui/ScrollDragRelay.h"
#include "platform/gui/ScrollView.h"
#include "platform/gui/Sprite.h"
#include "platform/gui/UiCamera.h"

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

// Counted replacements of the global allocation functions (kept out of line, so the compiler
// sees matching pairs).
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

// A UI root with a camera and a vertical list of `items` sprites 100 high under one panel.
struct ListScene {
    explicit ListScene(int items) {
        e.log().clearSinks();
        engine::SceneObject& root = gui::createUiRoot(e);
        camera = gui::UiCamera::find(e);
        panelObject = &e.createObject("list");
        panelObject->transform().setParent(&root.transform(), false);
        panelObject->addComponent<gui::Panel>().baseClipRegion = {0, -200, 300, 400};
        view = &panelObject->addComponent<gui::ScrollView>();
        view->movement = gui::Movement::Vertical;
        atlas = &e.createObject("atlas").addComponent<gui::Atlas>();
        atlas->addSprite({"item", 0, 0, 32, 32});
        for (int i = 0; i < items; ++i) {
            engine::SceneObject& o = e.createObject("item");
            o.transform().setParent(&panelObject->transform(), false);
            o.transform().setLocalPosition({-150, -100.0f * i, 0});
            gui::Sprite& s = o.addComponent<gui::Sprite>();
            s.setSize(300, 100);
            s.setPivot(gui::Pivot::TopLeft);
            s.atlas = *atlas;
            s.spriteName = "item";
            o.addComponent<gui::HitBox>();
            o.addComponent<gui::ScrollDragRelay>();
        }
        e.runFrame();
    }
    engine::Engine e;
    gui::UiCamera* camera = nullptr;
    engine::SceneObject* panelObject = nullptr;
    gui::ScrollView* view = nullptr;
    gui::Atlas* atlas = nullptr;
};

void momentumFrame(benchmark::State& state, bool recompute) {
    ListScene s(1000);
    float sink = 0;
    for (auto _ : state) {
        s.view->currentMomentum = {0, 5, 0};
        if (recompute) s.view->invalidateBounds();
        s.view->stepMomentum(1.0f / 30);
        sink += s.view->constrainOffset().y;
        if (s.panelObject->transform().localPosition().y > 5000) s.view->resetPosition();
    }
    benchmark::DoNotOptimize(sink);
}

void MomentumFrame_ours(benchmark::State& state) {
    momentumFrame(state, false);
}
void MomentumFrame_baseline(benchmark::State& state) {
    momentumFrame(state, true);
}
BENCHMARK(MomentumFrame_ours);
BENCHMARK(MomentumFrame_baseline);

// One drag frame: a finger moves by `step` pixels and everything downstream runs.
void dragFrame(ListScene& s, engine::Vector2& at, float& step) {
    engine::Input& in = s.e.input();
    in.beginFrame();
    at.y += step;
    if (at.y > 700 || at.y < 20) step = -step;
    in.touchMove(0, at);
    s.camera->processInput();
    s.view->lateUpdate();
    s.camera->rebuildDrawList();
}

void DragFrame(benchmark::State& state) {
    ListScene s(100);
    engine::Input& in = s.e.input();
    engine::Vector2 at{640, 300};
    float step = 3;
    in.beginFrame();
    in.touchBegin(0, at);
    s.camera->processInput();
    for (int i = 0; i < 200; ++i) dragFrame(s, at, step);  // warm: lists at their size
    const long before = gAllocations.load();
    long frames = 0;
    for (auto _ : state) {
        dragFrame(s, at, step);
        ++frames;
    }
    const long allocations = gAllocations.load() - before;
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0;
    state.counters["draw_items"] = double(s.camera->drawList().items.size());
    if (!s.view->isDragging()) state.SkipWithError("the drag did not start");
}
BENCHMARK(DragFrame);

}  // namespace

int main(int argc, char** argv) {
    return benchreport::run(
        argc, argv,
        {{"momentum frame, 1,000 widgets: measured bounds vs cached", "MomentumFrame_baseline",
          "MomentumFrame_ours", benchreport::Sense::throughput, ">= 10x"}});
}
