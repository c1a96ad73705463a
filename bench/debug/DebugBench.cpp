// What an attached debugger costs a running script loop: detached (the baseline), attached
// without breakpoints, and with one breakpoint in a function the loop never calls. The loop
// walks entity tables and calls a small function per entity, as a game update does.
// Run with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true: the ratios
// against the baseline are printed with their median and range over the repetitions.
#include <benchmark/benchmark.h>

#include "BenchReport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/debug/DebugSession.h"
#include "platform/script/State.h"

namespace {

constexpr const char* kGame = R"(
local entities = {}
for i = 1, 200 do entities[i] = { x = i, y = 0, vx = 1, vy = 0.5, alive = true } end
local function move(e, dt)
  e.x = e.x + e.vx * dt
  e.y = e.y + e.vy * dt
  if e.x > 1000 then e.x = 0 end
end
function update(dt)
  local n = 0
  for _, e in ipairs(entities) do
    if e.alive then move(e, dt) n = n + 1 end
  end
  return n
end
)";

// A function elsewhere, never called by the loop: the breakpoint sits on its second line.
constexpr const char* kElsewhere = R"(
function onShopOpened(item)
  local price = item.price
  return price * 2
end
)";

struct NeverStops : dbg::DebugSession::FrontEnd {
    void stopped(const std::string&, const std::string&) override {}
    void output(const std::string&) override {}
    void serveWhileStopped() override {}
};

struct Fixture {
    script::State state;
    NeverStops frontEnd;
    Fixture() {
        state.doString(kGame, "@Game/Update.lua");
        state.doString(kElsewhere, "@Game/Shop.lua");
        // Warm: the game has been running (and, under LuaJIT, compiled) before an attach.
        for (int i = 0; i < 2000; ++i) runUpdate();
    }
    double runUpdate() {
        lua_State* L = state.L();
        lua_getglobal(L, "update");
        lua_pushnumber(L, 0.016);
        lua_call(L, 1, 1);
        double n = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return n;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void runLoop(benchmark::State& state) {
    Fixture& f = fixture();
    double n = 0;
    for (auto _ : state) n += f.runUpdate();
    benchmark::DoNotOptimize(n);
    state.SetItemsProcessed(state.iterations() * 200);
}

void Loop_Detached(benchmark::State& state) {
    runLoop(state);
}
BENCHMARK(Loop_Detached);

void Loop_AttachedNoBreakpoint(benchmark::State& state) {
    Fixture& f = fixture();
    dbg::DebugSession session(f.state.L(), f.frontEnd);
    runLoop(state);
}
BENCHMARK(Loop_AttachedNoBreakpoint);

void Loop_BreakpointElsewhere(benchmark::State& state) {
    Fixture& f = fixture();
    dbg::DebugSession session(f.state.L(), f.frontEnd);
    dbg::Breakpoint bp;
    bp.line = 3;
    session.setBreakpoints("Game/Shop.lua", {bp});
    runLoop(state);
}
BENCHMARK(Loop_BreakpointElsewhere);

}  // namespace

int main(int argc, char** argv) {
#ifdef TAVRIN_LUAJIT
    const std::string vm = "LuaJIT: ";
#else
    const std::string vm = "PUC Lua 5.1: ";
#endif
    using benchreport::Pair;
    return benchreport::run(
        argc, argv,
        {Pair(vm + "attached, no breakpoint", "Loop_Detached", "Loop_AttachedNoBreakpoint",
              benchreport::Sense::cost, "<= 1.05x"),
         Pair(vm + "one breakpoint elsewhere", "Loop_Detached", "Loop_BreakpointElsewhere",
              benchreport::Sense::cost, "<= 1.5x")});
}
