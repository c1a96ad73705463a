// Script-facing names of the tweening library. Scripts hand in plain functions or typed
// callbacks (Tween.FloatGetter(f), ...); the typed forms pick the value kind of To and FromTo.
#include "platform/tween/TweenScript.h"

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/engine/AnimationCurve.h"
#include "platform/script/Delegate.h"
#include "platform/script/Registry.h"
#include "platform/script/State.h"
#include "platform/tween/TweenManager.h"

namespace tween {
namespace {

constexpr const char* kManagerKey = "tavrin.tween.manager";

TweenManager& managerOf(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kManagerKey);
    auto* m = static_cast<TweenManager*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (m == nullptr) throw std::runtime_error("the tweening library is not set up");
    return *m;
}

// Tween.To(getter, setter, end, duration) and Tween.FromTo(setter, start, end, duration).
template <class T>
Tween to(lua_State* L, std::function<T()> get, std::function<void(T)> set, T end, float duration) {
    if (!get || !set) throw std::invalid_argument("a tween needs a getter and a setter");
    return managerOf(L).to<T>(
        std::move(get), [set = std::move(set)](const T& v) { set(v); }, end, duration);
}

template <class T>
Tween fromTo(lua_State* L, std::function<void(T)> set, T start, T end, float duration) {
    if (!set) throw std::invalid_argument("a tween needs a setter");
    return managerOf(L).fromTo<T>([set = std::move(set)](const T& v) { set(v); }, start, end,
                                  duration);
}

Tween toText(lua_State* L, std::function<std::string()> get, std::function<void(std::string)> set,
             std::string end, float duration) {
    if (!get || !set) throw std::invalid_argument("a tween needs a getter and a setter");
    return managerOf(L).toText(
        std::move(get), [set = std::move(set)](const std::string& v) { set(v); }, std::move(end),
        duration);
}

Tween fromToText(lua_State* L, std::function<void(std::string)> set, std::string start,
                 std::string end, float duration) {
    if (!set) throw std::invalid_argument("a tween needs a setter");
    return managerOf(L).fromToText([set = std::move(set)](const std::string& v) { set(v); },
                                   std::move(start), std::move(end), duration);
}

Sequence newSequence(lua_State* L) {
    return managerOf(L).sequence();
}
int pauseAll(lua_State* L) {
    return managerOf(L).pauseAll();
}
int playAll(lua_State* L) {
    return managerOf(L).playAll();
}
int killAll(lua_State* L) {
    return managerOf(L).killAll(false);
}
int killAllCompleting(lua_State* L, bool complete) {
    return managerOf(L).killAll(complete);
}
int completeAll(lua_State* L) {
    return managerOf(L).completeAll();
}
float timeScale(lua_State* L) {
    return managerOf(L).timeScale();
}
void setTimeScale(lua_State* L, float s) {
    managerOf(L).setTimeScale(s);
}

// Handle members: chainable, each returns the handle.
Tween play(Tween t) {
    return t.play();
}
Tween pause(Tween t) {
    return t.pause();
}
Tween togglePause(Tween t) {
    return t.togglePause();
}
Tween restart(Tween t) {
    return t.restart();
}
Tween rewind(Tween t) {
    return t.rewind();
}
Tween complete(Tween t) {
    return t.complete();
}
void kill(Tween t) {
    t.kill(false);
}
void killCompleting(Tween t, bool complete) {
    t.kill(complete);
}
Tween goTo(Tween t, float s) {
    return t.goTo(s, false);
}
Tween goToFiring(Tween t, float s, bool fire) {
    return t.goTo(s, fire);
}
Tween setDelay(Tween t, float s) {
    return t.setDelay(s);
}
Tween setLoops(Tween t, int n) {
    return t.setLoops(n);
}
Tween setLoopsTyped(Tween t, int n, LoopType type) {
    return t.setLoops(n, type);
}
Tween setEase(Tween t, Ease e) {
    return t.setEase(e);
}
Tween setEaseOvershoot(Tween t, Ease e, float o) {
    return t.setEase(e, o);
}
Tween setEaseElastic(Tween t, Ease e, float a, float p) {
    return t.setEase(e, a, p);
}
Tween setEaseCurve(Tween t, const engine::AnimationCurve& curve) {
    return t.setEase(curve);
}
Tween setAutoKill(Tween t, bool on) {
    return t.setAutoKill(on);
}
Tween setRecyclable(Tween t, bool on) {
    return t.setRecyclable(on);
}
Tween setUpdate(Tween t, UpdateType u) {
    return t.setUpdate(u);
}
Tween setUpdateIndependent(Tween t, UpdateType u, bool independent) {
    return t.setUpdate(u, independent);
}
Tween setTweenTimeScale(Tween t, float s) {
    return t.setTimeScale(s);
}
Tween setTarget(Tween t, engine::Ref<engine::Object> target) {
    return t.setTarget(target);
}
Tween onStart(Tween t, std::function<void()> f) {
    return t.onStart(std::move(f));
}
Tween onUpdate(Tween t, std::function<void()> f) {
    return t.onUpdate(std::move(f));
}
Tween onStep(Tween t, std::function<void()> f) {
    return t.onStep(std::move(f));
}
Tween onComplete(Tween t, std::function<void()> f) {
    return t.onComplete(std::move(f));
}
Tween onKill(Tween t, std::function<void()> f) {
    return t.onKill(std::move(f));
}
bool isActive(Tween t) {
    return t.isActive();
}
bool isPlaying(Tween t) {
    return t.isPlaying();
}
bool isComplete(Tween t) {
    return t.isComplete();
}
float elapsed(Tween t) {
    return t.elapsed(true);
}
float elapsedInLoop(Tween t, bool includeLoops) {
    return t.elapsed(includeLoops);
}
float duration(Tween t) {
    return t.duration(false);
}
float durationWithLoops(Tween t, bool includeLoops) {
    return t.duration(includeLoops);
}
int completedLoops(Tween t) {
    return t.completedLoops();
}
bool same(Tween a, Tween b) {
    return a == b;
}

Sequence append(Sequence s, Tween t) {
    return s.append(t);
}
Sequence appendInterval(Sequence s, float seconds) {
    return s.appendInterval(seconds);
}
Sequence appendCallback(Sequence s, std::function<void()> f) {
    return s.appendCallback(f);
}
Sequence insert(Sequence s, float at, Tween t) {
    return s.insert(at, t);
}
Sequence insertCallback(Sequence s, float at, std::function<void()> f) {
    return s.insertCallback(at, f);
}
Sequence join(Sequence s, Tween t) {
    return s.join(t);
}
Sequence prepend(Sequence s, Tween t) {
    return s.prepend(t);
}
Sequence prependInterval(Sequence s, float seconds) {
    return s.prependInterval(seconds);
}

template <class T>
void addAccessorTypes(script::Registry& r, const std::string& kind) {
    r.callbackType<T()>("Tween." + kind + "Getter");
    r.callbackType<void(T)>("Tween." + kind + "Setter");
}

}  // namespace

void registerTweens(script::Registry& r, TweenManager& manager) {
    lua_State* L = r.state().L();
    lua_pushlightuserdata(L, &manager);
    lua_setfield(L, LUA_REGISTRYINDEX, kManagerKey);

    // Tween: a handle (copies name the same tween; a killed tween's handle reads inactive).
    //   Tween.To(getter, setter, end, seconds), Tween.FromTo(setter, start, end, seconds)
    //   Tween.Sequence(), Tween.PauseAll(), Tween.PlayAll(), Tween.KillAll([complete]),
    //   Tween.CompleteAll(), Tween.GlobalTimeScale(), Tween.SetGlobalTimeScale(s)
    //   t:Play() t:Pause() t:TogglePause() t:Restart() t:Rewind() t:Complete() t:Kill([complete])
    //   t:GoTo(seconds[, fire]) t:SetDelay(s) t:SetLoops(n[, LoopType]) (-1: for ever)
    //   t:SetEase(Ease[, overshootOrAmplitude[, period]]) t:SetEase(animationCurve)
    //   t:SetAutoKill(b) t:SetRecyclable(b)
    //   t:SetUpdate(UpdateType[, independent]) t:SetTimeScale(s) t:SetTarget(object)
    //   t:OnStart(f) t:OnUpdate(f) t:OnStep(f) t:OnComplete(f) t:OnKill(f)
    //   t:IsActive() t:IsPlaying() t:IsComplete() t:Elapsed([loops]) t:Duration([loops])
    //   t:CompletedLoops()
    // Setters and chained calls return the handle.
    r.cls<Tween>("Tween")
        .valueType()
        .function<&isActive>("IsActive")
        .function<&isPlaying>("IsPlaying")
        .function<&isComplete>("IsComplete")
        .function<&elapsed, &elapsedInLoop>("Elapsed")
        .function<&duration, &durationWithLoops>("Duration")
        .function<&completedLoops>("CompletedLoops")
        .function<&play>("Play")
        .function<&pause>("Pause")
        .function<&togglePause>("TogglePause")
        .function<&restart>("Restart")
        .function<&rewind>("Rewind")
        .function<&complete>("Complete")
        .function<&kill, &killCompleting>("Kill")
        .function<&goTo, &goToFiring>("GoTo")
        .function<&setDelay>("SetDelay")
        .function<&setLoops, &setLoopsTyped>("SetLoops")
        .function<&setEase, &setEaseCurve, &setEaseOvershoot, &setEaseElastic>("SetEase")
        .function<&setAutoKill>("SetAutoKill")
        .function<&setRecyclable>("SetRecyclable")
        .function<&setUpdate, &setUpdateIndependent>("SetUpdate")
        .function<&setTweenTimeScale>("SetTimeScale")
        .function<&setTarget>("SetTarget")
        .function<&onStart>("OnStart")
        .function<&onUpdate>("OnUpdate")
        .function<&onStep>("OnStep")
        .function<&onComplete>("OnComplete")
        .function<&onKill>("OnKill")
        .meta<&same>("__eq")
        // Plain script functions take the first overload (numbers as single precision); typed
        // callbacks select the value kind.
        .function<&to<float>, &to<double>, &to<int32_t>, &to<int64_t>, &to<uint32_t>, &to<uint64_t>,
                  &toText, &to<engine::Vector2>, &to<engine::Vector3>, &to<engine::Vector4>,
                  &to<engine::Quaternion>, &to<engine::Color>, &to<engine::Rect>, &to<RectOffset>>(
            "To")
        .function<&fromTo<float>, &fromTo<double>, &fromTo<int32_t>, &fromTo<int64_t>,
                  &fromTo<uint32_t>, &fromTo<uint64_t>, &fromToText, &fromTo<engine::Vector2>,
                  &fromTo<engine::Vector3>, &fromTo<engine::Vector4>, &fromTo<engine::Quaternion>,
                  &fromTo<engine::Color>, &fromTo<engine::Rect>, &fromTo<RectOffset>>("FromTo")
        .function<&newSequence>("Sequence")
        .function<&pauseAll>("PauseAll")
        .function<&playAll>("PlayAll")
        .function<&killAll, &killAllCompleting>("KillAll")
        .function<&completeAll>("CompleteAll")
        .function<&timeScale>("GlobalTimeScale")
        .function<&setTimeScale>("SetGlobalTimeScale")
        .end();

    // Sequence (also a Tween): s:Append(t) s:AppendInterval(s) s:AppendCallback(f)
    //   s:Insert(at, t) s:InsertCallback(at, f) s:Join(t) s:Prepend(t) s:PrependInterval(s)
    r.cls<Sequence>("Sequence")
        .valueType()
        .base<Tween>()
        .function<&append>("Append")
        .function<&appendInterval>("AppendInterval")
        .function<&appendCallback>("AppendCallback")
        .function<&insert>("Insert")
        .function<&insertCallback>("InsertCallback")
        .function<&join>("Join")
        .function<&prepend>("Prepend")
        .function<&prependInterval>("PrependInterval")
        .end();

    r.cls<RectOffset>("RectOffset")
        .valueType()
        .variable<&RectOffset::left>("left")
        .variable<&RectOffset::right>("right")
        .variable<&RectOffset::top>("top")
        .variable<&RectOffset::bottom>("bottom")
        .constructor<>()
        .constructor<int32_t, int32_t, int32_t, int32_t>()
        .end();

    r.enumeration("Ease", {{"Unset", int(Ease::Unset)},
                           {"Linear", int(Ease::Linear)},
                           {"InSine", int(Ease::InSine)},
                           {"OutSine", int(Ease::OutSine)},
                           {"InOutSine", int(Ease::InOutSine)},
                           {"InQuad", int(Ease::InQuad)},
                           {"OutQuad", int(Ease::OutQuad)},
                           {"InOutQuad", int(Ease::InOutQuad)},
                           {"InCubic", int(Ease::InCubic)},
                           {"OutCubic", int(Ease::OutCubic)},
                           {"InOutCubic", int(Ease::InOutCubic)},
                           {"InQuart", int(Ease::InQuart)},
                           {"OutQuart", int(Ease::OutQuart)},
                           {"InOutQuart", int(Ease::InOutQuart)},
                           {"InQuint", int(Ease::InQuint)},
                           {"OutQuint", int(Ease::OutQuint)},
                           {"InOutQuint", int(Ease::InOutQuint)},
                           {"InExpo", int(Ease::InExpo)},
                           {"OutExpo", int(Ease::OutExpo)},
                           {"InOutExpo", int(Ease::InOutExpo)},
                           {"InCirc", int(Ease::InCirc)},
                           {"OutCirc", int(Ease::OutCirc)},
                           {"InOutCirc", int(Ease::InOutCirc)},
                           {"InBack", int(Ease::InBack)},
                           {"OutBack", int(Ease::OutBack)},
                           {"InOutBack", int(Ease::InOutBack)},
                           {"InElastic", int(Ease::InElastic)},
                           {"OutElastic", int(Ease::OutElastic)},
                           {"InOutElastic", int(Ease::InOutElastic)},
                           {"InBounce", int(Ease::InBounce)},
                           {"OutBounce", int(Ease::OutBounce)},
                           {"InOutBounce", int(Ease::InOutBounce)}});
    r.enumeration("LoopType", {{"Restart", int(LoopType::Restart)},
                               {"Yoyo", int(LoopType::Yoyo)},
                               {"Incremental", int(LoopType::Incremental)}});
    r.enumeration("UpdateType", {{"Normal", int(UpdateType::Normal)},
                                 {"Late", int(UpdateType::Late)},
                                 {"Fixed", int(UpdateType::Fixed)}});

    // The tweening callback types: the tween callback, one with a single-precision argument,
    // and a getter and a setter for every value kind.
    r.callbackType<void()>("Tween.Callback");
    r.callbackType<void(float)>("Tween.FloatCallback");
    addAccessorTypes<float>(r, "Float");
    addAccessorTypes<double>(r, "Double");
    addAccessorTypes<int32_t>(r, "Int");
    addAccessorTypes<int64_t>(r, "Long");
    addAccessorTypes<uint32_t>(r, "UInt");
    addAccessorTypes<uint64_t>(r, "ULong");
    addAccessorTypes<std::string>(r, "String");
    addAccessorTypes<engine::Vector2>(r, "Vector2");
    addAccessorTypes<engine::Vector3>(r, "Vector3");
    addAccessorTypes<engine::Vector4>(r, "Vector4");
    addAccessorTypes<engine::Quaternion>(r, "Quaternion");
    addAccessorTypes<engine::Color>(r, "Color");
    addAccessorTypes<engine::Rect>(r, "Rect");
    addAccessorTypes<RectOffset>(r, "RectOffset");
}

}  // namespace tween
