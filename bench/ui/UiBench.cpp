// Recycling list benchmarks: one frame of a fling (the content moves 45 units per frame, back
// and forth over the whole list; everything the engine runs in the frame, the UI camera's draw
// list included; the rows are filled by a native callback, so no script time is counted).
//
// Fling10k/ours: 10,000 rows through an 18-item pool, reported with the heap allocations and
// the objects created per frame once warm. Fling10k/rows100: the same list with 100 rows (the
// cost of a frame must not grow with the rows). Fling10k/plainview: a plain scroll view holding
// 10,000 items.
//
// The shared reporter prints the ratios as the median and range of interleaved repetitions.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "BenchReport.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/gui/Atlas.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollView.h"
#include "platform/gui/Sprite.h"
#include "platform/gui/UiCamera.h"
#include "ui/UIWrapList.h"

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

constexpr float kStep = 45;  // content units per frame

// A UI root with its camera, a vertical 100 x 500 window and either a recycling list of
// `rows` rows or `rows` plain sprites.
struct FlingScene {
    FlingScene(int rows, bool recycling) : rows_(rows) {
        e.log().clearSinks();
        engine::SceneObject& root = gui::createUiRoot(e);
        engine::SceneObject& panelObject = e.createObject("window");
        panelObject.transform().setParent(&root.transform(), false);
        panelObject.addComponent<gui::Panel>().baseClipRegion = {50, -250, 100, 500};
        view = &panelObject.addComponent<gui::ScrollView>();
        view->movement = gui::Movement::Vertical;
        view->dragEffect = gui::DragEffect::None;  // the bench moves the content itself
        atlas = &e.createObject("atlas").addComponent<gui::Atlas>();
        atlas->addSprite({"item", 0, 0, 32, 32});
        engine::SceneObject& container = e.createObject("items");
        container.transform().setParent(&panelObject.transform(), false);
        if (recycling)
            makeList(panelObject, container);
        else
            for (int i = 0; i < rows; ++i)
                makeItem(container, "item").setLocalPosition({0, -100.0f * i, 0});
        e.runFrame();
        if (list) {
            list->totalRealCnt = rows;
            list->RefreshWrapListToTop();
            e.runFrames(2);
        }
    }

    engine::Transform& makeItem(engine::SceneObject& parent, const char* name) {
        engine::SceneObject& o = e.createObject(name);
        o.transform().setParent(&parent.transform(), false);
        gui::Sprite& s = o.addComponent<gui::Sprite>();
        s.setSize(100, 100);
        s.setPivot(gui::Pivot::TopLeft);
        s.atlas = *atlas;
        s.spriteName = "item";
        return o.transform();
    }

    void makeList(engine::SceneObject& panelObject, engine::SceneObject& container) {
        gui::Grid& grid = container.addComponent<gui::Grid>();
        grid.arrangement = gui::Arrangement::Horizontal;
        grid.cellWidth = grid.cellHeight = 100;
        grid.maxPerLine = 1;
        engine::SceneObject& model = makeItem(container, "model").sceneObject();
        model.setActive(false);
        list = &panelObject.addComponent<ui::UIWrapList>();
        list->uiGrid = grid;
        list->uiScrollView = *view;
        list->uiPanel = *panelObject.getComponent<gui::Panel>();
        list->itemModel = model;
        list->onUpdateWrapItem = ui::UIWrapList::OnUpdateWrapItem(
            [this](engine::SceneObject*, int row) { filled += row; });
    }

    // One frame: the content moves on, turning at either end of the list.
    void frame() {
        const float end = 100.0f * rows_ - 500;
        if (travelled + dir * kStep > end || travelled + dir * kStep < 0) dir = -dir;
        travelled += dir * kStep;
        const engine::Vector3 d{0, dir * kStep, 0};
        view->moveRelative(d);
        view->currentMomentum = d * 1e-3f;  // moving: the items watch their visibility
        e.runFrame();
    }

    engine::Engine e;
    gui::ScrollView* view = nullptr;
    gui::Atlas* atlas = nullptr;
    ui::UIWrapList* list = nullptr;
    long filled = 0;
    float travelled = 0;
    float dir = 1;

private:
    int rows_;
};

void fling(benchmark::State& state, int rows, bool recycling) {
    FlingScene s(rows, recycling);
    for (int i = 0; i < 3000; ++i) s.frame();  // warm: a few hundred recycles, lists at size
    const long allocationsBefore = gAllocations.load();
    const std::size_t objectsBefore = s.e.objects().liveCount();
    long frames = 0;
    for (auto _ : state) {
        s.frame();
        ++frames;
    }
    const double n = frames ? double(frames) : 1;
    state.counters["allocs_per_frame"] = double(gAllocations.load() - allocationsBefore) / n;
    state.counters["objects_made"] = double(s.e.objects().liveCount()) - double(objectsBefore);
    benchmark::DoNotOptimize(s.filled);
}

void Fling10k_ours(benchmark::State& state) {
    fling(state, 10000, true);
}
void Fling10k_rows100(benchmark::State& state) {
    fling(state, 100, true);
}
void Fling10k_plainview(benchmark::State& state) {
    fling(state, 10000, false);
}
BENCHMARK(Fling10k_ours)->Name("Fling10k/ours");
BENCHMARK(Fling10k_rows100)->Name("Fling10k/rows100");
BENCHMARK(Fling10k_plainview)->Name("Fling10k/plainview");

}  // namespace

int main(int argc, char** argv) {
    return benchreport::run(
        argc, argv,
        {{"fling frame: 10,000 rows vs 100 rows through 18 items", "Fling10k/rows100",
          "Fling10k/ours", benchreport::Sense::cost, "<= 1.2x"},
         {"fling frame: plain scroll view of 10,000 items vs the recycling list",
          "Fling10k/plainview", "Fling10k/ours", benchreport::Sense::throughput, ">= 20x"}});
}
