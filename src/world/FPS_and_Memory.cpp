/*
 * Measures frame rate and memory use and formats both as text. update() refreshes the memory
 * figures and passes the frame to countFrame(), which averages rates over updateInterval and then
 * offers the result to samplingStep(). That second stage collects samplingNum of these averages
 * into one mean and reports it to a script callback. ReSetSampling() clears the running sums,
 * which StartSampling() leaves alone.
 */
#include "world/FPS_and_Memory.h"

#include <cstdio>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "world/ProcessMemory.h"
#include "world/ScriptHostLinks.h"

namespace world {

namespace {

std::string twoDecimals(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

}  // namespace

void FPS_and_Memory::SetScreenSize(int w, int h, bool showFPS) {
    sWidth = w;
    sHeight = h;
    isShowFPS = showFPS;
    // Centres a box 190 wide at the top: a width of 1280 puts its left edge at 545.
    if (showFPS) startRect = engine::Rect(float(w / 2 - 95), 0, 190, 150);
}

void FPS_and_Memory::StartSampling(float sTime, int sNum, float sc) {
    enableSampling = true;
    samplingTime = sTime;
    samplingNum = sNum;
    samplingCycle = sc;
}

void FPS_and_Memory::ReSetSampling() {
    FPS_sum = 0;
    cTime = 0;
    snum = 0;
    cycleTime = float(now());
}

// The sampling clock is the real time since start-up: sampling measures the device, and a
// paused game (time scale 0) must still finish its measurement.
double FPS_and_Memory::now() const {
    return engine().clock().realtimeSinceStartup();
}

void FPS_and_Memory::setMemory(std::size_t scriptHeap, std::uint64_t allocated,
                               std::uint64_t unusedReserved) {
    // Megabytes are decimal and cut, not rounded: 5900000 bytes show as 5.
    MonoUsedM = unsigned(scriptHeap / 1000000);
    AllMemory = unsigned(allocated / 1000000);
    sUserMemory = "MonoUsed:" + std::to_string(MonoUsedM) + "M\n" +
                  "AllMemory:" + std::to_string(AllMemory) + "M\n" +
                  "UnUsedReserved:" + std::to_string(unusedReserved / 1000000) + "M\n";
}

void FPS_and_Memory::countFrame(double timeScale, double frameTime, double at) {
    if (!(frameTime > 0)) return;  // a frame of no length has no rate
    timeleft -= float(frameTime);
    // Averages the rates of the frames, not frames over time: at time scale 1, frames of 0.02 and
    // 0.01 s give (50 + 100) / 2 = 75.
    accum += float(timeScale / frameTime);
    frames += 1;
    if (timeleft > 0) return;
    fps = accum / frames;
    FPSAAA = "FPS: " + twoDecimals(fps);
    timeleft = updateInterval;
    accum = frames = 0;
    // Runs after fps is set, since it adds that value, and before the mean is appended, so a new
    // mean shows at once.
    samplingStep(at);
    FPSAAA += "\nFPS均值: " + twoDecimals(samplingFPS);
}

void FPS_and_Memory::samplingStep(double at) {
    // Sampling waits samplingCycle seconds after the reset, then takes samples at least
    // samplingTime apart. Once snum reaches samplingNum it stops, even with no callback to clear
    // the flag.
    if (!enableSampling || at - cycleTime < samplingCycle || snum >= samplingNum) return;
    if (at - cTime < samplingTime) return;
    cTime = float(at);
    FPS_sum += fps;
    snum += 1;
    if (snum != samplingNum) return;
    samplingFPS = FPS_sum / float(samplingNum);
    if (luaFun) {
        // Cleared before the call, so a callback that starts sampling again is not undone.
        enableSampling = false;
        luaFun.tryInvoke(samplingFPS);
    }
}

void FPS_and_Memory::update() {
    const ScriptHostLinks* host = ScriptHostLinks::of(engine());
    const ProcessMemory process = ProcessMemory::read();
    setMemory(host ? host->ScriptHeapBytes() : 0, process.allocated, process.unusedReserved());
    const engine::Clock& clock = engine().clock();
    countFrame(clock.timeScale(), frameTimeOf(clock.deltaTime(), clock.unscaledDeltaTime()), now());
}

}  // namespace world
