// Frame-rate and memory monitor: shows both in an on-screen window and, on request, averages
// the frame rate over a few samples and hands the average to a script (which may then pick a
// graphics quality).
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Rect.h"
#include "platform/script/Reference.h"

namespace world {

class FPS_and_Memory : public engine::Component {
public:
    float updateInterval = 0.5f;
    float accum = 0;     // per-frame rates summed over the interval
    float frames = 0;    // frames in the interval
    float timeleft = 0;  // of the interval
    float fps = 0;
    std::string FPSAAA;
    std::string FPSS;  // for scripts; unused here
    float samplingTime = 0.1f;
    int samplingNum = 5;
    float samplingCycle = 5;
    float cycleTime = 0;
    float cTime = 0;
    int snum = 0;
    float FPS_sum = 0;
    float samplingFPS = 0;
    bool enableSampling = false;
    script::FunctionRef luaFun;
    int sWidth = 0;
    int sHeight = 0;
    bool isShowFPS = false;
    engine::Rect startRect;
    bool OnMemoryGUI = true;
    std::string sUserMemory;
    unsigned MonoUsedM = 0;  // script heap, millions of bytes
    unsigned AllMemory = 0;  // process, millions of bytes
    int MaxMonoUsedM = 50;
    int MaxAllMemory = 200;
    int MaxFPS = 60;
    std::string warning;

    void SetLuaFun(script::FunctionRef f) { luaFun = std::move(f); }
    void SetScreenSize(int w, int h, bool showFPS);
    // Counters are kept: after a finished measurement nothing new comes until ReSetSampling.
    void StartSampling(float sTime, int sNum, float sc);
    void StopSampling() { enableSampling = false; }
    void ReSetSampling();

    // The frame time a rate is computed from: the game's, or the unscaled one when the game
    // time stands still (a time scale of 0 then measures 0 rather than 0 / 0).
    static double frameTimeOf(double deltaTime, double unscaledDeltaTime) {
        return deltaTime > 0 ? deltaTime : unscaledDeltaTime;
    }
    // The memory text from a script heap and the process's figures, in bytes.
    void setMemory(std::size_t scriptHeap, std::uint64_t allocated, std::uint64_t unusedReserved);
    // One frame of the rate measurement (`now`: the sampling clock, seconds).
    void countFrame(double timeScale, double frameTime, double now);

    void start() override { timeleft = updateInterval; }
    void update() override;
    // The window, while isShowFPS is on.
    void onGUI() override;
    void onDestroy() override { luaFun = {}; }

private:
    void samplingStep(double now);
    double now() const;
};

}  // namespace world
