// How C++ values cross the boundary: one Stack<T> per type, with push and a checked get.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/script/LuaApi.h"
#include "platform/script/Objects.h"

namespace script {

// A byte array handed to scripts as a Lua string of raw bytes (NUL bytes included).
using Bytes = std::vector<std::uint8_t>;

// Stack<T>: static void push(lua_State*, const T&) and static bool get(lua_State*, int, Holder&)
// where Holder is Stack<T>::Holder (what the argument is stored as during a call) and
// Stack<T>::unwrap(Holder&) yields the argument. get() reports a mismatch by returning false;
// it never raises.
template <class T, class Enable = void>
struct Stack;

// A Lua number as T, the way every bound argument is converted: truncated toward zero;
// out-of-range and NaN values give 0 rather than undefined behaviour.
template <class T>
T numberTo(lua_Number n) {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(n);
    } else {
        if (!(n > -9.2e18 && n < 9.2e18)) return T(0);
        return static_cast<T>(static_cast<std::int64_t>(n));
    }
}

namespace detail {
template <class T>
inline constexpr bool kIsInt64 = std::is_integral_v<T>&& std::is_signed_v<T> && sizeof(T) == 8;
using script::numberTo;
}  // namespace detail

template <class T>
struct SimpleHolder {
    using Holder = T;
    static T& unwrap(Holder& h) { return h; }
};

template <>
struct Stack<bool> : SimpleHolder<bool> {
    static void push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static bool get(lua_State* L, int i, bool& out) {
        if (lua_type(L, i) != LUA_TBOOLEAN) return false;
        out = lua_toboolean(L, i) != 0;
        return true;
    }
};

// Numbers (64-bit signed integers excepted: they cross as int64 userdata, see Int64.h).
template <class T>
struct Stack<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool> &&
                                 !detail::kIsInt64<T>>> : SimpleHolder<T> {
    static void push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    // One API call on success, as luaL_checknumber: numeric strings are accepted.
    static bool get(lua_State* L, int i, T& out) {
        lua_Number n = lua_tonumber(L, i);
        if (n == 0 && !lua_isnumber(L, i)) return false;
        out = detail::numberTo<T>(n);
        return true;
    }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> : SimpleHolder<T> {
    static void push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static bool get(lua_State* L, int i, T& out) {
        std::underlying_type_t<T> u{};
        if (!Stack<decltype(u)>::get(L, i, u)) return false;
        out = static_cast<T>(u);
        return true;
    }
};

// Reads an int64 userdata or a number (truncated); false for anything else. See Int64.h.
bool toInt64(lua_State* L, int idx, std::int64_t& out);
void pushInt64(lua_State* L, std::int64_t v);

template <class T>
struct Stack<T, std::enable_if_t<detail::kIsInt64<T>>> : SimpleHolder<T> {
    static void push(lua_State* L, T v) { pushInt64(L, static_cast<std::int64_t>(v)); }
    static bool get(lua_State* L, int i, T& out) {
        std::int64_t v = 0;
        if (!toInt64(L, i, v)) return false;
        out = static_cast<T>(v);
        return true;
    }
};

template <>
struct Stack<std::string_view> : SimpleHolder<std::string_view> {
    static void push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    static bool get(lua_State* L, int i, std::string_view& out) {
        int t = lua_type(L, i);
        if (t != LUA_TSTRING && t != LUA_TNUMBER) return false;
        std::size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        out = std::string_view(s, n);
        return true;
    }
};

template <>
struct Stack<std::string> : SimpleHolder<std::string> {
    static void push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static bool get(lua_State* L, int i, std::string& out) {
        std::string_view v;
        if (!Stack<std::string_view>::get(L, i, v)) return false;
        out.assign(v);
        return true;
    }
};

template <>
struct Stack<const char*> : SimpleHolder<const char*> {
    static void push(lua_State* L, const char* v) { v ? lua_pushstring(L, v) : lua_pushnil(L); }
    static bool get(lua_State* L, int i, const char*& out) {
        if (lua_type(L, i) != LUA_TSTRING) return false;
        out = lua_tostring(L, i);
        return true;
    }
};

// String literals passed as arguments from C++.
template <std::size_t N>
struct Stack<char[N]> {
    static void push(lua_State* L, const char* v) { lua_pushstring(L, v); }
};

template <>
struct Stack<Bytes> : SimpleHolder<Bytes> {
    static void push(lua_State* L, const Bytes& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
    static bool get(lua_State* L, int i, Bytes& out) {
        if (lua_type(L, i) != LUA_TSTRING) return false;
        std::size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        out.assign(s, s + n);
        return true;
    }
};

template <>
struct Stack<std::nullptr_t> : SimpleHolder<std::nullptr_t> {
    static void push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
    static bool get(lua_State* L, int i, std::nullptr_t&) { return lua_isnil(L, i); }
};

// The calling thread itself; takes no script argument.
template <>
struct Stack<lua_State*> : SimpleHolder<lua_State*> {
    static constexpr bool kNoArgument = true;
    static bool get(lua_State* L, int, lua_State*& out) {
        out = L;
        return true;
    }
};

template <class T>
struct Stack<std::optional<T>> : SimpleHolder<std::optional<T>> {
    static void push(lua_State* L, const std::optional<T>& v) {
        v ? Stack<T>::push(L, *v) : lua_pushnil(L);
    }
    static bool get(lua_State* L, int i, std::optional<T>& out) {
        if (lua_isnoneornil(L, i)) {
            out.reset();
            return true;
        }
        typename Stack<T>::Holder h{};
        if (!Stack<T>::get(L, i, h)) return false;
        out = Stack<T>::unwrap(h);
        return true;
    }
};

// Lists cross as 1-based array tables.
template <class E>
struct Stack<std::vector<E>, std::enable_if_t<!std::is_same_v<E, std::uint8_t>>>
    : SimpleHolder<std::vector<E>> {
    static void push(lua_State* L, const std::vector<E>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        for (std::size_t k = 0; k < v.size(); ++k) {
            Stack<E>::push(L, v[k]);
            lua_rawseti(L, -2, static_cast<int>(k + 1));
        }
    }
    static bool get(lua_State* L, int i, std::vector<E>& out) {
        if (lua_type(L, i) != LUA_TTABLE) return false;
        int n = static_cast<int>(lua_objlen(L, i));
        out.clear();
        out.reserve(n);
        for (int k = 1; k <= n; ++k) {
            lua_rawgeti(L, i, k);
            typename Stack<E>::Holder h{};
            bool ok = Stack<E>::get(L, lua_gettop(L), h);
            lua_pop(L, 1);
            if (!ok) return false;
            out.push_back(Stack<E>::unwrap(h));
        }
        return true;
    }
};

// Maps cross as tables.
template <class M>
struct MapStack : SimpleHolder<M> {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    static void push(lua_State* L, const M& m) {
        lua_createtable(L, 0, static_cast<int>(m.size()));
        for (const auto& [k, v] : m) {
            Stack<K>::push(L, k);
            Stack<V>::push(L, v);
            lua_rawset(L, -3);
        }
    }
    static bool get(lua_State* L, int i, M& out) {
        if (lua_type(L, i) != LUA_TTABLE) return false;
        if (i < 0) i = lua_gettop(L) + i + 1;
        out.clear();
        lua_pushnil(L);
        while (lua_next(L, i)) {
            typename Stack<K>::Holder kh{};
            typename Stack<V>::Holder vh{};
            // Convert the key from a copy: lua_tolstring on the key itself would upset lua_next.
            lua_pushvalue(L, -2);
            bool ok =
                Stack<K>::get(L, lua_gettop(L), kh) && Stack<V>::get(L, lua_gettop(L) - 1, vh);
            lua_pop(L, 2);
            if (!ok) {
                lua_pop(L, 1);
                return false;
            }
            out.emplace(Stack<K>::unwrap(kh), Stack<V>::unwrap(vh));
        }
        return true;
    }
};
template <class K, class V>
struct Stack<std::map<K, V>> : MapStack<std::map<K, V>> {};
template <class K, class V>
struct Stack<std::unordered_map<K, V>> : MapStack<std::unordered_map<K, V>> {};

// Multiple results.
template <class... E>
struct Stack<std::tuple<E...>> {
    static constexpr int kCount = sizeof...(E);
    static void push(lua_State* L, const std::tuple<E...>& t) {
        std::apply([L](const E&... e) { (Stack<E>::push(L, e), ...); }, t);
    }
};

// Registered classes. Pointers: nil is nullptr, a destroyed engine object is nullptr too.
template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> : SimpleHolder<T*> {
    static void push(lua_State* L, T* p) { pushPointer(L, p); }
    static bool get(lua_State* L, int i, T*& out) {
        bool dead = false;
        out = toPointer<T>(L, i, &dead);
        return out || dead || lua_isnil(L, i);
    }
};

template <class T>
struct ClassStack {
    using Holder = T*;
    static T& unwrap(Holder h) { return *h; }
    static bool get(lua_State* L, int i, T*& out) {
        out = toPointer<T>(L, i);
        return out != nullptr;
    }
};

// By value: value types (vectors, colours, ...) are copied into an owned box; other classes
// cross as borrowed references. Held by pointer during a call, so a get() copies nothing.
template <class T, class Enable>
struct Stack : ClassStack<T> {
    static_assert(std::is_class_v<T>, "no script conversion for this type");
    static void push(lua_State* L, const T& v) {
        if constexpr (std::is_copy_constructible_v<T> && !kIsEngineObject<T>) {
            if (classInfoOf<T>().valueType) {
                pushNew<T>(L, v);
                return;
            }
        }
        pushPointer(L, &v);
    }
};

template <class T>
struct Stack<std::unique_ptr<T>> {
    static void push(lua_State* L, std::unique_ptr<T> p) { pushUnique<T>(L, std::move(p)); }
};
template <class T>
struct Stack<std::shared_ptr<T>> {
    static void push(lua_State* L, std::shared_ptr<T> p) { pushShared<T>(L, std::move(p)); }
};
// A counted handle of a class's own that shares ownership as std::shared_ptr does: it names
// its `element_type`, declares `kSharesOwnership` and gives the object through get(). Pushed
// as an owning box (see pushHandle).
template <class H>
concept SharingHandle = H::kSharesOwnership && requires(const H& h) {
    typename H::element_type;
    { h.get() } -> std::same_as<typename H::element_type*>;
};

template <class H>
struct Stack<H, std::enable_if_t<SharingHandle<H>>> {
    static void push(lua_State* L, H h) { pushHandle(L, std::move(h)); }
};
template <class T>
struct Stack<engine::Ref<T>> : SimpleHolder<engine::Ref<T>> {
    static void push(lua_State* L, const engine::Ref<T>& r) { pushPointer<T>(L, r.get()); }
    static bool get(lua_State* L, int i, engine::Ref<T>& out) {
        T* p = nullptr;
        if (!Stack<T*>::get(L, i, p)) return false;
        out = engine::Ref<T>(p);
        return true;
    }
};

template <class T>
using Decay = std::remove_cv_t<std::remove_reference_t<T>>;

// Pushes any value whose Stack can push it; returns the number of values pushed. A registered
// class handed over by value (a function's result, a temporary) becomes an owned copy: a
// borrowed pointer to it would dangle as soon as the call returns.
template <class T>
int push(lua_State* L, T&& v) {
    using D = Decay<T>;
    if constexpr (!std::is_lvalue_reference_v<T> && std::is_base_of_v<ClassStack<D>, Stack<D>> &&
                  !kIsEngineObject<D> && std::is_move_constructible_v<D>) {
        pushNew<D>(L, std::move(v));
        return 1;
    }
    Stack<D>::push(L, std::forward<T>(v));
    if constexpr (requires { Stack<D>::kCount; })
        return Stack<D>::kCount;
    else
        return 1;
}

}  // namespace script
