// The binding layer's plumbing: class ids, the live-box set, boxes, errors at the boundary.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeindex>

#include "platform/script/Bind.h"
#include "platform/script/Objects.h"
#include "platform/script/StateCore.h"

namespace script {

namespace {
std::vector<const ClassInfo*>& classList() {
    // A function-local static is built on first use, so a class registered during static
    // initialisation still finds the list ready.
    static std::vector<const ClassInfo*> list;
    return list;
}
}  // namespace

ClassInfo* newClassInfo(const std::type_info& type) {
    auto* c = new ClassInfo;
    // The id is the position the entry is about to take in the list. Entries are not removed, so
    // classById can index with it directly.
    c->id = static_cast<int>(classList().size());
    c->type = &type;
    classList().push_back(c);
    return c;
}
const ClassInfo* classById(int id) {
    return id >= 0 && id < static_cast<int>(classList().size()) ? classList()[id] : nullptr;
}

// --- BoxSet: linear probing with backward-shift deletion, kept at most half full.

void BoxSet::insert(const void* p) {
    // With 1024 slots, the 513th entry gives 513 * 2 = 1026 > 1024 and doubles the table. With no
    // table yet, mask_ is 0 and 2 > 1 makes the first insert allocate. Staying half full
    // guarantees the empty slot that ends each probe.
    if ((count_ + 1) * 2 > mask_ + 1) grow();
    std::size_t i = hash(p, mask_);
    while (slots_[i] && slots_[i] != p) i = (i + 1) & mask_;
    if (!slots_[i]) {
        slots_[i] = p;
        ++count_;
    }
}

void BoxSet::erase(const void* p) {
    if (!slots_) return;
    std::size_t i = hash(p, mask_);
    while (slots_[i] != p) {
        // An empty slot ends the probe: the pointer was not in the set, and nothing changes.
        if (!slots_[i]) return;
        i = (i + 1) & mask_;
    }
    slots_[i] = nullptr;
    --count_;
    // Shift back later entries of the cluster that would otherwise become unreachable.
    for (std::size_t j = (i + 1) & mask_; slots_[j]; j = (j + 1) & mask_) {
        std::size_t home = hash(slots_[j], mask_);
        // True when the entry's home lies after the hole i and up to its slot j, wrapping round
        // the end; it is then still reachable and stays. With i = 5 and j = 7, home 6 stays but
        // home 5 moves into the hole. With i = 1022 and j = 1 of 1024, homes 1023, 0 and 1 stay.
        bool between = (i <= j) ? (i < home && home <= j) : (i < home || home <= j);
        if (!between) {
            slots_[i] = slots_[j];
            slots_[j] = nullptr;
            i = j;
        }
    }
}

void BoxSet::grow() {
    const void** old = slots_;
    std::size_t oldSize = old ? mask_ + 1 : 0;
    std::size_t size = oldSize ? oldSize * 2 : 1024;
    // The trailing parentheses zero the slots, and null marks an empty one. Sizes start at 1024
    // and double, so size - 1 works as a bit mask.
    slots_ = new const void*[size]();  // kept for the thread's life, like the boxes' classes
    mask_ = size - 1;
    // insert counts the entries again as they are rehashed. They fill at most a quarter of the new
    // table, so this cannot call grow again.
    count_ = 0;
    for (std::size_t k = 0; k < oldSize; ++k)
        if (old[k]) insert(old[k]);
    delete[] old;
}

// --- Errors.

std::string& pendingError() {
    // Kept per thread rather than in a local, because lua_error may leave by longjmp, which skips
    // destructors.
    thread_local std::string message;
    return message;
}
void setPendingError(std::string message) {
    pendingError() = std::move(message);
}

void raiseError(lua_State* L, const char* message) {
    lua_pushstring(L, message);
    lua_error(L);
    std::abort();  // lua_error does not return
}

namespace {
// Pushes the message for `status`; returns nothing so that no std::string outlives the push.
void pushStatusMessage(lua_State* L, int status) {
    const BindInfo* info = nullptr;
    if (lua_type(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA)
        info = static_cast<const BindInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    std::string name = info ? info->fullName : std::string("?");
    switch (status) {
        case kBadArguments: {
            std::string text = (info && info->constructor) ? "invalid arguments to ctor method: "
                                                           : "invalid arguments to method: ";
            text += name;
            lua_pushlstring(L, text.data(), text.size());
            break;
        }
        case kNilSelf: {
            // Only the part after the last dot is shown: "Tavrin.NetMgr.Send" reads "attempt to
            // index Send on a nil value".
            std::size_t dot = name.rfind('.');
            std::string text = "attempt to index " +
                               (dot == std::string::npos ? name : name.substr(dot + 1)) +
                               " on a nil value";
            lua_pushlstring(L, text.data(), text.size());
            break;
        }
        // Other statuses take their text from setPendingError, which has to be called before the
        // status is returned.
        default:
            lua_pushlstring(L, pendingError().data(), pendingError().size());
            break;
    }
}
}  // namespace

void raiseStatus(lua_State* L, int status) {
    pushStatusMessage(L, status);
    lua_error(L);
    std::abort();
}

int dispatchOverloads(lua_State* L) {
    auto* info = static_cast<const BindInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
#ifndef NDEBUG
    const int top = lua_gettop(L);
#endif
    recordBindingCall(L);
    // Overloads are tried in list order and the first that accepts the arguments wins.
    // kBadArguments moves on to the next, another negative status raises at once, and zero or more
    // is the number of results.
    for (lua_CFunction f : info->overloads) {
        int n = f(L);
        if (n == kBadArguments) {
            assert(lua_gettop(L) == top && "a rejected overload left values on the stack");
            continue;
        }
        if (n < 0) raiseStatus(L, n);
        assert(lua_gettop(L) == top + n && "binding left the Lua stack unbalanced");
        return n;
    }
    raiseStatus(L, kBadArguments);
}

namespace detail {
namespace {
void pushVariableMessage(lua_State* L, int status) {
    // The type is checked first because lua_tostring would convert a number on the stack in place.
    std::string key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
    std::string text;
    if (status == kNilSelf)
        text = "attempt to index " + key + " on a nil value";
    else if (status == kBadArguments)
        text = "invalid value for variable " + key;
    else
        text = pendingError();
    lua_pushlstring(L, text.data(), text.size());
}
}  // namespace

void raiseNilIndex(lua_State* L) {
    raiseVariable(L, kNilSelf);
}

void raiseVariable(lua_State* L, int status) {
    pushVariableMessage(L, status);
    lua_error(L);
    std::abort();
}
}  // namespace detail

// --- Boxes.

ClassRuntime::ClassRuntime() = default;
ClassRuntime::~ClassRuntime() = default;
StateCore::StateCore() = default;
StateCore::~StateCore() {
    for (ClassRuntime* rt : classes) delete rt;
}

ClassRuntime* StateCore::nearestRuntime(const ClassInfo* cls) const {
    // A class without a runtime in this State falls back to its closest base that has one.
    for (const ClassInfo* c = cls; c; c = c->base)
        if (ClassRuntime* rt = runtime(c)) return rt;
    return nullptr;
}

Box* newBox(lua_State* L, const ClassInfo* cls, std::size_t payload) {
    StateCore* core = StateCore::of(L);
    ClassRuntime* rt = core->nearestRuntime(cls);
    if (!rt) {
        lua_pushnil(L);
        return nullptr;
    }
    auto* b = static_cast<Box*>(lua_newuserdata(L, Box::kHeader + payload));
    // This may be a base of the requested class, so callers must store an address that matches
    // b->cls. One value is pushed either way: the box, or nil with a nullptr result.
    b->cls = rt->cls;
    b->ptr = nullptr;
    b->weak = false;
    b->destroy = nullptr;
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt->metatableRef);
    lua_setmetatable(L, -2);
    BoxSet::insert(b);
    return b;
}

void pushBorrowed(lua_State* L, void* p, const ClassInfo* cls) {
    if (!p) return lua_pushnil(L);
    Box* b = newBox(L, cls, 0);
    // Moves the address to the base subobject when newBox settled on a base class.
    if (b) b->ptr = cls->castTo(p, b->cls);
}

const ClassInfo* dynamicClass(lua_State* L, const std::type_info& type,
                              const ClassInfo* staticCls) {
    StateCore* core = StateCore::of(L);
    auto it = core->byType.find(std::type_index(type));
    return it != core->byType.end() ? it->second : staticCls;
}

namespace {
using WeakRef = engine::Ref<engine::Object>;
}  // namespace

void pushEngineObject(lua_State* L, engine::Object* o, const ClassInfo* staticCls) {
    if (!o) return lua_pushnil(L);
    StateCore* core = StateCore::of(L);
    const int id = o->instanceId();
    if (id != 0) {
        auto it = core->objectCache.find(id);
        if (it != core->objectCache.end()) {
            // Returning the cached userdata gives one object one identity in Lua, so it works as a
            // table key.
            lua_rawgeti(L, LUA_REGISTRYINDEX, it->second);
            return;
        }
    }
    const ClassInfo* cls = dynamicClass(L, typeid(*o), staticCls);
    Box* b = newBox(L, cls, sizeof(WeakRef));
    if (!b) return;
    // The handle is constructed before weak and destroy are set, so neither refers to raw storage.
    new (b->storage()) WeakRef(o);
    b->weak = true;
    b->destroy = &destroyPayload<WeakRef>;
    if (id != 0) {
        // luaL_ref pops what it stores, so a copy is pushed to leave the box as the result.
        lua_pushvalue(L, -1);
        core->objectCache[id] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
}

void sweepObjectCache(StateCore& core, std::size_t budget) {
    lua_State* L = core.L;
    if (!L) return;
    // The budget limits entries examined, not entries removed.
    for (auto it = core.objectCache.begin(); it != core.objectCache.end() && budget > 0; --budget) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, it->second);
        Box* b = toBox(L, -1);
        bool gone = !b || !b->address();
        lua_pop(L, 1);
        if (gone) {
            // Dropping the registry reference lets Lua collect the userdata once no script holds
            // it.
            luaL_unref(L, LUA_REGISTRYINDEX, it->second);
            it = core.objectCache.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace script
