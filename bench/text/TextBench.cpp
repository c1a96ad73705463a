// Text layer benchmarks.
//
// LabelFrame: drawing one 24-character label run (Chinese and digits) into glyph quads.
// "ours" is a frame where nothing about the label changed (the drawer fills the list it filled
// the frame before and leaves the label's quads standing); "moved" is a frame where only the
// label's corners changed (its kept quads are placed again). The baseline is the label's
// first frame: a drawer that has never seen it lays it out and makes its quads (glyphs are
// already cached in every case).
//
// GlyphLookup: one glyph at one size. "ours" is a glyph-cache hit; the baseline renders the
// same glyph through FreeType.
//
// The shared reporter prints the ratios as the median and range of interleaved repetitions.
#include <benchmark/benchmark.h>

#include "BenchReport.h"
#include "platform/gui/DrawList.h"
#include "platform/text/DynamicFont.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/TextDrawer.h"

namespace {

text::FontLibrary& library() {
    static text::FontLibrary lib;
    return lib;
}

gui::DrawList labelList() {
    gui::DrawList in;
    gui::DrawItem& it = in.items.emplace_back();
    it.kind = gui::DrawKind::text;
    it.corners = {engine::Vector3{0, -40, 0}, engine::Vector3{0, 0, 0}, engine::Vector3{200, 0, 0},
                  engine::Vector3{200, -40, 0}};
    it.text.text = "技能ID = 3 伤害 12345 暴击 678";
    it.text.fontSize = 18;
    it.text.width = 200;
    it.text.height = 40;
    it.text.overflow = 3;
    return in;
}

void LabelFrame_ours(benchmark::State& state) {
    text::TextDrawer drawer(library());
    gui::DrawList in = labelList(), out;
    drawer.expand(in, out);
    for (auto _ : state) {
        drawer.expand(in, out);
        benchmark::DoNotOptimize(out.items.data());
    }
    if (drawer.layoutsMade() != 1) state.SkipWithError("laid out again");
    if (drawer.quadsWritten() != out.items.size()) state.SkipWithError("quads written again");
}
BENCHMARK(LabelFrame_ours);

void LabelFrame_moved(benchmark::State& state) {
    text::TextDrawer drawer(library());
    gui::DrawList in = labelList(), out;
    drawer.expand(in, out);
    float dx = 1.0f;
    for (auto _ : state) {
        for (engine::Vector3& c : in.items[0].corners) c.x += dx;
        dx = -dx;
        drawer.expand(in, out);
        benchmark::DoNotOptimize(out.items.data());
    }
    if (drawer.layoutsMade() != 1) state.SkipWithError("laid out again");
}
BENCHMARK(LabelFrame_moved);

void LabelFrame_baseline(benchmark::State& state) {
    gui::DrawList in = labelList(), out;
    text::TextDrawer(library()).expand(in, out);  // glyphs into the font's cache
    for (auto _ : state) {
        text::TextDrawer drawer(library());
        drawer.expand(in, out);
        benchmark::DoNotOptimize(out.items.data());
    }
}
BENCHMARK(LabelFrame_baseline);

void GlyphLookup_ours(benchmark::State& state) {
    text::Font* font = library().defaultFont();
    font->glyph(U'能', 24);
    for (auto _ : state) benchmark::DoNotOptimize(font->glyph(U'能', 24));
}
BENCHMARK(GlyphLookup_ours);

void GlyphLookup_baseline(benchmark::State& state) {
    auto* font = static_cast<text::DynamicFont*>(library().defaultFont());
    text::Glyph g;
    std::vector<std::uint8_t> coverage;
    for (auto _ : state) {
        font->render(U'能', 24, g, coverage);
        benchmark::DoNotOptimize(coverage.data());
    }
}
BENCHMARK(GlyphLookup_baseline);

}  // namespace

int main(int argc, char** argv) {
    if (!library().defaultFont()) {
        std::fprintf(stderr, "no default font: %s\n", library().lastError().c_str());
        return 1;
    }
    return benchreport::run(argc, argv,
                            {{"unchanged label vs its first layout", "LabelFrame_baseline",
                              "LabelFrame_ours", benchreport::Sense::cost, "<= 0.1"},
                             {"moved label vs its first layout", "LabelFrame_baseline",
                              "LabelFrame_moved", benchreport::Sense::cost},
                             {"glyph-cache hit vs a FreeType render", "GlyphLookup_baseline",
                              "GlyphLookup_ours", benchreport::Sense::throughput}});
}
