/*
 * Publishes the engine's frame clock to scripts as static members of one Clock service. The clock
 * is looked up from the calling Lua state's bound engine, so no pointer to it is kept here.
 */
#include "platform/engine/Clock.h"

#include "platform/engine/Engine.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

namespace {

using engine::Clock;

Clock& clockOf(lua_State* L) {
    return boundEngine(L).clock();
}
// Frame numbers read as plain numbers, not int64 values.
double frameCount(lua_State* L) {
    // A double holds whole numbers exactly up to 2^53, which at 60 frames a second lasts over four
    // million years.
    return double(clockOf(L).frameCount());
}

}  // namespace

void registerClock(Registry& r) {
    // Most accessors are Clock members that run on the object clockOf supplies; frameCount is a
    // free function that takes the Lua state and finds the clock itself.
    r.service<&clockOf>("Clock", "The engine's frame clock")
        .staticReadOnly<&Clock::time>("time", "Seconds of game time at this frame's start")
        .staticReadOnly<&Clock::deltaTime>("deltaTime", "Seconds of game time since last frame")
        .staticReadOnly<&Clock::unscaledTime>("unscaledTime", "Seconds, ignoring timeScale")
        .staticReadOnly<&Clock::unscaledDeltaTime>("unscaledDeltaTime",
                                                   "Seconds since last frame, ignoring timeScale")
        .staticProperty<&Clock::timeScale, &Clock::setTimeScale>(
            "timeScale", "How fast game time runs (0 pauses; negative reads as 0)")
        .staticProperty<&Clock::fixedDeltaTime, &Clock::setFixedDeltaTime>(
            "fixedDeltaTime", "Seconds between fixed steps (positive)")
        .staticReadOnly<&Clock::realtimeSinceStartup>("realtimeSinceStartup",
                                                      "Wall-clock seconds since start-up")
        .staticReadOnly<&frameCount>("frameCount", "Frames begun since start-up")
        .staticProperty<&Clock::targetFrameRate, &Clock::setTargetFrameRate>(
            "targetFrameRate", "Frames per second the loop aims at")
        .end();
}

}  // namespace script
