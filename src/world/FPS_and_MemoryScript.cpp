// FPS_and_Memory for scripts: the averaged-rate receiver, the window switch, sampling control
// and the texts and limits the monitor shows.
#include "platform/script/Registry.h"
#include "world/FPS_and_Memory.h"
#include "world/WorldScript.h"

namespace world {

// Functions and variables differ in effect: a variable entry gives scripts the field itself, so
// writing samplingNum or MaxFPS runs no method, while StartSampling takes the gap, count and wait
// together. No variable entry covers luaFun, enableSampling or isShowFPS, so through this table
// scripts reach them only by way of the methods. Because StartSampling keeps the counters, a
// script that wants a second average has to call ReSetSampling as well.
void registerFPS_and_Memory(script::Registry& r) {
    using M = FPS_and_Memory;
    // The quoted names are what scripts use, so renaming one breaks its callers even when the C++
    // member stays the same. OnMemoryGUI hides only the two texts: onGUI still draws the empty
    // window as long as isShowFPS is on.
    r.cls<M>("FPS_and_Memory", "Frame-rate and memory monitor with averaged sampling")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&M::SetLuaFun>("SetLuaFun", "m:SetLuaFun(f): f(average) ends a measurement")
        .function<&M::SetScreenSize>(
            "SetScreenSize", "m:SetScreenSize(w, h, show): the screen and the window switch")
        .function<&M::StartSampling>(
            "StartSampling", "m:StartSampling(gap, count, wait): sampling on (counters kept)")
        .function<&M::StopSampling>("StopSampling", "m:StopSampling(): sampling off")
        .function<&M::ReSetSampling>("ReSetSampling",
                                     "m:ReSetSampling(): counters cleared, the wait starts now")
        .variable<&M::samplingTime>("samplingTime", "Least seconds between two samples")
        .variable<&M::samplingNum>("samplingNum", "Samples per measurement")
        .variable<&M::samplingCycle>("samplingCycle", "Seconds from the cycle start to sampling")
        .variable<&M::sUserMemory>("sUserMemory", "The memory text of the window")
        .variable<&M::OnMemoryGUI>("OnMemoryGUI", "The window shows its texts")
        .variable<&M::MaxMonoUsedM>("MaxMonoUsedM", "Script heap warning limit, millions of bytes")
        .variable<&M::MaxAllMemory>("MaxAllMemory", "Process memory warning limit, millions")
        .variable<&M::FPSAAA>("FPSAAA", "The frame-rate text of the window")
        .variable<&M::FPSS>("FPSS", "A text slot for scripts")
        .variable<&M::MaxFPS>("MaxFPS", "Frame-rate warning limit")
        .variable<&M::warning>("warning", "The warning text the quality panel shows")
        .end();
}

}  // namespace world
