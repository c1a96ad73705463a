/*
 * Publishes animation curves to scripts as values: New and Linear make one, AddKey and RemoveKey
 * edit its keys, and Evaluate reads it.
 */
#include "platform/engine/AnimationCurve.h"

#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

namespace {

using engine::AnimationCurve;

// Counted on every read, so length follows each edit. Keys are 0-based: with length 3,
// RemoveKey(2) takes the last.
int keyCount(const AnimationCurve& c) {
    return static_cast<int>(c.keys().size());
}
// The cast selects one signature of addKey, as an overloaded name alone cannot serve as the
// template argument.
constexpr auto kAddKey =
    static_cast<int (AnimationCurve::*)(float, float)>(&AnimationCurve::addKey);

}  // namespace

void registerAnimationCurve(Registry& r) {
    r.cls<AnimationCurve>("AnimationCurve", "Keyframes evaluated over time, copied by value")
        .valueType()  // made by value (New, Linear): scripts must own their copy
        .constructor<>("AnimationCurve.New(): a curve without keys")
        .function<&AnimationCurve::linear>(
            "Linear", "AnimationCurve.Linear(t0, v0, t1, v1): a straight line between two keys")
        .function<&AnimationCurve::evaluate>("Evaluate", "c:Evaluate(t): the value at time t")
        .function<kAddKey>("AddKey",
                           "c:AddKey(t, v): inserts a key; its index, or -1 when t has one")
        .function<&AnimationCurve::removeKey>("RemoveKey",
                                              "c:RemoveKey(i): removes key i (0-based)")
        .readOnly<&keyCount>("length", "The number of keys")
        .end();
}

}  // namespace script
