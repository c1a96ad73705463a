// Compile-time glue from C++ functions, members and fields to lua_CFunctions.
#pragma once

#include <array>
#include <cassert>
#include <exception>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/script/CallRecord.h"
#include "platform/script/Error.h"
#include "platform/script/Stack.h"

namespace script {

// Upvalue 1 of every bound function: names it for error texts and lists its overloads.
struct BindInfo {
    std::string fullName;  // "Tavrin.NetMgr.TcpConnect" or "Vector3.New"
    bool constructor = false;
    std::vector<lua_CFunction> overloads;  // each returns kBadArguments when it does not fit
};

namespace detail {

template <class F>
struct Sig;
template <class R, class... A>
struct Sig<R (*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
    using Class = void;
};
template <class R, class... A>
struct Sig<R (*)(A...) noexcept> : Sig<R (*)(A...)> {};
template <class C, class R, class... A>
struct Sig<R (C::*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
    using Class = C;
};
template <class C, class R, class... A>
struct Sig<R (C::*)(A...) const> : Sig<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct Sig<R (C::*)(A...) noexcept> : Sig<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct Sig<R (C::*)(A...) const noexcept> : Sig<R (C::*)(A...)> {};

// A function or member with its last parameters fixed (see script::defaults): binds the forms
// of a call that leave trailing arguments at their defaults.
template <auto G, auto... D>
struct Defaulted {
    static constexpr auto kFunction = G;
    template <class... A>
    static decltype(auto) callFree(A&&... a) {
        return G(std::forward<A>(a)..., D...);
    }
    template <class C, class... A>
    static decltype(auto) callMember(C* obj, A&&... a) {
        return (obj->*G)(std::forward<A>(a)..., D...);
    }
};

template <class Tuple, std::size_t... I>
auto leadingOf(std::index_sequence<I...>) -> std::tuple<std::tuple_element_t<I, Tuple>...>;

template <auto G, auto... D>
struct Sig<Defaulted<G, D...>> : Sig<decltype(G)> {
    using Whole = typename Sig<decltype(G)>::Args;
    static_assert(sizeof...(D) <= std::tuple_size_v<Whole>, "more defaults than parameters");
    using Args = decltype(leadingOf<Whole>(
        std::make_index_sequence<std::tuple_size_v<Whole> - sizeof...(D)>{}));
};

// The signature of a bindable F (a function pointer, a member pointer or a Defaulted).
template <auto F>
using SigOf = Sig<std::remove_cv_t<decltype(F)>>;

template <auto F, class... A>
decltype(auto) callFree(A&&... a) {
    if constexpr (requires { std::remove_cv_t<decltype(F)>::kFunction; })
        return std::remove_cv_t<decltype(F)>::callFree(std::forward<A>(a)...);
    else
        return F(std::forward<A>(a)...);
}
template <auto F, class C, class... A>
decltype(auto) callMember(C* obj, A&&... a) {
    if constexpr (requires { std::remove_cv_t<decltype(F)>::kFunction; })
        return std::remove_cv_t<decltype(F)>::callMember(obj, std::forward<A>(a)...);
    else
        return (obj->*F)(std::forward<A>(a)...);
}

// A member F of the object Service(L) returns, as a free function taking the calling thread.
template <auto Service, auto F, class R, class Args>
struct ServiceCall;
template <auto Service, auto F, class R, class... A>
struct ServiceCall<Service, F, R, std::tuple<A...>> {
    static R call(lua_State* L, A... a) {
        return callMember<F>(&Service(L), std::forward<A>(a)...);
    }
};
template <auto Service, auto F>
constexpr auto serviceEntry() {
    using S = SigOf<F>;
    if constexpr (std::is_void_v<typename S::Class>)
        return F;  // a free function: bound as it is
    else
        return &ServiceCall<Service, F, typename S::Ret, typename S::Args>::call;
}
template <auto Service, auto F>
inline constexpr auto onService = serviceEntry<Service, F>();

template <class A>
constexpr int argWidth() {
    if constexpr (requires { Stack<Decay<A>>::kNoArgument; })
        return 0;
    else
        return 1;
}

// Stack index of each argument, counting from `first`.
template <class Tuple, std::size_t... I>
constexpr auto argIndices(int first, std::index_sequence<I...>) {
    constexpr int widths[] = {0, argWidth<std::tuple_element_t<I, Tuple>>()...};
    std::array<int, sizeof...(I) + 1> idx{};
    int at = first;
    for (std::size_t k = 0; k < sizeof...(I); ++k) {
        idx[k] = at;
        at += widths[k + 1];
    }
    idx[sizeof...(I)] = at;
    return idx;
}

template <class Tuple>
constexpr int scriptArity() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return (0 + ... + argWidth<std::tuple_element_t<I, Tuple>>());
    }
    (std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

template <class A>
using HolderOf = typename Stack<Decay<A>>::Holder;

// Reads the arguments at their indices, calls `f` with them and pushes its result.
template <class R, class Args, class F, std::size_t... I>
int readAndCall(lua_State* L, [[maybe_unused]] int first, F&& f, std::index_sequence<I...> seq) {
    [[maybe_unused]] constexpr auto idx = argIndices<Args>(0, seq);
    std::tuple<HolderOf<std::tuple_element_t<I, Args>>...> h{};
    if (!(Stack<Decay<std::tuple_element_t<I, Args>>>::get(L, first + idx[I], std::get<I>(h)) &&
          ...))
        return kBadArguments;
    if constexpr (std::is_void_v<R>) {
        f(Stack<Decay<std::tuple_element_t<I, Args>>>::unwrap(std::get<I>(h))...);
        return 0;
    } else {
        return push(L, f(Stack<Decay<std::tuple_element_t<I, Args>>>::unwrap(std::get<I>(h))...));
    }
}

// The object a member is called on: slot 1, of class C or derived. Engine objects that were
// destroyed, and nil, give kNilSelf.
template <class C>
inline C* self(lua_State* L, int& status) {
    bool dead = false;
    C* p = toPointer<C>(L, 1, &dead);
    if (!p) status = (dead || lua_isnil(L, 1)) ? kNilSelf : kBadArguments;
    return p;
}

// The class a free function registered as a method of class Owner takes as its object: its
// first parameter when that is a pointer to Owner or one of Owner's bases, else void.
template <class Owner, class Args>
constexpr auto selfParameter() {
    if constexpr (std::is_void_v<Owner> || std::tuple_size_v<Args> == 0) {
        return std::type_identity<void>{};
    } else {
        using A0 = Decay<std::tuple_element_t<0, Args>>;
        if constexpr (std::is_pointer_v<A0>) {
            using C = std::remove_cv_t<std::remove_pointer_t<A0>>;
            if constexpr (std::is_class_v<C> && std::is_base_of_v<C, Owner>)
                return std::type_identity<C>{};
            else
                return std::type_identity<void>{};
        } else {
            return std::type_identity<void>{};
        }
    }
}

template <auto F, class Owner>
constexpr bool kTakesObject =
    std::is_void_v<typename SigOf<F>::Class> &&
    !std::is_void_v<typename decltype(selfParameter<Owner, typename SigOf<F>::Args>())::type>;

// Calls F with the script arguments. Returns the result count or a BindStatus. A free
// function registered as a method of Owner (its first parameter an Owner*) gets the same
// check of its object as a member: nil, a destroyed object or another class is refused.
template <auto F, class Owner = void>
int invoke(lua_State* L) noexcept {
    using S = SigOf<F>;
    using Args = typename S::Args;
    using Seq = std::make_index_sequence<std::tuple_size_v<Args>>;
    try {
        if constexpr (std::is_void_v<typename S::Class>) {
            using C = typename decltype(selfParameter<Owner, Args>())::type;
            if constexpr (!std::is_void_v<C>) {
                int status = 0;
                if (!self<C>(L, status)) return status;
            }
            return readAndCall<typename S::Ret, Args>(
                L, 1,
                [](auto&&... a) -> decltype(auto) {
                    return callFree<F>(std::forward<decltype(a)>(a)...);
                },
                Seq{});
        } else {
            using C = typename S::Class;
            int status = 0;
            C* obj = self<C>(L, status);
            if (!obj) return status;
            return readAndCall<typename S::Ret, Args>(
                L, 2,
                [obj](auto&&... a) -> decltype(auto) {
                    return callMember<F>(obj, std::forward<decltype(a)>(a)...);
                },
                Seq{});
        }
    } catch (const std::exception& e) {
        setPendingError(e.what());
        return kException;
    } catch (...) {
        setPendingError("unknown C++ exception");
        return kException;
    }
}

template <auto F>
constexpr int arityOf() {
    using S = SigOf<F>;
    return scriptArity<typename S::Args>() + (std::is_void_v<typename S::Class> ? 0 : 1);
}

// One overload of a multi-overload entry: the argument count must match exactly.
template <auto F, class Owner = void>
int tryOverload(lua_State* L) noexcept {
    if (lua_gettop(L) != arityOf<F>()) return kBadArguments;
    return invoke<F, Owner>(L);
}

template <class T, class... A>
int constructInPlace(lua_State* L) noexcept {
    using Args = std::tuple<A...>;
    if (lua_gettop(L) != scriptArity<Args>()) return kBadArguments;
    try {
        int n = readAndCall<void, Args>(
            L, 1, [L](auto&&... a) { pushNew<T>(L, std::forward<decltype(a)>(a)...); },
            std::make_index_sequence<sizeof...(A)>{});
        return n < 0 ? n : 1;
    } catch (const std::exception& e) {
        setPendingError(e.what());
        return kException;
    }
}

}  // namespace detail

// `F` called with its last parameters set to `D...`: `defaults<&Transform::setParent, true>`
// binds SetParent(parent) beside SetParent(parent, worldPositionStays).
template <auto F, auto... D>
inline constexpr detail::Defaulted<F, D...> defaults{};

// Turns a BindStatus into the Lua error. No C++ object is alive in this frame.
[[noreturn]] void raiseStatus(lua_State* L, int status);

// A bound single-overload function: the status check is the only cost over a hand-written one.
template <auto F, class Owner = void>
int bound(lua_State* L) {
#ifndef NDEBUG
    const int top = lua_gettop(L);
#endif
    recordBindingCall(L);
    int n = detail::invoke<F, Owner>(L);
    if (n < 0) raiseStatus(L, n);
    // The arguments stay as they were; only the results are added.
    assert(lua_gettop(L) == top + n && "binding left the Lua stack unbalanced");
    return n;
}

// A multi-overload entry: tries the overloads of upvalue 1's BindInfo in order.
int dispatchOverloads(lua_State* L);

// Field and property access, (object, key[, value]) as __index / __newindex pass them.
namespace detail {
template <class M>
struct FieldOf;
template <class C, class V>
struct FieldOf<V C::*> {
    using Class = C;
    using Value = V;
};

[[noreturn]] void raiseNilIndex(lua_State* L);

template <auto Field>
int getField(lua_State* L) {
    using FO = FieldOf<decltype(Field)>;
    auto* obj = toPointer<typename FO::Class>(L, 1);
    if (!obj) raiseNilIndex(L);
    return push(L, obj->*Field);
}

template <auto Field>
int setFieldImpl(lua_State* L) noexcept {
    using FO = FieldOf<decltype(Field)>;
    auto* obj = toPointer<typename FO::Class>(L, 1);
    if (!obj) return kNilSelf;
    using V = typename FO::Value;
    typename Stack<V>::Holder h{};
    if (!Stack<V>::get(L, 3, h)) return kBadArguments;
    try {
        obj->*Field = Stack<V>::unwrap(h);
    } catch (const std::exception& e) {
        setPendingError(e.what());
        return kException;
    }
    return 0;
}

// Getter: a const member function taking nothing, or a free function taking (C&) / (C*).
template <auto G>
int getPropertyImpl(lua_State* L) noexcept {
    using S = SigOf<G>;
    try {
        if constexpr (!std::is_void_v<typename S::Class>) {
            auto* obj = toPointer<typename S::Class>(L, 1);
            if (!obj) return kNilSelf;
            return push(L, callMember<G>(obj));
        } else if constexpr (std::tuple_size_v<typename S::Args> == 0) {
            return push(L, callFree<G>());  // a static variable
        } else if constexpr (std::is_same_v<std::tuple_element_t<0, typename S::Args>,
                                            lua_State*>) {
            return push(L, callFree<G>(L));  // a static variable that needs its State
        } else {
            using A0 = std::tuple_element_t<0, typename S::Args>;
            using C = std::remove_pointer_t<Decay<A0>>;
            auto* obj = toPointer<C>(L, 1);
            if (!obj) return kNilSelf;
            if constexpr (std::is_pointer_v<Decay<A0>>)
                return push(L, callFree<G>(obj));
            else
                return push(L, callFree<G>(*obj));
        }
    } catch (const std::exception& e) {
        setPendingError(e.what());
        return kException;
    }
}

// Setter: a member function taking the value, or a free function taking (C&, V) / (V).
template <auto S_>
int setPropertyImpl(lua_State* L) noexcept {
    using S = SigOf<S_>;
    using Args = typename S::Args;
    try {
        if constexpr (!std::is_void_v<typename S::Class>) {
            auto* obj = toPointer<typename S::Class>(L, 1);
            if (!obj) return kNilSelf;
            using V = Decay<std::tuple_element_t<0, Args>>;
            typename Stack<V>::Holder h{};
            if (!Stack<V>::get(L, 3, h)) return kBadArguments;
            callMember<S_>(obj, Stack<V>::unwrap(h));
        } else if constexpr (std::tuple_size_v<Args> == 1) {
            using V = Decay<std::tuple_element_t<0, Args>>;
            typename Stack<V>::Holder h{};
            if (!Stack<V>::get(L, 3, h)) return kBadArguments;
            callFree<S_>(Stack<V>::unwrap(h));
        } else if constexpr (std::is_same_v<std::tuple_element_t<0, Args>, lua_State*>) {
            using V = Decay<std::tuple_element_t<1, Args>>;
            typename Stack<V>::Holder h{};
            if (!Stack<V>::get(L, 3, h)) return kBadArguments;
            callFree<S_>(L, Stack<V>::unwrap(h));
        } else {
            using A0 = std::tuple_element_t<0, Args>;
            using C = std::remove_pointer_t<Decay<A0>>;
            auto* obj = toPointer<C>(L, 1);
            if (!obj) return kNilSelf;
            using V = Decay<std::tuple_element_t<1, Args>>;
            typename Stack<V>::Holder h{};
            if (!Stack<V>::get(L, 3, h)) return kBadArguments;
            if constexpr (std::is_pointer_v<Decay<A0>>)
                callFree<S_>(obj, Stack<V>::unwrap(h));
            else
                callFree<S_>(*obj, Stack<V>::unwrap(h));
        }
        return 0;
    } catch (const std::exception& e) {
        setPendingError(e.what());
        return kException;
    }
}

[[noreturn]] void raiseVariable(lua_State* L, int status);

template <int (*Impl)(lua_State*) noexcept>
int variableEntry(lua_State* L) {
#ifndef NDEBUG
    const int top = lua_gettop(L);
#endif
    recordBindingCall(L);
    int n = Impl(L);
    if (n < 0) raiseVariable(L, n);
    assert(lua_gettop(L) == top + n && "binding left the Lua stack unbalanced");
    return n;
}
}  // namespace detail

template <auto Field>
constexpr lua_CFunction fieldGetter() {
    return &detail::getField<Field>;
}
template <auto Field>
constexpr lua_CFunction fieldSetter() {
    return &detail::variableEntry<&detail::setFieldImpl<Field>>;
}
template <auto G>
constexpr lua_CFunction propertyGetter() {
    return &detail::variableEntry<&detail::getPropertyImpl<G>>;
}
template <auto S>
constexpr lua_CFunction propertySetter() {
    return &detail::variableEntry<&detail::setPropertyImpl<S>>;
}

namespace detail {
template <auto P>
constexpr bool kIsDataPointer =
    std::is_pointer_v<decltype(P)> && !std::is_function_v<std::remove_pointer_t<decltype(P)>>;

// A static data member read and written in place: (table, key[, value]) as __index passes them.
template <auto P>
int getStaticImpl(lua_State* L) noexcept {
    try {
        return push(L, *P);
    } catch (const std::exception& e) {
        setPendingError(e.what());
        return kException;
    }
}
template <auto P>
int setStaticImpl(lua_State* L) noexcept {
    using V = Decay<decltype(*P)>;
    typename Stack<V>::Holder h{};
    if (!Stack<V>::get(L, 3, h)) return kBadArguments;
    try {
        *P = Stack<V>::unwrap(h);
    } catch (const std::exception& e) {
        setPendingError(e.what());
        return kException;
    }
    return 0;
}
}  // namespace detail

// Class-level variables: a getter / setter function, or a pointer to a static data member.
template <auto G>
constexpr lua_CFunction staticGetter() {
    if constexpr (detail::kIsDataPointer<G>)
        return &detail::variableEntry<&detail::getStaticImpl<G>>;
    else
        return propertyGetter<G>();
}
template <auto S>
constexpr lua_CFunction staticSetter() {
    if constexpr (detail::kIsDataPointer<S>)
        return &detail::variableEntry<&detail::setStaticImpl<S>>;
    else
        return propertySetter<S>();
}

}  // namespace script
