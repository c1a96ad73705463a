// Handles that keep one Lua value alive from C++: script functions and script tables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/script/Error.h"
#include "platform/script/Stack.h"
#include "platform/script/StackGuard.h"

namespace script {

class Value;

// A registry reference shared by its copies. Dropping the last copy queues the reference for
// release at the State's next safe point (the looper drains the queue after each frame's
// event); release() lets go at once. A handle that outlives its State reads as empty. Handles
// belong to the main thread, like the State.
class Reference {
public:
    Reference() = default;
    // References the value at `idx` of L (nil and none give an empty handle).
    Reference(lua_State* L, int idx);

    bool valid() const { return cell_ && cell_->ref != kNoRef && cell_->shared->open; }
    explicit operator bool() const { return valid(); }
    // Pushes the value, or nil when the handle is empty.
    void push(lua_State* L) const;
    // The State's main thread, or nullptr once it is closed.
    lua_State* state() const { return valid() ? cell_->L : nullptr; }
    // Lets go of the value now; frees the reference when this was the last copy.
    void release();
    // Identity of the referenced Lua value (lua_topointer), for caches and text forms.
    const void* identity() const;
    bool operator==(const Reference& o) const { return identity() == o.identity(); }

protected:
    struct Cell {
        std::shared_ptr<ReleaseQueue> shared;
        int ref = kNoRef;
        int traceback = kNoRef;  // copies of the State's, read on every call
        lua_State* L = nullptr;
        ~Cell();
    };
    std::shared_ptr<Cell> cell_;
};

// Pushes the message handler, the function and `args`, runs a protected call; returns the
// stack index just below the results (the handler's slot) or throws LuaError.
int protectedCall(lua_State* L, int nargs, int nresults, int handlerIndex);

// t[k] with the table at -2 and the key on top: replaces the key with the value. A metamethod
// that raises resets the stack to `base` and throws LuaError, so no script error unwinds
// through the C++ frames of the caller.
void getTableOrThrow(lua_State* L, int base);
// t[k] = v with the table at -3, the key at -2 and the value on top: pops the key and the
// value, as lua_settable does; errors as getTableOrThrow.
void setTableOrThrow(lua_State* L, int base);

// A script function handle.
class FunctionRef : public Reference {
public:
    using Reference::Reference;

    // Calls with a list of values, returns every result. Throws LuaError with the script's
    // message and stack trace.
    std::vector<Value> call(const std::vector<Value>& args) const;
    std::vector<Value> call() const;

    // Typed call: arguments pushed by their Stack, the first result converted to R (void: none
    // kept). A result of the wrong kind throws LuaError.
    template <class R = void, class... A>
    R invoke(A&&... args) const;

    // Reports and swallows an error: for callbacks whose failure must not stop the caller.
    template <class... A>
    bool tryInvoke(A&&... args) const noexcept;
};

// A script table handle.
class TableRef : public Reference {
public:
    using Reference::Reference;

    // Field by key (text or number); nil fields give an empty Value.
    Value get(const Value& key) const;
    template <class T>
    T get(std::string_view key) const;
    // The function stored under `name`, or an empty handle.
    FunctionRef getFunction(std::string_view name) const;
    // The metatable, or an empty handle.
    TableRef metatable() const;
    // "table:0x" + address in hexadecimal, for identity tests.
    std::string text() const;
    void set(std::string_view key, const Value& value) const;
};

[[noreturn]] void throwResultKind(const char* expected);
// Out of line, as the other failures: a typed call's own code stays small enough to inline.
[[noreturn]] void throwReleasedCall();
// Pops the error message and the handler below it, then throws LuaError with the message.
[[noreturn]] void throwCallError(lua_State* L);
// Logs through the State's log of `L` (error level), or stderr without a state or a log.
void reportError(lua_State* L, std::string_view text);

// The Lua kind a C++ result type is read from, for error texts.
template <class T>
constexpr const char* kindName() {
    if constexpr (std::is_same_v<T, bool>)
        return "boolean";
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        return "number";
    else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>)
        return "string";
    else
        return "value of the callback's result type";
}

template <class R, class... A>
[[gnu::always_inline]] inline R FunctionRef::invoke(A&&... args) const {
    // The cell's fields are read once: the calls below could change any memory, as far as the
    // compiler knows. A cell always holds its reference (release() drops the last copy with
    // it), and the queue's thread is null once the State is closed: one test covers both.
    const Cell* cell = cell_.get();
    lua_State* L = cell ? cell->shared->L : nullptr;
    if (!L) [[unlikely]]
        throwReleasedCall();
    const int handler = cell->traceback, function = cell->ref;
    StackGuard guard(L);
    // Handler, function, arguments; the handler is addressed relative to the top so no
    // lua_gettop is needed, and removed with the result.
    constexpr int nargs = static_cast<int>(sizeof...(A));
    lua_rawgeti(L, LUA_REGISTRYINDEX, handler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, function);
    (script::push(L, std::forward<A>(args)), ...);
    constexpr int nres = std::is_void_v<R> ? 0 : 1;
    if (lua_pcall(L, nargs, nres, -(nargs + 2)) != 0) throwCallError(L);
    if constexpr (std::is_void_v<R>) {
        lua_pop(L, 1);
    } else {
        using D = Decay<R>;
        typename Stack<D>::Holder h{};
        if (!Stack<D>::get(L, -1, h)) {
            lua_pop(L, 2);
            throwResultKind(kindName<D>());
        }
        R r = Stack<D>::unwrap(h);
        lua_pop(L, 2);
        return r;
    }
}

template <class T>
T TableRef::get(std::string_view key) const {
    lua_State* L = state();
    if (!L) return T{};
    StackGuard guard(L);
    const int base = lua_gettop(L);
    push(L);
    lua_pushlstring(L, key.data(), key.size());
    getTableOrThrow(L, base);
    typename Stack<Decay<T>>::Holder h{};
    T r{};
    if (Stack<Decay<T>>::get(L, -1, h)) r = Stack<Decay<T>>::unwrap(h);
    lua_pop(L, 2);
    return r;
}

template <class... A>
bool FunctionRef::tryInvoke(A&&... args) const noexcept {
    try {
        invoke<void>(std::forward<A>(args)...);
        return true;
    } catch (const std::exception& e) {
        reportError(state(), e.what());
        return false;
    }
}

template <>
struct Stack<FunctionRef> : SimpleHolder<FunctionRef> {
    static void push(lua_State* L, const FunctionRef& f) { f.push(L); }
    static bool get(lua_State* L, int i, FunctionRef& out) {
        int t = lua_type(L, i);
        if (t == LUA_TFUNCTION) {
            out = FunctionRef(L, i);
            return true;
        }
        return t == LUA_TNIL || t == LUA_TNONE;
    }
};
template <>
struct Stack<TableRef> : SimpleHolder<TableRef> {
    static void push(lua_State* L, const TableRef& t) { t.push(L); }
    static bool get(lua_State* L, int i, TableRef& out) {
        int t = lua_type(L, i);
        if (t == LUA_TTABLE) {
            out = TableRef(L, i);
            return true;
        }
        return t == LUA_TNIL || t == LUA_TNONE;
    }
};

}  // namespace script
