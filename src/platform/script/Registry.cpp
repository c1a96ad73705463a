// Turns class drafts into Lua tables: class tables, instance metatables, member look-up.
#include "platform/script/Registry.h"

#include <cstring>
#include <string>

#include "platform/script/State.h"

namespace script {

namespace {

// --- Metamethods shared by every class.

// The one userdata kept for an engine object stays cached while the object lives, so only a
// script calling __gc itself reaches a cached one: the cache must then forget it.
void forgetCachedBox(lua_State* L, Box* b) {
    engine::Object* o = static_cast<engine::Ref<engine::Object>*>(b->storage())->get();
    if (!o) return;
    auto& cache = StateCore::of(L)->objectCache;
    auto it = cache.find(o->instanceId());
    if (it == cache.end()) return;
    lua_rawgeti(L, LUA_REGISTRYINDEX, it->second);
    const bool same = lua_touserdata(L, -1) == b;
    lua_pop(L, 1);
    if (!same) return;
    luaL_unref(L, LUA_REGISTRYINDEX, it->second);
    cache.erase(it);
}

int boxGc(lua_State* L) {
    Box* b = toBox(L, 1);
    if (!b) return 0;
    if (b->weak) forgetCachedBox(L, b);
    BoxSet::erase(b);
    if (b->destroy) b->destroy(b);
    // A script can call __gc itself (getmetatable(obj).__gc(obj)) and keep using the object:
    // it then reads as a destroyed one instead of the freed payload.
    b->destroy = nullptr;
    b->ptr = nullptr;
    b->weak = false;
    return 0;
}

// Engine object equality: both name the same live object, or both are gone.
int componentEq(lua_State* L) {
    Box* a = toBox(L, 1);
    Box* b = toBox(L, 2);
    if (!a || !b) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushboolean(L, a->address() == b->address());
    return 1;
}

int componentToString(lua_State* L) {
    Box* b = toBox(L, 1);
    void* p = b ? b->address() : nullptr;
    if (!p) {
        lua_pushliteral(L, "null");
        return 1;
    }
    const char* name = "";
    if (b->cls->engineObject) {
        auto* o = reinterpret_cast<engine::Object*>(static_cast<char*>(p) - b->cls->fromObject);
        name = o->name().c_str();
    }
    lua_pushfstring(L, "%s (%s)", name, b->cls->fullName.c_str());
    return 1;
}

int classToString(lua_State* L) {
    Box* b = toBox(L, 1);
    if (!b || !b->address()) {
        lua_pushliteral(L, "null");
        return 1;
    }
    lua_pushstring(L, b->cls->fullName.c_str());
    return 1;
}

int indexMiss(lua_State* L);

// The part of indexDispatch after a miss in the class table, kept out of line so a member
// call saves no registers and sets up no frame for it. The nil stays on top: getters and
// indexMiss read slots 1 and 2 and return what they push.
[[gnu::noinline]] int indexVariable(lua_State* L) {
    auto* rt = static_cast<ClassRuntime*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (ClassRuntime::Var* v = rt->vars.find(lua_tolstring(L, 2, nullptr)))
        if (v->get) return v->get(L);
    return indexMiss(L);
}

// __index through C, for the interpreter. The class table first, as the Lua form looks: a
// member call then costs one raw look-up; variables (by interned name, a C++ look-up) come
// after it. Upvalues: the class table, the ClassRuntime.
int indexDispatch(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_type(L, -1) != LUA_TNIL) [[likely]]
        return 1;
    return indexVariable(L);
}

[[noreturn]] void raiseText(lua_State* L, const char* text) {
    lua_pushstring(L, text);
    lua_error(L);
    std::abort();
}

void pushNoMemberMessage(lua_State* L, const ClassRuntime* rt, bool readOnly) {
    std::string key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
    std::string text = readOnly ? "attempt to set read-only variable " + rt->path + "." + key
                                : "attempt to set unknown member " + rt->path + "." + key;
    lua_pushlstring(L, text.data(), text.size());
}

// Upvalue: the ClassRuntime.
int newindexDispatch(lua_State* L) {
    auto* rt = static_cast<ClassRuntime*>(lua_touserdata(L, lua_upvalueindex(1)));
    ClassRuntime::Var* v = rt->vars.find(lua_tolstring(L, 2, nullptr));
    if (v && v->set) return v->set(L);
    pushNoMemberMessage(L, rt, v != nullptr);
    lua_error(L);
    return 0;
}

// The Lua form's fallbacks: a miss on a destroyed object is a nil index, else nil.
int indexMiss(lua_State* L) {
    Box* b = toBox(L, 1);
    if (b && !b->address()) detail::raiseVariable(L, kNilSelf);
    return 0;
}
int newindexMiss(lua_State* L) {
    auto* rt = static_cast<ClassRuntime*>(lua_touserdata(L, lua_upvalueindex(1)));
    Box* b = toBox(L, 1);
    if (b && !b->address()) detail::raiseVariable(L, kNilSelf);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));  // the getters: a read-only variable has one
    bool readOnly = !lua_isnil(L, -1);
    lua_pop(L, 1);
    pushNoMemberMessage(L, rt, readOnly);
    lua_error(L);
    return 0;
}

// Class tables: class variables by interned name. Upvalue: the ClassRuntime.
int staticIndex(lua_State* L) {
    auto* rt = static_cast<ClassRuntime*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (ClassRuntime::Var* v = rt->statics.find(lua_tolstring(L, 2, nullptr)))
        if (v->get) return v->get(L);
    return 0;
}
int staticNewindex(lua_State* L) {
    auto* rt = static_cast<ClassRuntime*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (ClassRuntime::Var* v = rt->statics.find(lua_tolstring(L, 2, nullptr))) {
        if (v->set) return v->set(L);
        pushNoMemberMessage(L, rt, true);
        lua_error(L);
    }
    lua_settop(L, 3);
    lua_rawset(L, 1);  // scripts may extend class tables with functions of their own
    return 0;
}

// The Lua-side __index / __newindex makers; LuaJIT compiles these into the caller's trace.
// `getters` and `setters` are private tables without metatables, so plain indexing equals
// rawget. When `plain`, the class table's metatable's __index is an empty table (the class has
// no class variables), so classTable[k] equals rawget(classTable, k) too and stays a table load
// in the trace instead of a call of the rawget built-in.
const char* kIndexFactory = R"(
local rawget = rawget
return function(classTable, getters, setters, miss, nomember, plain)
  local index
  if plain then
    index = function(o, k)
      local v = classTable[k]
      if v ~= nil then return v end
      local g = getters[k]
      if g ~= nil then return g(o, k) end
      return miss(o, k)
    end
  else
    index = function(o, k)
      local v = rawget(classTable, k)
      if v ~= nil then return v end
      local g = getters[k]
      if g ~= nil then return g(o, k) end
      return miss(o, k)
    end
  end
  local newindex = function(o, k, v)
    local s = setters[k]
    if s ~= nil then return s(o, k, v) end
    return nomember(o, k, v)
  end
  return index, newindex
end
)";

int ref(lua_State* L) {
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

void putName(lua_State* L, const std::string& name, int tableIdx) {
    lua_pushlstring(L, name.data(), name.size());
    lua_insert(L, -2);
    lua_rawset(L, tableIdx);
}

const void* internedName(lua_State* L, const std::string& name) {
    lua_pushlstring(L, name.data(), name.size());
    const void* p = lua_tostring(L, -1);
    lua_pop(L, 1);
    return p;  // kept alive by the getters / anchor tables, where every name is a key
}

// Pushes a bound function entry (a closure over its BindInfo).
void pushEntry(lua_State* L, ClassRuntime* rt, std::string fullName, bool ctor,
               const std::vector<lua_CFunction>& overloads, bool single) {
    auto info = std::make_unique<BindInfo>();
    info->fullName = std::move(fullName);
    info->constructor = ctor;
    info->overloads = overloads;
    lua_pushlightuserdata(L, info.get());
    lua_pushcclosure(L, single ? overloads.front() : &dispatchOverloads, 1);
    rt->infos.push_back(std::move(info));
}

std::string lastSegment(const std::string& path) {
    std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}
std::string parentPath(const std::string& path) {
    std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

// Copies the base's functions (not New) into the derived class table, where not overridden,
// so an inherited method costs one table look-up like an own one.
void inheritFunctions(lua_State* L, int derivedTable, int baseTable) {
    lua_pushnil(L);
    while (lua_next(L, baseTable)) {
        bool copy = lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1) &&
                    std::string_view(lua_tostring(L, -2)) != "New";
        if (copy) {
            lua_pushvalue(L, -2);
            lua_rawget(L, derivedTable);
            bool present = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (!present) {
                lua_pushvalue(L, -2);
                lua_pushvalue(L, -2);
                lua_rawset(L, derivedTable);
            }
        }
        lua_pop(L, 1);
    }
}

void inheritVariables(lua_State* L, ClassRuntime* rt, const ClassRuntime* base, int getters,
                      int setters) {
    // Base getters/setters tables hold the same names the PtrMaps are keyed by.
    for (int which = 0; which < 2; ++which) {
        int from = which == 0 ? base->gettersRef : base->settersRef;
        int to = which == 0 ? getters : setters;
        lua_rawgeti(L, LUA_REGISTRYINDEX, from);
        int fromIdx = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, fromIdx)) {
            lua_pushvalue(L, -2);
            lua_rawget(L, to);
            bool present = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (!present) {
                lua_pushvalue(L, -2);
                lua_pushvalue(L, -2);
                lua_rawset(L, to);
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    base->vars.forEach([&](const void* key, const ClassRuntime::Var& v) {
        if (!rt->vars.find(key)) rt->vars.put(key, v);
    });
    base->statics.forEach([&](const void* key, const ClassRuntime::Var& v) {
        if (!rt->statics.find(key)) rt->statics.put(key, v);
    });
}

void setField(lua_State* L, int table, const char* name, lua_CFunction fn) {
    lua_pushcfunction(L, fn);
    lua_setfield(L, table, name);
}

std::vector<CatalogMember> catalogVariables(const std::vector<ClassDraft::Variable>& list) {
    std::vector<CatalogMember> out;
    for (const auto& v : list) out.push_back({v.name, v.doc, v.set == nullptr});
    return out;
}

CatalogClass catalogEntry(const ClassDraft& d) {
    CatalogClass c;
    c.path = d.path;
    c.doc = d.doc;
    c.library = d.library;
    c.hidden = d.hidden;
    if (d.info) {
        if (d.info->base) c.base = d.info->base->fullName;
        c.valueType = d.info->valueType;
        c.component = d.info->component;
    }
    for (const auto& f : d.functions) c.functions.push_back({f.name, f.doc});
    if (!d.constructors.empty()) c.functions.push_back({"New", d.constructorDoc});
    c.variables = catalogVariables(d.variables);
    c.statics = catalogVariables(d.statics);
    for (const auto& m : d.metamethods) c.metamethods.push_back({m.name, m.doc});
    return c;
}

}  // namespace

void pushPathTable(lua_State* L, std::string_view path) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t dot = path.find('.', start);
        if (dot == std::string_view::npos) dot = path.size();
        std::string_view part = path.substr(start, dot - start);
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        lua_remove(L, -2);
        start = dot + 1;
    }
}

void Registry::finish(ClassDraft& d) {
    lua_State* L = state_.L();
    StackGuard guard(L);
    StateCore& core = state_.core();
    const int top = lua_gettop(L);

    ClassInfo* info = d.info;
    auto rtOwned = std::make_unique<ClassRuntime>();
    ClassRuntime* rt = rtOwned.get();
    rt->path = d.path;
    if (info) {
        info->name = lastSegment(d.path);
        info->fullName = d.path;
        rt->cls = info;
    }

    // The class table: functions, New, and (through its metatable) class variables.
    lua_newtable(L);
    const int classTable = lua_gettop(L);
    lua_newtable(L);
    const int getters = lua_gettop(L);
    lua_newtable(L);
    const int setters = lua_gettop(L);

    for (const auto& f : d.functions) {
        pushEntry(L, rt, d.path + "." + f.name, false, f.overloads, f.single);
        putName(L, f.name, classTable);
    }
    if (!d.constructors.empty()) {
        pushEntry(L, rt, d.path + ".New", true, d.constructors, false);
        lua_setfield(L, classTable, "New");
    }
    for (const auto& v : d.variables) {
        rt->vars.put(internedName(L, v.name), {v.get, v.set});
        lua_pushcfunction(L, v.get);
        putName(L, v.name, getters);
        if (v.set) {
            lua_pushcfunction(L, v.set);
            putName(L, v.name, setters);
        }
    }
    lua_newtable(L);  // anchors class-variable names
    const int anchor = lua_gettop(L);
    for (const auto& v : d.statics) {
        rt->statics.put(internedName(L, v.name), {v.get, v.set});
        lua_pushboolean(L, 1);
        putName(L, v.name, anchor);
    }

    const ClassRuntime* baseRt = info && info->base ? core.runtime(info->base) : nullptr;
    if (baseRt) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, baseRt->tableRef);
        inheritFunctions(L, classTable, lua_gettop(L));
        lua_pop(L, 1);
        inheritVariables(L, rt, baseRt, getters, setters);
    }

    // Class variables, and scripts' own additions to the class table.
    if (rt->statics.size() > 0 || !d.library) {
        lua_newtable(L);
        if (rt->statics.size() > 0) {
            lua_pushlightuserdata(L, rt);
            lua_pushcclosure(L, &staticIndex, 1);
        } else {
            lua_newtable(L);  // nothing to find: a miss reads nil without a call
        }
        lua_setfield(L, -2, "__index");
        lua_pushlightuserdata(L, rt);
        lua_pushcclosure(L, &staticNewindex, 1);
        lua_setfield(L, -2, "__newindex");
        lua_pushvalue(L, anchor);
        lua_setfield(L, -2, "__names");
        lua_setmetatable(L, classTable);
    }

    if (!d.library && info) {
        lua_newtable(L);
        const int instanceMeta = lua_gettop(L);
        lua_pushstring(L, info->fullName.c_str());
        lua_setfield(L, instanceMeta, "__name");
        setField(L, instanceMeta, "__gc", &boxGc);
        if (info->component) {
            setField(L, instanceMeta, "__eq", &componentEq);
            setField(L, instanceMeta, "__tostring", &componentToString);
        } else {
            setField(L, instanceMeta, "__tostring", &classToString);
        }
        for (const auto& m : d.metamethods) {
            pushEntry(L, rt, d.path + "." + m.name, false, {m.fn}, true);
            lua_setfield(L, instanceMeta, m.name.c_str());
        }
        if (rt->vars.size() == 0) {
            // No variables: methods straight from the class table, no function in between.
            lua_pushvalue(L, classTable);
            lua_setfield(L, instanceMeta, "__index");
            lua_pushlightuserdata(L, rt);
            lua_pushcclosure(L, &newindexDispatch, 1);
            lua_setfield(L, instanceMeta, "__newindex");
        } else if (state_.options().luaIndex) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, core.indexFactoryRef);
            lua_pushvalue(L, classTable);
            lua_pushvalue(L, getters);
            lua_pushvalue(L, setters);
            lua_pushcfunction(L, &indexMiss);
            lua_pushlightuserdata(L, rt);
            lua_pushvalue(L, getters);
            lua_pushcclosure(L, &newindexMiss, 2);
            lua_pushboolean(L, rt->statics.size() == 0);
            lua_call(L, 6, 2);
            lua_setfield(L, instanceMeta, "__newindex");
            lua_setfield(L, instanceMeta, "__index");
        } else {
            lua_pushvalue(L, classTable);
            lua_pushlightuserdata(L, rt);
            lua_pushcclosure(L, &indexDispatch, 2);
            lua_setfield(L, instanceMeta, "__index");
            lua_pushlightuserdata(L, rt);
            lua_pushcclosure(L, &newindexDispatch, 1);
            lua_setfield(L, instanceMeta, "__newindex");
        }
        lua_pushvalue(L, instanceMeta);
        rt->metatableRef = ref(L);
        lua_pop(L, 1);
    }

    lua_pushvalue(L, getters);
    rt->gettersRef = ref(L);
    lua_pushvalue(L, setters);
    rt->settersRef = ref(L);
    lua_pushvalue(L, classTable);
    rt->tableRef = ref(L);

    // Publish under the parent path (module or outer class).
    if (!d.hidden) {
        pushPathTable(L, parentPath(d.path));
        lua_pushstring(L, lastSegment(d.path).c_str());
        lua_pushvalue(L, classTable);
        lua_rawset(L, -3);
    }
    lua_settop(L, top);

    if (info) {
        if (static_cast<int>(core.classes.size()) <= info->id) core.classes.resize(info->id + 1);
        delete core.classes[info->id];
        core.classes[info->id] = rtOwned.release();
        core.byType[std::type_index(*info->type)] = info;
        core.byName[info->fullName] = core.classes[info->id];
        lua_rawgeti(L, LUA_REGISTRYINDEX, rt->tableRef);
        core.byTable[lua_topointer(L, -1)] = core.classes[info->id];
        lua_pop(L, 1);
    } else {
        core.libraries.push_back(std::move(rtOwned));
    }
    core.catalog.put(catalogEntry(d));
}

const Catalog& Registry::catalog() const {
    return state_.core().catalog;
}

namespace {
int enumReadOnly(lua_State* L) {
    raiseText(L, "attempt to set a value of an enumeration");
}
// Upvalue: number -> true for the enumeration's values.
int intToEnum(lua_State* L) {
    lua_settop(L, 1);
    lua_pushvalue(L, 1);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_isnil(L, -1)) return 1;
    lua_pushvalue(L, 1);
    return 1;
}
}  // namespace

Registry& Registry::enumeration(std::string_view path,
                                std::initializer_list<std::pair<const char*, int>> values,
                                const char* doc) {
    lua_State* L = state_.L();
    StackGuard guard(L);
    std::string p(path);
    CatalogEnumeration listed{p, docText(doc), {}};
    for (const auto& [name, value] : values) listed.values.emplace_back(name, value);
    state_.core().catalog.put(std::move(listed));
    lua_newtable(L);  // proxy
    lua_newtable(L);  // metatable
    lua_newtable(L);  // values
    lua_newtable(L);  // reverse
    for (const auto& [name, value] : values) {
        lua_pushnumber(L, value);
        lua_setfield(L, -3, name);
        lua_pushnumber(L, value);
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
    }
    lua_pushcclosure(L, &intToEnum, 1);
    lua_setfield(L, -2, "IntToEnum");
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &enumReadOnly);
    lua_setfield(L, -2, "__newindex");
    lua_pushstring(L, p.c_str());
    lua_setfield(L, -2, "__name");
    lua_setmetatable(L, -2);
    pushPathTable(L, parentPath(p));
    lua_pushstring(L, lastSegment(p).c_str());
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
    return *this;
}

Registry& Registry::rawFunction(std::string_view path, lua_CFunction fn, const char* doc) {
    lua_State* L = state_.L();
    StackGuard guard(L);
    std::string p(path);
    state_.core().catalog.putFunction({p, docText(doc)});
    pushPathTable(L, parentPath(p));
    lua_pushstring(L, lastSegment(p).c_str());
    lua_pushcfunction(L, fn);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return *this;
}

namespace {
// __index of a table with preload entries. Upvalue: name -> preload index.
int lazyIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnumber(L, -1)) return 0;
    int index = static_cast<int>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_pushnil(L);
    lua_rawset(L, lua_upvalueindex(1));  // bind once
    StateCore* core = StateCore::of(L);
    int status = 0;
    try {
        Registry r(*core->owner);
        auto binder = std::move(core->preloads[index]);
        if (binder) binder(r);
    } catch (const std::exception& e) {
        setPendingError(e.what());
        status = kException;
    }
    if (status) raiseStatus(L, status);
    lua_settop(L, 2);
    lua_rawget(L, 1);
    return 1;
}
}  // namespace

Registry& Registry::preload(std::string_view path, std::function<void(Registry&)> binder,
                            const char* doc) {
    lua_State* L = state_.L();
    StackGuard guard(L);
    StateCore& core = state_.core();
    std::string p(path);
    core.catalog.putPreload({p, docText(doc)});
    core.preloads.push_back(std::move(binder));
    pushPathTable(L, parentPath(p));
    const int t = lua_gettop(L);
    if (!lua_getmetatable(L, t)) {
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setmetatable(L, t);
    }
    lua_getfield(L, -1, "__lazy");
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, "__lazy");
        lua_getfield(L, -2, "__index");
        bool taken = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!taken) {
            lua_pushvalue(L, -1);
            lua_pushcclosure(L, &lazyIndex, 1);
            lua_setfield(L, -3, "__index");
        }
    }
    lua_pushstring(L, lastSegment(p).c_str());
    lua_pushnumber(L, static_cast<lua_Number>(core.preloads.size() - 1));
    lua_rawset(L, -3);
    lua_settop(L, t - 1);
    return *this;
}

void installIndexFactory(lua_State* L, StateCore& core) {
    if (luaL_loadbuffer(L, kIndexFactory, std::strlen(kIndexFactory), "=index") != 0 ||
        lua_pcall(L, 0, 1, 0) != 0) {
        std::string msg = lua_tostring(L, -1);
        lua_pop(L, 1);
        throw LuaError(msg);
    }
    core.indexFactoryRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

}  // namespace script
