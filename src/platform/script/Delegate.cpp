// Script delegates, their cache, the factory registry and the script-facing bridge functions.
#include "platform/script/Delegate.h"

#include <cstdlib>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/script/State.h"

namespace script {

// Turns script functions into shared script delegates and gives scripts the means to make
// callbacks and remove entries. addCallbackType records a factory under the type's name and
// publishes a constructor closure that points at it. Both construct and createDelegateFn check
// their arguments, then run that factory's create, which reaches scriptDelegateFor when a function
// is given. The cache and the factories both live in the StateCore's DelegateCache, and cached
// delegates are held weakly, so callbacks must keep them alive.
ScriptDelegate::ScriptDelegate(FunctionRef func, TableRef self, bool withSelf)
    : func_(std::move(func)),
      self_(std::move(self)),
      withSelf_(withSelf),
      funcId_(func_.identity()),
      selfId_(self_.identity()) {}

std::shared_ptr<ScriptDelegate> DelegateCache::find(int classId, const void* func,
                                                    const void* self) {
    auto it = map_.find(Key{classId, func, self});
    if (it == map_.end()) return nullptr;
    // lock() returns an owning pointer, so the delegate cannot go away between this test and its
    // use by the caller.
    if (auto sd = it->second.lock()) return sd;
    map_.erase(it);  // nothing uses it any more
    return nullptr;
}

void DelegateCache::put(int classId, const std::shared_ptr<ScriptDelegate>& sd) {
    // Assigning replaces an expired entry under the same key. The map keeps only a weak pointer,
    // so the caller must hold sd.
    map_[Key{classId, sd->funcId(), sd->selfId()}] = sd;
}

std::shared_ptr<ScriptDelegate> scriptDelegateFor(lua_State* L, int classId, int funcIdx,
                                                  int selfIdx, bool withSelf) {
    DelegateCache& cache = *StateCore::of(L)->delegates;
    const void* func = lua_topointer(L, funcIdx);
    // A null self keeps a plain f apart from f bound to a table, so each gets its own cache entry.
    const void* self = withSelf ? lua_topointer(L, selfIdx) : nullptr;
    if (auto sd = cache.find(classId, func, self)) return sd;
    TableRef selfRef;
    if (withSelf && lua_istable(L, selfIdx)) selfRef = TableRef(L, selfIdx);
    auto sd =
        std::make_shared<ScriptDelegate>(FunctionRef(L, funcIdx), std::move(selfRef), withSelf);
    cache.put(classId, sd);
    return sd;
}

std::map<std::string, DelegateFactory>& delegateFactories(lua_State* L) {
    return StateCore::of(L)->delegates->factories();
}

namespace {

[[noreturn]] void raiseInvalid(lua_State* L, const std::string& method) {
    {
        std::string text = "invalid arguments to method: " + method;
        // Lua copies the text here, so the string can be destroyed before the error is raised.
        lua_pushlstring(L, text.data(), text.size());
    }  // no C++ object may be alive across the error's longjmp
    lua_error(L);
    // lua_error never returns but is declared as returning int; abort() satisfies [[noreturn]].
    std::abort();
}

// A callback's function is a script function (or nil for the no-op) and its self, when given,
// a script table: anything else would later be called back with nil in its place.
bool validCallbackArgs(lua_State* L, int funcIdx, int selfIdx) {
    if (!lua_isnoneornil(L, funcIdx) && !lua_isfunction(L, funcIdx)) return false;
    return lua_isnoneornil(L, selfIdx) || lua_istable(L, selfIdx);
}

// A callback type's constructor: (func[, self]). Upvalue: its DelegateFactory.
int construct(lua_State* L) {
    auto* f = static_cast<const DelegateFactory*>(lua_touserdata(L, lua_upvalueindex(1)));
    // The count is needed because lua_isnil is false for an absent argument: with (f) the top is 1
    // and withSelf is false, and (f, nil) gives false as well.
    bool withSelf = lua_gettop(L) >= 2 && !lua_isnil(L, 2);
    if (!validCallbackArgs(L, 1, 2)) raiseInvalid(L, f->name);
    return f->create(L, 1, 2, withSelf);
}

const DelegateFactory* factoryOf(lua_State* L, int idx) {
    // Tests the exact type because lua_isstring also accepts numbers, which lua_tostring would
    // convert in place on the stack.
    if (lua_type(L, idx) == LUA_TSTRING) {
        auto& all = delegateFactories(L);
        auto it = all.find(lua_tostring(L, idx));
        return it == all.end() ? nullptr : &it->second;
    }
    // Matching the C function first guarantees that upvalue 1 is a factory pointer. It is a light
    // userdata, so the pointer outlives the pop.
    if (lua_tocfunction(L, idx) == &construct && lua_getupvalue(L, idx, 1)) {
        auto* f = static_cast<const DelegateFactory*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return f;
    }
    return nullptr;
}

// CreateDelegate(type, func[, self])
int createDelegateFn(lua_State* L) {
    const DelegateFactory* f = factoryOf(L, 1);
    if (!f) {
        // Numbers pass lua_isstring, so 5 is reported as "Delegate 5 not register", while a table
        // is reported by its type name.
        const char* name = lua_isstring(L, 1) ? lua_tostring(L, 1) : luaL_typename(L, 1);
        lua_pushfstring(L, "Delegate %s not register", name);
        lua_error(L);
    }
    bool withSelf = lua_gettop(L) >= 3 && !lua_isnil(L, 3);
    if (!validCallbackArgs(L, 2, 3)) raiseInvalid(L, "CreateDelegate");
    return f->create(L, 2, 3, withSelf);
}

// RemoveDelegate(list, func or callback): the list without the first matching entry.
int removeDelegateFn(lua_State* L) {
    // Fixes the frame at two slots: a missing second argument becomes nil and extra ones are
    // dropped.
    lua_settop(L, 2);
    if (!toBox(L, 1) || !lua_getmetatable(L, 1)) {
        lua_pushvalue(L, 1);
        return 1;
    }
    // For callback lists __sub is DelegateOps::sub, which removes by function or by callback
    // depending on the second operand.
    lua_getfield(L, -1, "__sub");
    if (!lua_isfunction(L, -1)) {
        lua_pushvalue(L, 1);
        return 1;
    }
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

}  // namespace

namespace detail {
void addCallbackType(Registry& r, std::string_view path, int (*create)(lua_State*, int, int, bool),
                     const char* doc) {
    lua_State* L = r.state().L();
    StackGuard guard(L);
    r.state().core().catalog.putCallbackType({std::string(path), docText(doc)});
    auto& all = delegateFactories(L);
    std::string name(path);
    // The closure below keeps this entry's address. std::map nodes do not move when others are
    // added, but erasing the entry would leave the constructor with a dangling pointer.
    DelegateFactory& f = all[name];
    f.name = name;
    f.create = create;
    // "Tavrin.Action" has its last dot at 6, giving the table path "Tavrin" and the key "Action";
    // a name without a dot is the key itself, with an empty path.
    std::size_t dot = name.rfind('.');
    pushPathTable(
        L, dot == std::string::npos ? std::string_view() : std::string_view(name).substr(0, dot));
    std::string last = dot == std::string::npos ? name : name.substr(dot + 1);
    lua_pushlstring(L, last.data(), last.size());
    lua_pushlightuserdata(L, &f);
    lua_pushcclosure(L, &construct, 1);
    // The stack holds table, key, closure; rawset pops the last two and the pop below removes the
    // table.
    lua_rawset(L, -3);
    lua_pop(L, 1);
}
}  // namespace detail

// Each callbackType passes the create function instantiated for its signature. The userdata class
// behind a signature is registered later, when ensureDelegateClass first needs it.
void registerDelegateSupport(Registry& r) {
    r.rawFunction(
         "CreateDelegate", &createDelegateFn,
         "CreateDelegate(type, func[, self]): a callback of a callback type from a function")
        .rawFunction("RemoveDelegate", &removeDelegateFn,
                     "RemoveDelegate(callback, func[, self]): the callback without that function")
        // General-purpose callback types.
        .callbackType<void()>("Tavrin.Action", "A callback taking nothing")
        .callbackType<void(int)>("Tavrin.ActionInt", "A callback taking a number")
        .callbackType<bool(int)>("Tavrin.PredicateInt", "A test of a number, returning a boolean")
        .callbackType<int(int, int)>("Tavrin.FuncIntInt",
                                     "A function of two numbers returning a number")
        .callbackType<std::map<std::string, std::string>()>(
            "Tavrin.FuncTextMap", "A function returning a table of text keys to text values")
        .callbackType<void(engine::Vector3)>("Tavrin.ActionVector3", "A callback taking a Vector3")
        .callbackType<void(engine::Vector2)>("Tavrin.ActionVector2", "A callback taking a Vector2")
        .callbackType<int(engine::SceneObject*, engine::SceneObject*)>(
            "Tavrin.CompareObjects", "Orders two scene objects: negative, zero or positive");
}

}  // namespace script
