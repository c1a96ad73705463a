// Registry references with deferred release, and protected calls with stack traces.
#include "platform/script/Reference.h"

#include <cstdio>

#include "platform/script/Value.h"

namespace script {

// Anchors Lua values in the registry so C++ can hold them, and reads, writes and calls through
// those anchors. A handle's copies share one cell holding the registry reference. While the State
// is open, dropping the last copy queues that reference, whereas release() on a sole copy frees it
// at once. Table access and calls run script code under lua_pcall and turn its errors into
// LuaError once the stack is cut back. On an empty handle, look-ups give empty results, set() does
// nothing and call() throws.
Reference::Reference(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return;
    StateCore* core = StateCore::of(L);
    lua_State* main = core->L;
    lua_pushvalue(L, idx);
    // L may be a coroutine. The cell keeps the main thread, so the value moves to that stack,
    // where luaL_ref pops it.
    if (L != main) lua_xmove(L, main, 1);
    cell_ = std::make_shared<Cell>();
    cell_->shared = core->releases;
    cell_->L = main;
    cell_->traceback = core->releases->tracebackRef;
    cell_->ref = luaL_ref(main, LUA_REGISTRYINDEX);
    ++cell_->shared->live;
}

// Touches no Lua state: an open State only gets the reference queued, and `live` is not lowered
// for it here.
Reference::Cell::~Cell() {
    if (ref == kNoRef) return;
    if (shared->open)
        shared->pending.push_back(ref);
    else
        --shared->live;  // the State is gone and took the value with it
}

void Reference::push(lua_State* L) const {
    if (valid())
        lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
    else
        lua_pushnil(L);
}

void Reference::release() {
    // With other copies left, only this handle lets go; the reference stays valid for them.
    if (cell_ && cell_.use_count() == 1 && cell_->ref != kNoRef && cell_->shared->open) {
        luaL_unref(cell_->shared->L, LUA_REGISTRYINDEX, cell_->ref);
        // The reset below runs ~Cell, which would queue the freed reference a second time without
        // this mark.
        cell_->ref = kNoRef;
        --cell_->shared->live;
    }
    cell_.reset();
}

// Null for an empty handle, so two empty handles compare equal.
const void* Reference::identity() const {
    if (!valid()) return nullptr;
    lua_State* L = cell_->shared->L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
    const void* p = lua_topointer(L, -1);
    lua_pop(L, 1);
    return p;
}

// On success the handler stays in its slot and the results start at handlerIndex + 1; the caller
// removes both.
int protectedCall(lua_State* L, int nargs, int nresults, int handlerIndex) {
    if (lua_pcall(L, nargs, nresults, handlerIndex) == 0) return handlerIndex;
    std::string message;
    if (const char* s = lua_tostring(L, -1))
        message = s;
    else
        message = "(error object is not a string)";
    // Drops the handler and the error object, which is why the text was copied first.
    lua_settop(L, handlerIndex - 1);
    throw LuaError(message);
}

namespace {
int getTableStep(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}
int setTableStep(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}
// Runs `step` over the `n` values on top (moved into the call); on an error resets to `base`
// and throws.
void protectedStep(lua_State* L, lua_CFunction step, int n, int results, int base) {
    lua_pushcfunction(L, step);
    // Moves the step below its operands: with n = 2, `t t k step` becomes `t step t k`.
    lua_insert(L, -n - 1);
    if (lua_pcall(L, n, results, 0) == 0) return;
    std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error in a metamethod";
    lua_settop(L, base);
    throw LuaError(message);
}
}  // namespace

namespace {
// A table without a metatable runs no metamethod: no protected call is needed.
bool plainTable(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TTABLE) return false;
    // Nothing is pushed when there is no metatable, so only the other path pops.
    if (!lua_getmetatable(L, idx)) return true;
    lua_pop(L, 1);
    return false;
}
}  // namespace

void getTableOrThrow(lua_State* L, int base) {
    if (plainTable(L, -2)) {
        lua_rawget(L, -2);
        return;
    }
    // The protected call consumes its operands, so a second table keeps the caller's in place: `t
    // k` ends as `t v`, as on the raw path.
    lua_pushvalue(L, -2);
    lua_insert(L, -2);  // t t k
    protectedStep(L, &getTableStep, 2, 1, base);
}

void setTableOrThrow(lua_State* L, int base) {
    if (plainTable(L, -3)) {
        lua_rawset(L, -3);
        return;
    }
    lua_pushvalue(L, -3);
    lua_insert(L, -3);  // t t k v
    protectedStep(L, &setTableStep, 3, 0, base);
}

void throwCallError(lua_State* L) {
    std::string message =
        lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
    lua_pop(L, 2);
    throw LuaError(message);
}

void throwResultKind(const char* expected) {
    throw LuaError(std::string("script callback result: ") + expected + " expected");
}

void throwReleasedCall() {
    throw LuaError("call through a released script function");
}

void reportError(lua_State* L, std::string_view text) {
    if (StateCore* core = L ? StateCore::of(L) : nullptr; core && core->log) {
        core->error(text);
        return;
    }
    // A string_view need not end in a zero byte, so the length is passed along.
    std::fprintf(stderr, "[E] %.*s\n", static_cast<int>(text.size()), text.data());
}

std::vector<Value> FunctionRef::call(const std::vector<Value>& args) const {
    lua_State* L = state();
    if (!L) throw LuaError("call through a released script function");
    StackGuard guard(L);
    const int base = lua_gettop(L);
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 4)) throw LuaError("Lua stack overflow");
    lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->shared->tracebackRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
    for (const Value& v : args) v.push(L);
    // The handler sits at base + 1 and the function at base + 2, where the first result lands.
    protectedCall(L, static_cast<int>(args.size()), LUA_MULTRET, base + 1);
    std::vector<Value> results;
    const int top = lua_gettop(L);
    // With base 3 and two results, top is 6: room for two, read from slots 5 and 6.
    results.reserve(top - base - 1);
    for (int i = base + 2; i <= top; ++i) results.push_back(Value::from(L, i));
    lua_settop(L, base);
    return results;
}

std::vector<Value> FunctionRef::call() const {
    return call(std::vector<Value>{});
}

Value TableRef::get(const Value& key) const {
    lua_State* L = state();
    if (!L) return Value();
    StackGuard guard(L);
    const int base = lua_gettop(L);
    push(L);
    key.push(L);
    getTableOrThrow(L, base);
    Value v = Value::from(L, -1);
    lua_pop(L, 2);
    return v;
}

FunctionRef TableRef::getFunction(std::string_view name) const {
    lua_State* L = state();
    if (!L) return FunctionRef();
    StackGuard guard(L);
    const int base = lua_gettop(L);
    push(L);
    lua_pushlstring(L, name.data(), name.size());
    getTableOrThrow(L, base);
    FunctionRef f;
    // The handle takes its own reference before the pop; a value that is not a function leaves it
    // empty.
    if (lua_isfunction(L, -1)) f = FunctionRef(L, -1);
    lua_pop(L, 2);
    return f;
}

TableRef TableRef::metatable() const {
    lua_State* L = state();
    if (!L) return TableRef();
    StackGuard guard(L);
    push(L);
    TableRef t;
    if (lua_getmetatable(L, -1)) {
        t = TableRef(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return t;
}

std::string TableRef::text() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "table:0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(identity())));
    return buf;
}

void TableRef::set(std::string_view key, const Value& value) const {
    lua_State* L = state();
    if (!L) return;
    StackGuard guard(L);
    const int base = lua_gettop(L);
    push(L);
    lua_pushlstring(L, key.data(), key.size());
    value.push(L);
    setTableOrThrow(L, base);
    // Only the table is left, since the key and value are already consumed.
    lua_pop(L, 1);
}

}  // namespace script
