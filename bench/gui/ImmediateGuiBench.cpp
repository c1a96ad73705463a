// Immediate-mode GUI benchmark.
//
// Frame100: one whole frame of a panel declaring 100 controls (20 rows of a label, two buttons,
// a toggle and a text field; the last rows carry scrollbars instead of fields) through the
// engine's GUI passes: the layout pass, the repaint pass that draws and records them, and the
// overlay list handed to the renderer. No input, as on most frames. Goal: at most 100 us.
//
// Baseline: the retained toolkit's per-frame work for the same number of widgets, the draw
// list built from 100 sprites under a panel (DrawListBuilder), measured in the same run.
//
// The shared reporter prints ours / baseline as the median and range of interleaved
// repetitions; Google Benchmark's own lines give the absolute times.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchReport.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/gui/Atlas.h"
#include "platform/gui/DrawListBuilder.h"
#include "platform/gui/ImmediateGui.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Root.h"
#include "platform/gui/Sprite.h"
#include "platform/gui/UiCamera.h"

namespace {

class HundredControls : public engine::Component {
public:
    std::vector<std::string> labels, fields;
    std::vector<bool> toggles;
    std::vector<float> bars;
    HundredControls() {
        for (int i = 0; i < 20; ++i) {
            labels.push_back("技能ID = " + std::to_string(i));
            fields.push_back("field " + std::to_string(i));
        }
        toggles.assign(20, false);
        bars.assign(20, 0.0f);
    }
    void onGUI() override {
        auto& g = gui::ImmediateGui::of(engine());
        for (int i = 0; i < 20; ++i) {
            g.beginHorizontal();
            g.label(labels[i]);
            g.button("暂停");
            g.button("下一个");
            toggles[i] = g.toggle(toggles[i], "loop");
            if (i < 15)
                fields[i] = g.textField(fields[i]);
            else
                bars[i] = g.horizontalScrollbar(bars[i], 10, 0, 100);
            g.endHorizontal();
        }
    }
};

void ImmediateFrame100(benchmark::State& state) {
    engine::Engine e;
    e.log().clearSinks();
    e.clock().setMode(engine::ClockMode::FixedStep);
    e.screen().setSize(1280, 720);
    e.createObject("panel").addComponent<HundredControls>();
    e.runFrames(10);  // warm: layouts and lists at their size
    for (auto _ : state) e.runFrame();
    const auto& frame = gui::ImmediateGui::of(e).lastFrame();
    state.counters["controls"] = double(frame.controls.size());
    if (frame.controls.size() != 100) state.SkipWithError("not 100 controls");
}
BENCHMARK(ImmediateFrame100)->Unit(benchmark::kMicrosecond);

void RetainedDrawList100(benchmark::State& state) {
    engine::Engine e;
    e.log().clearSinks();
    engine::SceneObject& root = gui::createUiRoot(e);
    engine::SceneObject& panel = e.createObject("panel");
    panel.transform().setParent(&root.transform(), false);
    panel.addComponent<gui::Panel>().baseClipRegion = {0, 0, 1280, 720};
    gui::Atlas& atlas = e.createObject("atlas").addComponent<gui::Atlas>();
    atlas.addSprite({"item", 0, 0, 32, 32});
    for (int i = 0; i < 100; ++i) {
        engine::SceneObject& o = e.createObject("item");
        o.transform().setParent(&panel.transform(), false);
        o.transform().setLocalPosition({-600.0f + (i % 5) * 240.0f, 340.0f - (i / 5) * 34.0f, 0});
        gui::Sprite& s = o.addComponent<gui::Sprite>();
        s.setSize(230, 30);
        s.atlas = atlas;
        s.spriteName = "item";
    }
    gui::DrawListBuilder builder;
    gui::DrawList list;
    builder.build(root, list);
    for (auto _ : state) {
        builder.build(root, list);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["draw_items"] = double(list.items.size());
}
BENCHMARK(RetainedDrawList100)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return benchreport::run(argc, argv,
                            {{"100 immediate-mode controls per frame vs the retained draw list "
                              "of 100 widgets",
                              "RetainedDrawList100", "ImmediateFrame100"}});
}
