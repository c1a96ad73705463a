// The delegate bridge: typed callbacks made from script functions, and callback lists.
//
//     script::Delegate<void(engine::SceneObject*, int)> onUpdate;   // a callback list
//     reg.callbackType<void(engine::SceneObject*, int)>("UIWrapList.OnUpdateWrapItem");
//     -- script: list.onUpdate = UIWrapList.OnUpdateWrapItem(f, self)   (self optional)
//     --         list.onUpdate = list.onUpdate + g;  list.onUpdate = list.onUpdate - f
//     onUpdate(item, 7);   // calls every entry; a script error is thrown as LuaError
//
// A script function turned into callbacks of one type several times shares one script
// delegate (the State's weak cache), which is what lets removal by function find it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/script/Registry.h"
#include "platform/script/Value.h"

namespace script {

// A script function, optionally bound to a `self` table that its calls pass first.
class ScriptDelegate {
public:
    ScriptDelegate(FunctionRef func, TableRef self, bool withSelf);
    const FunctionRef& func() const { return func_; }
    const TableRef& self() const { return self_; }
    bool withSelf() const { return withSelf_; }
    const void* funcId() const { return funcId_; }
    const void* selfId() const { return selfId_; }
    // Same function and same self.
    bool sameAs(const ScriptDelegate& o) const {
        return funcId_ == o.funcId_ && selfId_ == o.selfId_;
    }

    template <class R, class... A>
    R call(A&&... args) const {
        if (withSelf_) return func_.invoke<R>(self_, std::forward<A>(args)...);
        return func_.invoke<R>(std::forward<A>(args)...);
    }

private:
    FunctionRef func_;
    TableRef self_;
    bool withSelf_;
    const void* funcId_;
    const void* selfId_;
};

template <class Sig>
class Delegate;

// A callback list: native functions and script delegates, called in order. Copies share entries;
// + and - make new lists, as callback lists are values.
template <class R, class... A>
class Delegate<R(A...)> {
public:
    using Fn = std::function<R(A...)>;
    struct Entry {
        std::shared_ptr<const Fn> fn;
        std::shared_ptr<ScriptDelegate> script;  // nullptr for native entries
        bool sameAs(const Entry& o) const {
            if (script || o.script) return script && o.script && script->sameAs(*o.script);
            return fn == o.fn;
        }
    };

    Delegate() = default;
    Delegate(Fn fn) {  // NOLINT: a function is a one-entry list
        if (fn) entries_.push_back({std::make_shared<const Fn>(std::move(fn)), nullptr});
    }
    explicit Delegate(Entry e) { entries_.push_back(std::move(e)); }

    explicit operator bool() const { return !entries_.empty(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }

    // Calls every entry; the result is the last one's (the zero value for an empty list).
    R operator()(A... args) const {
        if constexpr (std::is_void_v<R>) {
            for (const Entry& e : entries_) (*e.fn)(args...);
        } else {
            R r{};
            for (const Entry& e : entries_) r = (*e.fn)(args...);
            return r;
        }
    }

    Delegate operator+(const Delegate& o) const {
        Delegate d = *this;
        d.entries_.insert(d.entries_.end(), o.entries_.begin(), o.entries_.end());
        return d;
    }
    // Without the first entry equal to `dg`'s single entry (removal by callback).
    Delegate operator-(const Delegate& dg) const {
        if (dg.entries_.empty()) return *this;
        return without([&](const Entry& e) { return e.sameAs(dg.entries_.front()); });
    }
    // Without the first entry whose script delegate holds `funcId` (removal by function).
    Delegate withoutFunction(const void* funcId) const {
        return without([&](const Entry& e) { return e.script && e.script->funcId() == funcId; });
    }
    bool operator==(const Delegate& o) const {
        if (entries_.size() != o.entries_.size()) return false;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (!entries_[i].sameAs(o.entries_[i])) return false;
        return true;
    }

    // The shared no-op callback of this type: does nothing, returns the zero value.
    static const Delegate& noop() {
        static const Delegate d(Entry{std::make_shared<const Fn>([](A...) -> R {
                                          if constexpr (!std::is_void_v<R>) return R{};
                                      }),
                                      nullptr});
        return d;
    }

    // An entry bound to a script delegate (Call, or CallWithSelf when it has a self).
    static Entry scriptEntry(std::shared_ptr<ScriptDelegate> sd) {
        const ScriptDelegate* raw = sd.get();
        auto fn = std::make_shared<const Fn>(
            [raw](A... args) -> R { return raw->template call<R>(args...); });
        return Entry{std::move(fn), std::move(sd)};
    }

private:
    template <class P>
    Delegate without(P&& match) const {
        Delegate d = *this;
        for (auto it = d.entries_.begin(); it != d.entries_.end(); ++it) {
            if (match(*it)) {
                // The script delegate's handles go back to the State's release queue once no
                // other entry shares it (see ScriptDelegate).
                d.entries_.erase(it);
                return d;
            }
        }
        return d;
    }
    std::vector<Entry> entries_;
};

// Factory registry entry: makes a callback of one type from (func or nil, self or nil, flag)
// at the given stack indices and pushes it.
struct DelegateFactory {
    std::string name;
    int (*create)(lua_State* L, int funcIdx, int selfIdx, bool withSelf);
};

// The State's script-delegate cache: (callback class, function, self) -> script delegate, held
// weakly so a delegate no callback uses any more can go.
class DelegateCache {
public:
    std::shared_ptr<ScriptDelegate> find(int classId, const void* func, const void* self);
    void put(int classId, const std::shared_ptr<ScriptDelegate>& sd);
    void clear() { map_.clear(); }
    std::size_t size() const { return map_.size(); }
    std::map<std::string, DelegateFactory>& factories() { return factories_; }

private:
    struct Key {
        int cls;
        const void* func;
        const void* self;
        bool operator<(const Key& o) const {
            return std::tie(cls, func, self) < std::tie(o.cls, o.func, o.self);
        }
    };
    std::map<Key, std::weak_ptr<ScriptDelegate>> map_;
    std::map<std::string, DelegateFactory> factories_;
};

// Makes the script delegate for the function at funcIdx (and self at selfIdx when withSelf),
// reusing the cached one.
std::shared_ptr<ScriptDelegate> scriptDelegateFor(lua_State* L, int classId, int funcIdx,
                                                  int selfIdx, bool withSelf);

// The factory registry of this State, by callback type name.
std::map<std::string, DelegateFactory>& delegateFactories(lua_State* L);

// CreateDelegate / RemoveDelegate as globals, and the general-purpose callback types.
void registerDelegateSupport(Registry& r);

template <class R, class... A>
struct Stack<Delegate<R(A...)>>;

namespace detail {
template <class D>
void ensureDelegateClass(lua_State* L);
template <class R, class... A>
struct DelegateOps;
template <class D>
struct DelegateOpsFor;
template <class R, class... A>
struct DelegateOpsFor<Delegate<R(A...)>> {
    using type = DelegateOps<R, A...>;
};
template <class D>
using DelegateOpsOf = typename DelegateOpsFor<D>::type;
// Publishes a callback type's constructor at `path` and records its factory.
void addCallbackType(Registry& r, std::string_view path, int (*create)(lua_State*, int, int, bool),
                     const char* doc);
}  // namespace detail

// A callback list crosses as a userdata of its signature's class (nil when empty); a script
// function assigned to a callback-typed variable becomes a one-entry list through the cache.
template <class R, class... A>
struct Stack<Delegate<R(A...)>> : SimpleHolder<Delegate<R(A...)>> {
    using D = Delegate<R(A...)>;
    static void push(lua_State* L, const D& d) {
        if (d.empty()) return lua_pushnil(L);
        detail::ensureDelegateClass<D>(L);
        pushNew<D>(L, d);
    }
    static bool get(lua_State* L, int i, D& out) {
        switch (lua_type(L, i)) {
            case LUA_TNIL:
            case LUA_TNONE:
                out = D();
                return true;
            case LUA_TFUNCTION:
                detail::ensureDelegateClass<D>(L);
                out = D(D::scriptEntry(scriptDelegateFor(L, classInfoOf<D>().id, i, 0, false)));
                return true;
            default:
                if (D* p = toPointer<D>(L, i)) {
                    out = *p;
                    return true;
                }
                return false;
        }
    }
};

// Plain std::function parameters take script functions (and callback lists) the same way.
template <class R, class... A>
struct Stack<std::function<R(A...)>> : SimpleHolder<std::function<R(A...)>> {
    using D = Delegate<R(A...)>;
    static bool get(lua_State* L, int i, std::function<R(A...)>& out) {
        D d;
        if (!Stack<D>::get(L, i, d)) return false;
        if (d.empty())
            out = nullptr;
        else
            out = [d](A... a) -> R { return d(a...); };
        return true;
    }
    static void push(lua_State* L, const std::function<R(A...)>& f) { Stack<D>::push(L, D(f)); }
};

namespace detail {

template <class D>
D* delegateArg(lua_State* L, int i) {
    return toPointer<D>(L, i);
}

template <class R>
constexpr bool kTableResult = false;
template <class K, class V>
constexpr bool kTableResult<std::map<K, V>> = true;
template <class K, class V>
constexpr bool kTableResult<std::unordered_map<K, V>> = true;
template <class E>
constexpr bool kTableResult<std::vector<E>> = !std::is_same_v<E, std::uint8_t>;

template <class R, class... A>
struct DelegateOps {
    using D = Delegate<R(A...)>;
    // a + f, f + a, a + b.
    static int add(lua_State* L) {
        int status = 0;
        {
            D a, b;
            if (!Stack<D>::get(L, 1, a) || !Stack<D>::get(L, 2, b)) {
                status = kBadArguments;
            } else {
                Stack<D>::push(L, a + b);
            }
        }
        if (status) raiseStatus(L, status);
        return 1;
    }
    // a - f (by function), a - b (by callback).
    static int sub(lua_State* L) {
        int status = 0;
        {
            D a;
            if (!Stack<D>::get(L, 1, a)) {
                status = kBadArguments;
            } else if (lua_isfunction(L, 2)) {
                Stack<D>::push(L, a.withoutFunction(lua_topointer(L, 2)));
            } else {
                D b;
                if (!Stack<D>::get(L, 2, b))
                    status = kBadArguments;
                else
                    Stack<D>::push(L, a - b);
            }
        }
        if (status) raiseStatus(L, status);
        return 1;
    }
    static bool eq(const D& a, const D& b) { return a == b; }
    static std::size_t count(const D& d) { return d.size(); }
    // A result that crosses as a table is nil when the no-op callback makes it: its zero value
    // is the empty reference, not an empty table.
    static auto call(const D& d, A... args) {
        if constexpr (kTableResult<R>) {
            if (d == D::noop()) return std::optional<R>();
            return std::optional<R>(d(args...));
        } else {
            return d(args...);
        }
    }

    // Factory: (func or nil, self or nil, withSelf).
    static int create(lua_State* L, int funcIdx, int selfIdx, bool withSelf) {
        ensureDelegateClass<D>(L);
        if (lua_isnoneornil(L, funcIdx)) {
            pushNew<D>(L, D::noop());
            return 1;
        }
        auto sd = scriptDelegateFor(L, classInfoOf<D>().id, funcIdx, selfIdx, withSelf);
        pushNew<D>(L, D(D::scriptEntry(std::move(sd))));
        return 1;
    }
};

template <class D>
void ensureDelegateClass(lua_State* L) {
    StateCore* core = StateCore::of(L);
    if (core->runtime(&classInfoOf<D>())) return;
    Registry r(*core->owner);
    r.cls<D>("Delegate", "A callback list made by a callback type")
        .hidden()
        .template meta<&DelegateOpsOf<D>::eq>("__eq", "Same entries in the same order")
        .template meta<&DelegateOpsOf<D>::call>("__call", "Calls every entry; the last result")
        .template meta<&DelegateOpsOf<D>::count>("__len", "The number of entries")
        .rawMeta("__add", &DelegateOpsOf<D>::add, "a + f: a new list with f's entries appended")
        .rawMeta("__sub", &DelegateOpsOf<D>::sub, "a - f: a new list without f's first entry")
        .end();
}

}  // namespace detail

template <class Sig>
Registry& Registry::callbackType(std::string_view path, const char* doc) {
    detail::addCallbackType(*this, path, &detail::DelegateOpsOf<Delegate<Sig>>::create, doc);
    return *this;
}

// CreateDelegate from C++: a callback of type Sig from a script function (and self).
template <class Sig>
Delegate<Sig> createDelegate(lua_State* L, const FunctionRef& func, const TableRef& self = {}) {
    using D = Delegate<Sig>;
    if (!func) return D::noop();
    detail::ensureDelegateClass<D>(L);
    StackGuard guard(L);
    func.push(L);
    self.push(L);
    auto sd = scriptDelegateFor(L, classInfoOf<D>().id, lua_gettop(L) - 1, lua_gettop(L),
                                static_cast<bool>(self));
    lua_pop(L, 2);
    return D(D::scriptEntry(std::move(sd)));
}

}  // namespace script
