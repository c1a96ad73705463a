// Script-facing names of the tweening library. Scripts hand in plain functions or typed
// callbacks (Tween.FloatGetter(f), ...); the typed forms pick the value kind of To and FromTo.
#include "platform/tween/TweenScript.h"

#include <stdexcept>

#include "platform/engine/AnimationCurve.h"
#include "platform/script/Delegate.h"
#include "platform/script/Registry.h"
#include "platform/script/State.h"
#include "platform/tween/TweenManager.h"

namespace tween {

namespace {

// Binds the tween library to a Lua state. The address of one TweenManager is kept in the state's
// registry table, and the library-wide functions take the lua_State so that managerOf can find
// that manager again on each call. Setup stores the address first, then registers the classes,
// then the callback types. The table of kind groups is walked twice, once to collect the overloads
// of To and FromTo and once to register the callback types, so both cover the same kinds.
constexpr const char* kManagerKey = "tavrin.tween.manager";

// Tween.Sequence() is called without a handle, so there is no tween through which to reach a
// manager; the state itself leads to it, and the new sequence belongs to that manager.
Sequence newSequence(lua_State* L) {
    return managerOf(L).sequence();
}
// The manager's count goes straight back to the script, which can tell from 0 that nothing was
// changed. playAll, killAll and completeAll hand back theirs in the same way.
int pauseAll(lua_State* L) {
    return managerOf(L).pauseAll();
}
int playAll(lua_State* L) {
    return managerOf(L).playAll();
}
// Scripts may leave the argument out: the registration below supplies false, so a plain
// Tween.KillAll() ends tweens where they are instead of moving them to their end first.
int killAll(lua_State* L, bool complete) {
    return managerOf(L).killAll(complete);
}
int completeAll(lua_State* L) {
    return managerOf(L).completeAll();
}
float timeScale(lua_State* L) {
    return managerOf(L).timeScale();
}
// Changes the one factor held by the manager, so it reaches tweens that already exist as well as
// later ones. A single tween's own speed is set through SetTimeScale on its handle.
void setTimeScale(lua_State* L, float s) {
    managerOf(L).setTimeScale(s);
}

using script::defaults;
using Loops = Tween& (Tween::*)(int);
using TypedLoops = Tween& (Tween::*)(int, LoopType);
using Eased = Tween& (Tween::*)(Ease);
using Overshoot = Tween& (Tween::*)(Ease, float);
using Elastic = Tween& (Tween::*)(Ease, float, float);
using Curved = Tween& (Tween::*)(const engine::AnimationCurve&);
using Updated = Tween& (Tween::*)(UpdateType);
using IndependentUpdate = Tween& (Tween::*)(UpdateType, bool);

// In the order To and FromTo try them: plain script functions take the first overload
// (numbers as single precision); typed callbacks select the value kind.
const TweenKindGroup* const kKindGroups[] = {&kFloatKinds,  &kIntegerKinds,  &kUnsignedKinds,
                                             &kVectorKinds, &kRotationKinds, &kColorKinds,
                                             &kOffsetKinds};

}  // namespace

// Throws instead of returning null, so the callers above can use the result directly. The Lua
// stack is left as it was found on both paths, because the pop comes before the test.
TweenManager& managerOf(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kManagerKey);
    // lua_touserdata gives null when the key was never set and the field reads as nil. The pointer
    // stays usable after the pop because a light userdata is only an address, not an object that
    // Lua collects.
    auto* m = static_cast<TweenManager*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (m == nullptr) throw std::runtime_error("the tweening library is not set up");
    return *m;
}

// Tween: a handle (copies name the same tween; a killed tween's handle reads inactive).
// Setters and chained calls return the handle.
void registerTween(script::Registry& r) {
    TweenOverloads kinds;
    // Groups append in table order, and that order is the order in which overloads are tried. A
    // plain script function fits more than one kind, so moving the float group from the front
    // would change the value kind such calls select.
    for (const TweenKindGroup* group : kKindGroups) group->addOverloads(kinds);
    // Optional arguments are registered as two forms of one method: the defaults<...> form
    // supplies the missing value, so t:Elapsed() counts all loops (true) while t:Duration() gives
    // one loop (false). The casts on setLoops, setEase and setUpdate each pick one C++ overload,
    // since the bare name of an overloaded method is ambiguous as a template argument. The
    // collected kinds are moved into To and FromTo, so the local lists must not be used
    // afterwards.
    r.cls<Tween>("Tween", "A tween handle: copies name the same tween; killed ones read inactive")
            .valueType()
            .function<&Tween::isActive>("IsActive", "t:IsActive(): not killed yet")
            .function<&Tween::isPlaying>("IsPlaying", "t:IsPlaying(): active and not paused")
            .function<&Tween::isComplete>("IsComplete", "t:IsComplete(): reached its end")
            .function<defaults<&Tween::elapsed, true>, &Tween::elapsed>(
                "Elapsed", "t:Elapsed([loops]): seconds played, all loops unless loops is false")
            .function<defaults<&Tween::duration, false>, &Tween::duration>(
                "Duration",
                "t:Duration([loops]): seconds of one loop, or of all when loops is true")
            .function<&Tween::completedLoops>("CompletedLoops",
                                              "t:CompletedLoops(): loops finished")
            .function<&Tween::play>("Play", "t:Play(): plays it")
            .function<&Tween::pause>("Pause", "t:Pause(): pauses it")
            .function<&Tween::togglePause>("TogglePause", "t:TogglePause(): plays or pauses it")
            .function<&Tween::restart>("Restart", "t:Restart(): back to the start, playing")
            .function<&Tween::rewind>("Rewind", "t:Rewind(): back to the start, paused")
            .function<&Tween::complete>("Complete", "t:Complete(): jumps to the end")
            .function<defaults<&Tween::kill, false>, &Tween::kill>(
                "Kill", "t:Kill([complete]): ends it, completing it first when complete is true")
            .function<defaults<&Tween::goTo, false>, &Tween::goTo>(
                "GoTo", "t:GoTo(seconds[, fire]): moves to a time, firing callbacks when fire")
            .function<&Tween::setDelay>("SetDelay",
                                        "t:SetDelay(s): waits s seconds before starting")
            .function<static_cast<Loops>(&Tween::setLoops),
                      static_cast<TypedLoops>(&Tween::setLoops)>(
                "SetLoops", "t:SetLoops(n[, LoopType]): n loops, -1 for ever")
            .function<static_cast<Eased>(&Tween::setEase), static_cast<Curved>(&Tween::setEase),
                      static_cast<Overshoot>(&Tween::setEase),
                      static_cast<Elastic>(&Tween::setEase)>(
                "SetEase", "t:SetEase(Ease[, overshootOrAmplitude[, period]]) or t:SetEase(curve)")
            .function<&Tween::setAutoKill>("SetAutoKill", "t:SetAutoKill(b): killed when complete")
            .function<&Tween::setRecyclable>("SetRecyclable",
                                             "t:SetRecyclable(b): reused once killed")
            .function<static_cast<Updated>(&Tween::setUpdate),
                      static_cast<IndependentUpdate>(&Tween::setUpdate)>(
                "SetUpdate",
                "t:SetUpdate(UpdateType[, independent]): when it runs, and on which time")
            .function<&Tween::setTimeScale>("SetTimeScale", "t:SetTimeScale(s): its own speed")
            .function<&Tween::setTarget>("SetTarget", "t:SetTarget(object): killed with the object")
            .function<&Tween::onStart>("OnStart", "t:OnStart(f): f() when it starts")
            .function<&Tween::onUpdate>("OnUpdate", "t:OnUpdate(f): f() after every update")
            .function<&Tween::onStep>("OnStep", "t:OnStep(f): f() after every loop")
            .function<&Tween::onComplete>("OnComplete", "t:OnComplete(f): f() when it completes")
            .function<&Tween::onKill>("OnKill", "t:OnKill(f): f() when it is killed")
            .meta <
        &Tween::operator==>("__eq", "True when both handles name the same tween")
             .overloads(
                 "To", std::move(kinds.to),
                 "Tween.To(getter, setter, end, seconds): tweens a value from what getter reads")
             .overloads(
                 "FromTo", std::move(kinds.fromTo),
                 "Tween.FromTo(setter, start, end, seconds): tweens a value between two ends")
             .function<&newSequence>("Sequence", "Tween.Sequence(): a new empty sequence")
             .function<&pauseAll>("PauseAll", "Tween.PauseAll(): pauses every tween; the count")
             .function<&playAll>("PlayAll", "Tween.PlayAll(): plays every tween; the count")
             .function<defaults<&killAll, false>, &killAll>(
                 "KillAll", "Tween.KillAll([complete]): kills every tween; the count")
             .function<&completeAll>("CompleteAll", "Tween.CompleteAll(): completes every tween")
             .function<&timeScale>("GlobalTimeScale", "Tween.GlobalTimeScale(): the speed of all")
             .function<&setTimeScale>("SetGlobalTimeScale", "Tween.SetGlobalTimeScale(s): sets it")
             .end();
}

void registerTweens(script::Registry& r, TweenManager& manager) {
    lua_State* L = r.state().L();
    // Only the address is stored: Lua neither owns nor frees the manager. lua_setfield pops the
    // value it stores, which keeps the stack balanced, and a second call with another manager
    // replaces the first for later lookups.
    lua_pushlightuserdata(L, &manager);
    lua_setfield(L, LUA_REGISTRYINDEX, kManagerKey);
    registerTween(r);
    registerSequence(r);
    registerRectOffset(r);
    registerEase(r);
    registerSettings(r);
    // The tweening callback types: the tween callback, one with a single-precision argument,
    // and a getter and a setter for every value kind.
    r.callbackType<void()>("Tween.Callback", "A tween callback taking nothing");
    r.callbackType<void(float)>("Tween.FloatCallback", "A callback taking a number");
    // Uses the same table as the overloads, so a group added to kKindGroups gets its typed
    // callbacks and its To and FromTo forms together.
    for (const TweenKindGroup* group : kKindGroups) group->registerCallbackTypes(r);
}

}  // namespace tween
