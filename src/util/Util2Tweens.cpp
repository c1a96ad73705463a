// Util2's curves and the tweens that report to script functions.
#include <exception>
#include <memory>

#include "platform/engine/Log.h"
#include "platform/tween/TweenManager.h"
#include "util/Util2.h"
#include "world/CurveArray.h"

namespace util {

namespace {

void applyEase(tween::Tween& t, const EaseData& ease) {
    if (const auto* e = std::get_if<tween::Ease>(&ease))
        t.setEase(*e);
    else
        t.setEase(
            std::make_shared<const engine::AnimationCurve>(std::get<engine::AnimationCurve>(ease)));
}

tween::TweenManager& managerOf(const tween::Sequence& sequence) {
    tween::TweenManager* m = sequence.manager();
    if (!m || !sequence.isActive()) throw std::invalid_argument("Util2: the sequence is not alive");
    return *m;
}

// Script errors must not stop the tween: they become one warning per failing update.
std::function<void(const float&)> warnOnFailure(std::function<void(float)> fn, engine::Log& log) {
    return [fn = std::move(fn), log = &log](const float& v) {
        try {
            fn(v);
        } catch (const std::exception& e) {
            log->warning(std::string("Tween回调函数异常=") + e.what());
        }
    };
}

}  // namespace

std::vector<float> Util2::CurveToArray(const engine::AnimationCurve& curve) {
    return world::CurveArray::fromCurve(curve);
}

engine::AnimationCurve Util2::ArrayToCurve(const std::optional<std::vector<float>>& data) {
    if (!data) return world::CurveArray::linear();
    return world::CurveArray::toCurve(*data);
}

void Util2::Nest(tween::Sequence sequence, float seconds, std::function<void(float)> callback,
                 const EaseData& ease) {
    if (!callback) throw std::invalid_argument("Util2.Nest: no callback");
    tween::TweenManager& m = managerOf(sequence);
    tween::Tween t = m.fromTo<float>(
        [callback = std::move(callback)](const float& v) { callback(v); }, 0.0f, seconds, seconds);
    applyEase(t, ease);
    sequence.append(t);
}

void Util2::To(tween::Sequence sequence, float from, float to, float duration,
               std::function<void(float)> func, const EaseData& ease, engine::Log& log) {
    if (!func) throw std::invalid_argument("Util2.To: no function");
    tween::TweenManager& m = managerOf(sequence);
    tween::Tween t = m.fromTo<float>(warnOnFailure(std::move(func), log), from, to, duration);
    applyEase(t, ease);
    sequence.append(t);
}

void Util2::Curve(tween::Sequence sequence, const engine::AnimationCurve& curve,
                  std::function<void(float)> func, engine::Log& log) {
    if (!func) throw std::invalid_argument("Util2.Curve: no function");
    tween::TweenManager& m = managerOf(sequence);
    auto c = std::make_shared<const engine::AnimationCurve>(curve);
    auto report = warnOnFailure(std::move(func), log);
    const float first = c->startTime(), last = c->endTime();
    tween::Tween t = m.fromTo<float>(
        [c, report = std::move(report)](const float& time) { report(c->evaluate(time)); }, first,
        last, last - first);
    t.setEase(tween::Ease::Linear);
    sequence.append(t);
}

}  // namespace util
