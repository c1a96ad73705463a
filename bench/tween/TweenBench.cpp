// Per-frame cost of 10,000 running float tweens against plain loops doing the same writes.
#include <benchmark/benchmark.h>

#include "BenchReport.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/script/Delegate.h"
#include "platform/script/State.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenScript.h"

namespace {

// Must stay even: BM_Sequences steps through the targets in twos and touches targets[i + 1], so an
// odd count would index past the end.
constexpr int kCount = 10000;
constexpr float kFrame = 1.0f / 60;

// Tweens and setters hold raw addresses of these, so a vector of targets is sized once and must
// not grow while anything still writes through them.
struct Target {
    float value = 0;
};

// The void pointer is cast back unchecked, so this must only be registered together with a Target
// address.
void setTarget(void* t, const float& v) {
    static_cast<Target*>(t)->value = v;
}
float getTarget(void* t) {
    return static_cast<Target*>(t)->value;
}

// Baselines: the interpolation a tween does (progress, ease, lerp) for 10,000 values, written
// through the same kind of setter, without any tween bookkeeping.
struct Plain {
    // The vectors are built in parentheses inside the initialiser because braces would read
    // (kCount, 0.0f) as a two-element list.
    std::vector<Target> targets = std::vector<Target>(kCount);
    std::vector<float> from = std::vector<float>(kCount, 0.0f);
    std::vector<float> to = std::vector<float>(kCount, 1.0f);
    std::vector<double> elapsed = std::vector<double>(kCount, 0.0);
    float duration = 1000;
};

// Write is a template parameter so that each baseline pays only for its own kind of setter call,
// with no extra indirection added here. With Linear, after 600 frames elapsed is about 10, t is 10
// / 1000 = 0.01, and 0.01 is written.
template <class Write>
void plainFrame(Plain& p, tween::Ease ease, Write&& write) {
    for (int i = 0; i < kCount; ++i) {
        p.elapsed[i] += kFrame;
        const float t = static_cast<float>(p.elapsed[i] / p.duration);
        const float e = tween::easeValue(ease, t, 1.70158f, 0);
        write(i, p.from[i] + (p.to[i] - p.from[i]) * e);
    }
}

void BM_PlainPointer(benchmark::State& state) {
    Plain p;
    const auto ease = static_cast<tween::Ease>(state.range(0));
    for (auto _ : state) {
        plainFrame(p, ease, [&](int i, float v) { p.targets[i].value = v; });
        // Makes the compiler treat the targets as read here; otherwise it could drop stores that
        // nothing looks at.
        benchmark::ClobberMemory();
    }
}

void BM_PlainFunctionPointer(benchmark::State& state) {
    Plain p;
    const auto ease = static_cast<tween::Ease>(state.range(0));
    // Volatile hides which function the pointer holds, so the call can't be inlined into a direct
    // store. It is copied to a local once per frame, which keeps the volatile read out of the
    // inner loop.
    tween::Setter<float> volatile setter = &setTarget;
    for (auto _ : state) {
        tween::Setter<float> set = setter;
        plainFrame(p, ease, [&](int i, float v) { set(&p.targets[i], v); });
        benchmark::ClobberMemory();
    }
}

void BM_PlainStdFunction(benchmark::State& state) {
    Plain p;
    const auto ease = static_cast<tween::Ease>(state.range(0));
    // Each callback captures p by reference and its own index by value, so p has to outlive this
    // vector; declaring p first ensures that.
    std::vector<std::function<void(const float&)>> setters;
    for (int i = 0; i < kCount; ++i)
        setters.emplace_back([&p, i](const float& v) { p.targets[i].value = v; });
    for (auto _ : state) {
        plainFrame(p, ease, [&](int i, float v) { setters[i](v); });
        benchmark::ClobberMemory();
    }
}

enum class Form { Pointer, FunctionPointer, StdFunction };

// Builds the same 10,000 tweens in one of three setter forms, then times only the manager's
// update. Setup stays outside the timed loop.
void runTweens(benchmark::State& state, Form form) {
    tween::TweenManager tweens;
    const auto ease = static_cast<tween::Ease>(state.range(0));
    std::vector<Target> targets(kCount);
    for (int i = 0; i < kCount; ++i) {
        Target* t = &targets[i];
        tween::Tween tw;
        switch (form) {
            case Form::Pointer:
                tw = tweens.to(&t->value, 1.0f, 1000.0f);
                break;
            case Form::FunctionPointer:
                tw = tweens.to(&getTarget, &setTarget, t, 1.0f, 1000.0f);
                break;
            case Form::StdFunction:
                tw = tweens.to<float>([t] { return t->value; },
                                      [t](const float& v) { t->value = v; }, 1.0f, 1000.0f);
                break;
        }
        // One pass lasts 1000 s, or about 60,000 frames of 1/60 s. Looping keeps a long run from
        // finishing the tweens and timing an emptier manager.
        tw.setEase(ease).setLoops(-1);
    }
    for (auto _ : state) {
        // A fixed step instead of measured time, so an iteration's work doesn't depend on how fast
        // the machine runs.
        tweens.update(tween::UpdateType::Normal, kFrame, kFrame);
        benchmark::ClobberMemory();
    }
    // Should read 10,000; a lower figure means some tweens stopped and the time per frame is not
    // comparable.
    state.counters["tweens"] = static_cast<double>(tweens.playingCount());
}

void BM_TweensPointer(benchmark::State& state) {
    runTweens(state, Form::Pointer);
}
void BM_TweensFunctionPointer(benchmark::State& state) {
    runTweens(state, Form::FunctionPointer);
}
void BM_TweensStdFunction(benchmark::State& state) {
    runTweens(state, Form::StdFunction);
}

// Many sequences of two tweens and a callback, for the timeline overhead.
void BM_Sequences(benchmark::State& state) {
    tween::TweenManager tweens;
    std::vector<Target> targets(kCount);
    int calls = 0;
    // Makes 5,000 sequences of 0.5 s + 0.5 s. A loop takes about 60 frames, so the timed updates
    // include callbacks, tween hand-overs and restarts, which the 1000 s tweens above hardly ever
    // reach.
    for (int i = 0; i < kCount; i += 2) {
        tween::Sequence s = tweens.sequence();
        s.append(tweens.to(&targets[i].value, 1.0f, 0.5f))
            .appendCallback([&calls] { ++calls; })
            .append(tweens.to(&targets[i + 1].value, 1.0f, 0.5f));
        s.setLoops(-1);
    }
    for (auto _ : state) {
        tweens.update(tween::UpdateType::Normal, kFrame, kFrame);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(calls);
}

// Script setters: 1,000 tweens whose setters are Lua functions, against calling the same Lua
// functions through the same callbacks from a plain loop.
constexpr int kScriptCount = 1000;
// The 1000 here and in BM_ScriptTweens' script must match kScriptCount. Lua gives each pass of the
// loop a fresh i, so every setter writes its own slot.
constexpr const char* kScriptSetup = R"(
    values = {}
    setters = {}
    for i = 1, 1000 do
        setters[i] = function(v) values[i] = v end
    end
)";

void BM_PlainScriptSetters(benchmark::State& state) {
    script::State lua;
    lua.doString(kScriptSetup, "bench");
    // Declared after the Lua state, so the callbacks are destroyed before the state they call
    // into.
    std::vector<std::function<void(float)>> setters;
    lua_State* L = lua.L();
    lua_getglobal(L, "setters");
    for (int i = 1; i <= kScriptCount; ++i) {
        // The table stays at the top between passes: this pushes setters[i] above it, the
        // conversion reads that slot by absolute index, and the pop uncovers the table for the
        // next -1.
        lua_rawgeti(L, -1, i);
        std::function<void(float)> f;
        script::Stack<std::function<void(float)>>::get(L, lua_gettop(L), f);
        setters.push_back(std::move(f));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    double elapsed = 0;
    for (auto _ : state) {
        elapsed += kFrame;
        // The same progress as a linear 0 to 1 tween over 1000 s: after 60 frames v is about
        // 0.001.
        const float v = static_cast<float>(elapsed / 1000);
        for (auto& set : setters) set(v);
    }
}

void BM_ScriptTweens(benchmark::State& state) {
    tween::TweenManager tweens;
    script::State lua;
    script::Registry r = lua.registry();
    // Has to run before the script below, which uses Tween and Ease; the tweens it starts are then
    // driven by this manager's update.
    tween::registerTweens(r, tweens);
    lua.doString(kScriptSetup, "bench");
    lua.doString(R"(
        for i = 1, 1000 do
            Tween.FromTo(setters[i], 0, 1, 1000):SetEase(Ease.Linear):SetLoops(-1)
        end
    )",
                 "bench");
    for (auto _ : state) tweens.update(tween::UpdateType::Normal, kFrame, kFrame);
    state.counters["tweens"] = static_cast<double>(tweens.playingCount());
}

BENCHMARK(BM_PlainScriptSetters);
BENCHMARK(BM_ScriptTweens);

// Benchmark arguments are integers, so the eases are passed as their enum values and cast back
// through state.range(0).
constexpr int kLinear = static_cast<int>(tween::Ease::Linear);
constexpr int kOutQuad = static_cast<int>(tween::Ease::OutQuad);

// An argument becomes part of the benchmark's name, as in BM_PlainPointer/N, and main rebuilds
// those names to form its pairs.
BENCHMARK(BM_PlainPointer)->Arg(kLinear)->Arg(kOutQuad);
BENCHMARK(BM_TweensPointer)->Arg(kLinear)->Arg(kOutQuad);
BENCHMARK(BM_PlainFunctionPointer)->Arg(kLinear)->Arg(kOutQuad);
BENCHMARK(BM_TweensFunctionPointer)->Arg(kLinear)->Arg(kOutQuad);
BENCHMARK(BM_PlainStdFunction)->Arg(kLinear)->Arg(kOutQuad);
BENCHMARK(BM_TweensStdFunction)->Arg(kLinear)->Arg(kOutQuad);
BENCHMARK(BM_Sequences);

}  // namespace

int main(int argc, char** argv) {
    std::vector<benchreport::Pair> pairs = {
        {"script tweens vs plain script setters", "BM_PlainScriptSetters", "BM_ScriptTweens"}};
    // Listed as tween first, plain second; the push below swaps them, because a pair names its
    // baseline before the measured side.
    const char* kinds[][2] = {{"BM_TweensPointer", "BM_PlainPointer"},
                              {"BM_TweensFunctionPointer", "BM_PlainFunctionPointer"},
                              {"BM_TweensStdFunction", "BM_PlainStdFunction"}};
    // Adds six pairs, three setter forms times two eases. The names are plain strings, so renaming
    // a benchmark or changing its Arg values means changing them here too.
    for (const auto& kind : kinds) {
        for (auto [ease, goal] : {std::pair{kLinear, "<= 2x"}, std::pair{kOutQuad, "<= 2.5x"}}) {
            std::string suffix = "/" + std::to_string(ease);
            pairs.push_back({std::string(kind[0]) + suffix + " vs plain loop", kind[1] + suffix,
                             kind[0] + suffix, benchreport::Sense::cost, goal});
        }
    }
    return benchreport::run(argc, argv, std::move(pairs));
}
