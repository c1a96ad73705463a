// Tween.To, Tween.FromTo and the getter and setter callback types of one value kind: the
// script's getter and setter become the tween's accessors. Included by the translation units
// of the kind groups (TweenScript.h), each instantiating a few kinds.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/script/Delegate.h"
#include "platform/script/Registry.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenScript.h"

namespace tween::kinds {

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

template <class... T>
void addOverloads(TweenOverloads& out) {
    (out.to.push_back(script::overload<&to<T>>()), ...);
    (out.fromTo.push_back(script::overload<&fromTo<T>>()), ...);
}

// Tween.<kind>Getter(f[, self]) and Tween.<kind>Setter(f[, self]).
template <class T>
void addAccessorTypes(script::Registry& r, const char* kind) {
    const std::string name = std::string("Tween.") + kind;
    const std::string getter = std::string("A getter of a ") + kind + " value for Tween.To";
    const std::string setter = std::string("A setter of a ") + kind + " value for Tween.To";
    r.callbackType<T()>(name + "Getter", getter.c_str());
    r.callbackType<void(T)>(name + "Setter", setter.c_str());
}

}  // namespace tween::kinds
