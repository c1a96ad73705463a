// The `protobuf.c` Lua module: environments, typed readers and writers, positional patterns
// and a one-call decode into tables. C++ work runs in helpers that catch their own exceptions;
// Lua errors are raised only once no C++ object with a destructor is alive.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "codecs/Codecs.h"
#include "codecs/PbState.h"
#include "codecs/PbcObjects.h"

namespace codecs::pbc {

namespace {

// Lets scripts work on protobuf messages through raw object addresses passed as light userdata. An
// environment comes first: descriptor sets are registered in it, and its types are then looked up
// by name to create readers, writers and patterns, which it owns; nested readers and writers
// belong to their parents instead. The check functions look a handle up among the live objects
// before it is dereferenced. Packing and one-call decoding run their Lua-facing part under
// lua_pcall, so that the temporary writer or reader is freed before an error is passed on.
const char* kGcMeta = "tavrin.pbc.Gc";

// A light userdata is a bare address, so the lookup is what tells a live object from a freed one.
// liveObject compares the address without reading through it, and the matching kind is what makes
// the cast to T valid. Callers must pass the kind that belongs to T, or use Object for T as
// addToGc does. The luaL error calls do not return.
template <class T>
T* checkHandle(lua_State* L, int idx, Kind kind) {
    if (lua_type(L, idx) != LUA_TLIGHTUSERDATA) luaL_typerror(L, idx, "handle");
    Object* o = liveObject(lua_touserdata(L, idx), kind);
    if (!o) luaL_argerror(L, idx, "stale or foreign handle");
    return static_cast<T*>(o);
}

Env* checkEnv(lua_State* L, int idx) {
    return checkHandle<Env>(L, idx, Kind::Env);
}
Reader* checkReader(lua_State* L, int idx) {
    return checkHandle<Reader>(L, idx, Kind::Reader);
}
Writer* checkWriter(lua_State* L, int idx) {
    return checkHandle<Writer>(L, idx, Kind::Writer);
}
Pattern* checkPattern(lua_State* L, int idx) {
    return checkHandle<Pattern>(L, idx, Kind::Pattern);
}

// A null object becomes nil, which is how a failed parse or an absent child message reaches the
// script.
void pushHandle(lua_State* L, Object* o) {
    if (o)
        lua_pushlightuserdata(L, o);
    else
        lua_pushnil(L);
}

// Bytes given as a string, or as a light userdata and a length.
std::string_view checkBytes(lua_State* L, int idx) {
    // The pointer form takes two stack slots, the address at idx and the byte count at idx + 1,
    // the same pair that l_wmessage_buffer returns. A null address passes with length 0 and gives
    // an empty view. In both forms nothing is copied, so the bytes must outlive the view.
    if (lua_type(L, idx) == LUA_TLIGHTUSERDATA) {
        const void* p = lua_touserdata(L, idx);
        lua_Integer n = luaL_checkinteger(L, idx + 1);
        if (n < 0 || (!p && n > 0)) luaL_argerror(L, idx + 1, "bad length");
        return std::string_view(static_cast<const char*>(p), size_t(n));
    }
    size_t n;
    const char* s = luaL_checklstring(L, idx, &n);
    return std::string_view(s, n);
}

// Scripts name the same fields again and again with the same interned key strings: each thread
// remembers recent look-ups by type and key address, checked against the key's text. An entry
// holds while the type keeps its layout (so its fields are the ones looked up).
struct NameHit {
    const Type* type = nullptr;
    // Copied from the type when the entry is stored. A type whose layout is 0 is looked up afresh
    // on each call and not remembered.
    uint64_t layout = 0;
    const char* key = nullptr;
    const Field* field = nullptr;
};
thread_local NameHit tNames[64];

// Returns nullptr for an unknown name, and such misses are not cached. The slot mixes both
// addresses after dropping low bits that alignment tends to make equal: key 0x1230 and type 0x4000
// give 0x123 ^ 0x100 = 0x23, slot 35. A collision simply overwrites the older entry.
const Field* fieldNamed(const Type* t, const char* key, size_t n) {
    auto slot = (reinterpret_cast<uintptr_t>(key) >> 4 ^ reinterpret_cast<uintptr_t>(t) >> 6) % 64;
    NameHit& h = tNames[slot];
    // The layout is compared before h.field is touched, since the remembered field pointer counts
    // as good only for that layout. The text is compared as well because Lua may collect a key
    // string and reuse its address for another one.
    if (h.type == t && h.key == key && t->layout && h.layout == t->layout &&
        h.field->name.size() == n && std::memcmp(h.field->name.data(), key, n) == 0)
        return h.field;
    const Field* f = t->fieldByName(std::string_view(key, n));
    if (f && t->layout) h = {t, t->layout, key, f};
    return f;
}

// Raises a Lua error for an unknown name, so callers use the result without a null test.
const Field* checkField(lua_State* L, const Type* t, int idx) {
    size_t n;
    const char* key = luaL_checklstring(L, idx, &n);
    const Field* f = fieldNamed(t, key, n);
    if (!f) luaL_error(L, "'%s' has no field '%s'", t->name.c_str() + 1, key);
    return f;
}

// Type names may be stored with a leading dot, and scripts get them without it: ".game.Item" is
// handed out as "game.Item". The result points into the type's own string and is not a copy.
const char* bare(const Type* t) {
    return t->name.c_str() + (t->name[0] == '.' ? 1 : 0);
}

// ---------------------------------------------------------------- environment

int l_env_new(lua_State* L) {
    Env* e = nullptr;
    try {
        e = new Env();
        // checkEnv accepts the address only after this step. track can throw while it inserts, and
        // then the environment is deleted below before the Lua error is raised.
        track(e);
    } catch (...) {
        delete e;
        return luaL_error(L, "not enough memory");
    }
    lua_pushlightuserdata(L, e);
    return 1;
}

// Turns exceptions into a false result, so that lastError holds a reason for l_env_register to
// report whether the set was refused or memory ran out.
bool registerSafely(Env* e, std::string_view data) noexcept {
    try {
        return e->registerSet(data);
    } catch (...) {
        e->lastError = "not enough memory";
        return false;
    }
}

int l_env_register(lua_State* L) {
    Env* e = checkEnv(L, 1);
    std::string_view data = checkBytes(L, 2);
    if (!registerSafely(e, data)) return luaL_error(L, "register fail: %s", e->lastError.c_str());
    return 0;
}

// With two arguments it answers whether the name is a known message type. With a field name it
// returns the field's code, or None when the type or the field is unknown, and for a field with a
// usable sub type also that type's name as a second result.
int l_env_type(lua_State* L) {
    Env* e = checkEnv(L, 1);
    size_t n;
    const char* name = luaL_checklstring(L, 2, &n);
    const Type* t = e->message(std::string_view(name, n));
    if (lua_isnoneornil(L, 3)) {
        lua_pushboolean(L, t != nullptr);
        return 1;
    }
    size_t kn;
    const char* key = luaL_checklstring(L, 3, &kn);
    const Field* f = t ? fieldNamed(t, key, kn) : nullptr;
    if (!f) {
        lua_pushinteger(L, None);
        return 1;
    }
    lua_pushinteger(L, codeOf(*f));
    if (f->sub && f->sub->usable()) {
        lua_pushstring(L, bare(f->sub));
        return 2;
    }
    return 1;
}

int l_env_enum_id(lua_State* L) {
    Env* e = checkEnv(L, 1);
    size_t n, vn;
    const char* name = luaL_checklstring(L, 2, &n);
    const char* value = luaL_checklstring(L, 3, &vn);
    const Type* t = e->registry.find(std::string_view(name, n));
    const pb::EnumValue* v =
        t && t->kind == Type::Kind::Enum ? t->enumByName(std::string_view(value, vn)) : nullptr;
    // An unknown type, a type that is not an enum and an unknown value name all end here with no
    // result, which a script sees as nil. Returning 0 would not do, because 0 is a legal enum
    // number.
    if (!v) return 0;
    lua_pushinteger(L, v->number);
    return 1;
}

int l_last_error(lua_State* L) {
    Env* e = checkEnv(L, 1);
    lua_pushlstring(L, e->lastError.data(), e->lastError.size());
    return 1;
}

// The collector object: owns an environment (when given one) and the readers and patterns
// added to it, and frees them when collected.
struct GcBox {
    // Null when the collector was made without an environment, and again once it has been
    // collected.
    Env* env;
    // Raw addresses, which a script may have freed by hand since they were added.
    std::vector<Object*>* objects;
};

// Frees the remembered readers and patterns first and the environment last. Both pointers are
// cleared on the way, so a second call on the same box finds nothing left to do.
int gc_collect(lua_State* L) {
    auto* box = static_cast<GcBox*>(luaL_checkudata(L, 1, kGcMeta));
    if (box->objects) {
        for (Object* o : *box->objects) {
            // The entry may be stale, so it is looked up before anything is read through it. The
            // box does not record the kind, hence one attempt for each kind that can be added.
            Object* live = liveObject(o, Kind::Reader);
            if (!live) live = liveObject(o, Kind::Pattern);
            if (!live) continue;
            auto& owned = live->env->owned;
            // Nested readers belong to their parent and go with it.
            if (std::find(owned.begin(), owned.end(), live) == owned.end()) continue;
            // Taken off the owner's list before the delete, or the environment's destructor would
            // delete it a second time.
            live->env->release(live);
            delete live;
        }
        delete box->objects;
        box->objects = nullptr;
    }
    // The destructor also deletes everything the environment still owns, so this has to follow the
    // loop above. The check covers an environment already freed, for instance through another box
    // given the same handle.
    if (box->env && liveObject(box->env, Kind::Env)) delete box->env;
    box->env = nullptr;
    return 0;
}

int l_gc(lua_State* L) {
    Env* e = lua_isnoneornil(L, 1) ? nullptr : checkEnv(L, 1);
    auto* box = static_cast<GcBox*>(lua_newuserdata(L, sizeof(GcBox)));
    box->env = e;
    // Both fields are set before the metatable is attached, because from that moment gc_collect
    // may run on the box. If this allocation fails, the userdata has no metatable yet and the
    // environment is left alone.
    box->objects = new (std::nothrow) std::vector<Object*>();
    if (!box->objects) return luaL_error(L, "not enough memory");
    // True only when the metatable is created, so __gc is installed once per Lua state. Either way
    // the metatable is left on top of the stack for lua_setmetatable.
    if (luaL_newmetatable(L, kGcMeta)) {
        pushFunction(L, gc_collect);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    return 1;
}

// A box that was already collected has no list, and the object is then left to its environment.
// False means out of memory.
bool remember(GcBox* box, Object* o) noexcept {
    try {
        if (box->objects) box->objects->push_back(o);
        return true;
    } catch (...) {
        return false;
    }
}

// Adding does not move ownership: the object stays on its environment's list, and the box only
// remembers to free it earlier. Adding the same object twice does no harm, since the second entry
// is found dead on collection.
int addToGc(lua_State* L, Kind kind) {
    auto* box = static_cast<GcBox*>(luaL_checkudata(L, 1, kGcMeta));
    Object* o = checkHandle<Object>(L, 2, kind);
    if (!remember(box, o)) return luaL_error(L, "not enough memory");
    return 0;
}

int l_add_rmessage(lua_State* L) {
    return addToGc(L, Kind::Reader);
}
int l_add_pattern(lua_State* L) {
    return addToGc(L, Kind::Pattern);
}

// ---------------------------------------------------------------- readers

Reader* newReader(Env* e, const Type* t, std::string_view data) noexcept {
    Reader* r = nullptr;
    try {
        r = new Reader(e, t);
        track(r);
        e->adopt(r);
        if (r->parse(data, 0)) return r;
    } catch (...) {
        e->lastError = "not enough memory";
    }
    if (r) {
        e->release(r);
        delete r;
    }
    return nullptr;
}

// For readers on the environment's list only. Deleting a nested reader this way would leave its
// parent holding a dangling pointer.
void dropReader(Reader* r) noexcept {
    r->env->release(r);
    delete r;
}

int l_rmessage_new(lua_State* L) {
    Env* e = checkEnv(L, 1);
    size_t n;
    const char* name = luaL_checklstring(L, 2, &n);
    std::string_view data = checkBytes(L, 3);
    const Type* t = e->message(std::string_view(name, n));
    // An unknown type gives no result at all, while bytes that cannot be parsed give nil and set
    // lastError.
    if (!t) return 0;
    pushHandle(L, newReader(e, t, data));
    return 1;
}

int l_rmessage_delete(lua_State* L) {
    Reader* r = checkReader(L, 1);
    // Only top-level readers are deleted; nested ones belong to their parent.
    auto& owned = r->env->owned;
    if (std::find(owned.begin(), owned.end(), r) != owned.end()) dropReader(r);
    return 0;
}

// Indices from scripts start at 0, and a missing one means 0. A negative index turns into a huge
// size_t, so the single comparison with the size refuses it too. Returns nullptr for an absent
// field, which callers answer with the default.
const Value* valueAt(lua_State* L, Reader* r, const Field* f, int idx) {
    const auto* list = r->find(f);
    auto i = size_t(luaL_optinteger(L, idx, 0));
    return list && i < list->size() ? &(*list)[i] : nullptr;
}

// Pushes the value, or the field's default when v is null. Both are first brought to 64-bit two's
// complement and then converted by signedness: all bits set gives -1 for an Int32 field but about
// 1.8e19 for a Uint64 field. Real values lose their fraction, so 2.75 is pushed as 2.
int pushIntegerValue(lua_State* L, const Field* f, const Value* v) {
    uint64_t bits;
    if (v)
        bits = integerBits(*f, *v);
    else if (f->type == FieldType::Enum && f->sub) {
        // The default of an enum is the value named by its default text, else the first one
        // declared, else 0.
        const pb::EnumValue* ev =
            f->defaultText.empty() ? nullptr : f->sub->enumByName(f->defaultText);
        if (!ev && !f->sub->values.empty()) ev = &f->sub->values.front();
        bits = ev ? uint64_t(int64_t(ev->number)) : 0;
    } else if (f->type == FieldType::Float || f->type == FieldType::Double) {
        bits = uint64_t(int64_t(f->defaultReal));
    } else {
        bits = uint64_t(f->defaultInt);
    }
    bool isUnsigned = f->type == FieldType::Uint32 || f->type == FieldType::Uint64 ||
                      f->type == FieldType::Fixed32 || f->type == FieldType::Fixed64;
    lua_pushnumber(L, isUnsigned ? double(bits) : double(int64_t(bits)));
    return 1;
}

int l_rmessage_int(lua_State* L) {
    Reader* r = checkReader(L, 1);
    const Field* f = checkField(L, r->type, 2);
    return pushIntegerValue(L, f, valueAt(L, r, f, 3));
}

// Works for integer fields too, where realOf converts the stored bits by the field's signedness.
int l_rmessage_real(lua_State* L) {
    Reader* r = checkReader(L, 1);
    const Field* f = checkField(L, r->type, 2);
    const Value* v = valueAt(L, r, f, 3);
    if (v)
        lua_pushnumber(L, realOf(*f, *v));
    else if (f->type == FieldType::Float || f->type == FieldType::Double)
        lua_pushnumber(L, f->defaultReal);
    else
        lua_pushnumber(L, double(f->defaultInt));
    return 1;
}

// A number without a name in the enum, as a sender with a newer schema may produce, is pushed as
// the number itself rather than lost.
void pushEnumName(lua_State* L, const Field* f, int64_t number) {
    const pb::EnumValue* ev = f->sub ? f->sub->enumByNumber(number) : nullptr;
    if (ev)
        lua_pushlstring(L, ev->name.data(), ev->name.size());
    else
        lua_pushnumber(L, double(number));
}

int l_rmessage_string(lua_State* L) {
    Reader* r = checkReader(L, 1);
    const Field* f = checkField(L, r->type, 2);
    const Value* v = valueAt(L, r, f, 3);
    if (f->type == FieldType::Enum) {
        if (v) {
            pushEnumName(L, f, int64_t(integerBits(*f, *v)));
        } else {
            // Leaves the default's number on the stack and pushes its name above it. Returning 1
            // hands over just the top value, so the number below is dropped.
            pushIntegerValue(L, f, nullptr);
            pushEnumName(L, f, int64_t(lua_tonumber(L, -1)));
        }
        return 1;
    }
    if (v && pb::wireTypeOf(f->type) == 2) {
        // The stored value is an offset and length into the reader's bytes, and lua_pushlstring
        // copies them, so the Lua string outlives the reader.
        lua_pushlstring(L, r->bytes.data() + v->offset, v->length);
    } else {
        lua_pushlstring(L, f->defaultText.data(), f->defaultText.size());
    }
    return 1;
}

// nullptr stands for a field that is no message, an index out of range, a nested message that
// fails to parse, or lack of memory. In the last two cases lastError tells why.
Reader* childSafely(Reader* r, const Field* f, size_t i) noexcept {
    try {
        return r->child(f, i);
    } catch (...) {
        r->env->lastError = "not enough memory";
        return nullptr;
    }
}

// The child belongs to the reader it came from and its handle dies with that reader. Asking again
// for the same field and index gives the same handle.
int l_rmessage_message(lua_State* L) {
    Reader* r = checkReader(L, 1);
    const Field* f = checkField(L, r->type, 2);
    auto i = size_t(luaL_optinteger(L, 3, 0));
    pushHandle(L, childSafely(r, f, i));
    return 1;
}

int l_rmessage_size(lua_State* L) {
    Reader* r = checkReader(L, 1);
    const Field* f = checkField(L, r->type, 2);
    const auto* list = r->find(f);
    lua_pushinteger(L, list ? lua_Integer(list->size()) : 0);
    return 1;
}

// ---------------------------------------------------------------- writers

int l_wmessage_new(lua_State* L) {
    Env* e = checkEnv(L, 1);
    size_t n;
    const char* name = luaL_checklstring(L, 2, &n);
    const Type* t = e->message(std::string_view(name, n));
    if (!t) return 0;
    Writer* w = nullptr;
    try {
        w = new Writer(e, t);
        track(w);
        e->adopt(w);
    } catch (...) {
        if (w) e->release(w);
        delete w;
        return luaL_error(L, "not enough memory");
    }
    lua_pushlightuserdata(L, w);
    return 1;
}

// A nested writer is owned by its parent and is not on the environment's list, so calling this on
// one has no effect.
int l_wmessage_delete(lua_State* L) {
    Writer* w = checkWriter(L, 1);
    auto& owned = w->env->owned;
    if (std::find(owned.begin(), owned.end(), w) != owned.end()) {
        w->env->release(w);
        delete w;
    }
    return 0;
}

enum class Put { Integer, Real, Bytes };

// Appends one field value; false when out of memory.
bool put(Writer* w, const Field* f, Put how, uint64_t bits, double real,
         std::string_view s) noexcept {
    try {
        if (how == Put::Integer)
            writeInteger(w->out, *f, bits);
        else if (how == Put::Real)
            writeReal(w->out, *f, real);
        else
            writeBytes(w->out, *f, s);
        return true;
    } catch (...) {
        return false;
    }
}

// Raises the error out here, after put has returned and its exception is gone. The 0 is a count of
// Lua results, so callers can return it directly.
int putChecked(lua_State* L, Writer* w, const Field* f, Put how, uint64_t bits, double real,
               std::string_view s) {
    if (!put(w, f, how, bits, real, s)) return luaL_error(L, "not enough memory");
    return 0;
}

bool isLengthDelimited(const Field* f) {
    return f->type == FieldType::String || f->type == FieldType::Bytes ||
           f->type == FieldType::Message;
}

// Length-delimited fields are refused, because writeInteger would give them a varint tag.
int writeIntegerArg(lua_State* L, Writer* w, const Field* f, int idx) {
    if (isLengthDelimited(f)) return luaL_error(L, "field '%s' is not numeric", f->name.c_str());
    // The two 64-bit unsigned types can hold values beyond the signed 64-bit range. The 32-bit
    // unsigned ones fit inside it and are read as signed, then cut to 32 bits when written.
    bool isSigned = f->type != FieldType::Uint64 && f->type != FieldType::Fixed64;
    uint64_t v = pb::checkInteger(L, idx, f->name.c_str(), isSigned);
    return putChecked(L, w, f, Put::Integer, v, 0, {});
}

int l_wmessage_int(lua_State* L) {
    Writer* w = checkWriter(L, 1);
    const Field* f = checkField(L, w->type, 2);
    return writeIntegerArg(L, w, f, 3);
}

// An integer field is accepted as well: writeReal then drops the fraction and writes the field's
// own integer encoding.
int l_wmessage_real(lua_State* L) {
    Writer* w = checkWriter(L, 1);
    const Field* f = checkField(L, w->type, 2);
    double d = luaL_checknumber(L, 3);
    if (isLengthDelimited(f)) return luaL_error(L, "field '%s' is not numeric", f->name.c_str());
    return putChecked(L, w, f, Put::Real, 0, d, {});
}

int l_wmessage_string(lua_State* L) {
    Writer* w = checkWriter(L, 1);
    const Field* f = checkField(L, w->type, 2);
    size_t n;
    const char* s = luaL_checklstring(L, 3, &n);
    if (f->type == FieldType::Enum) {
        const pb::EnumValue* ev = f->sub ? f->sub->enumByName(std::string_view(s, n)) : nullptr;
        if (!ev) {
            // A number passed by the script has been turned into a string in place by
            // luaL_checklstring, so lua_isnumber, which accepts numeric strings, is what
            // recognises it. Names are tried first, and "3" is taken as number 3 if no enum value
            // bears that name.
            if (lua_type(L, 3) == LUA_TNUMBER || lua_isnumber(L, 3))
                return writeIntegerArg(L, w, f, 3);
            return luaL_error(L, "field '%s': unknown enum name '%s'", f->name.c_str(), s);
        }
        return putChecked(L, w, f, Put::Integer, uint64_t(int64_t(ev->number)), 0, {});
    }
    if (f->type != FieldType::String && f->type != FieldType::Bytes)
        return luaL_error(L, "field '%s' is not a string", f->name.c_str());
    return putChecked(L, w, f, Put::Bytes, 0, 0, std::string_view(s, n));
}

Writer* childWriter(Writer* w, const Field* f) noexcept {
    try {
        return w->child(f);
    } catch (...) {
        return nullptr;
    }
}

// Each call starts a new nested message, so a repeated field is filled by calling this once per
// element. The type is checked first because the child is built from f->sub; after that a null
// child can only mean lack of memory.
int l_wmessage_message(lua_State* L) {
    Writer* w = checkWriter(L, 1);
    const Field* f = checkField(L, w->type, 2);
    if (f->type != FieldType::Message || !f->sub || f->sub->kind != Type::Kind::Message)
        return luaL_error(L, "field '%s' is not a message", f->name.c_str());
    Writer* c = childWriter(w, f);
    if (!c) return luaL_error(L, "not enough memory");
    lua_pushlightuserdata(L, c);
    return 1;
}

// Rebuilds the whole message from scratch, so it can be called again after more fields were added.
bool serializeSafely(Writer* w) noexcept {
    try {
        w->serialized.clear();
        w->serialize(w->serialized);
        return true;
    } catch (...) {
        return false;
    }
}

// The address points into the writer's own string. It holds until the writer is serialized again
// or deleted, so the script must use or copy the bytes before that.
int l_wmessage_buffer(lua_State* L) {
    Writer* w = checkWriter(L, 1);
    if (!serializeSafely(w)) return luaL_error(L, "not enough memory");
    lua_pushlightuserdata(L, w->serialized.data());
    lua_pushinteger(L, lua_Integer(w->serialized.size()));
    return 2;
}

int l_wmessage_buffer_string(lua_State* L) {
    Writer* w = checkWriter(L, 1);
    if (!serializeSafely(w)) return luaL_error(L, "not enough memory");
    lua_pushlstring(L, w->serialized.data(), w->serialized.size());
    return 1;
}

// ---------------------------------------------------------------- patterns

// Parses "@name %x name %x ..." into the pattern's fields; false on an unknown field.
bool parsePattern(Pattern* p, const char* format) noexcept {
    try {
        const char* s = format;
        // For "@id %d name %s" the loop keeps the fields id and name. The leading @ may be left
        // out, and words starting with % are skipped without being looked at further.
        if (*s == '@') ++s;
        while (*s) {
            while (*s == ' ') ++s;
            if (!*s) break;
            const char* start = s;
            while (*s && *s != ' ') ++s;
            std::string_view word(start, size_t(s - start));
            if (word[0] == '%') continue;
            const Field* f = p->type->fieldByName(word);
            if (!f) {
                p->env->lastError = "pattern names unknown field '" + std::string(word) + "'";
                return false;
            }
            // The order of the names is the order in which values are later packed and unpacked,
            // and a field named twice takes two places.
            p->fields.push_back(f);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Returns no result when the type is unknown, a field is unknown or memory runs out. An exception
// leaves ok false, so it shares the clean-up with a refused format.
int l_pattern_new(lua_State* L) {
    Env* e = checkEnv(L, 1);
    size_t n;
    const char* name = luaL_checklstring(L, 2, &n);
    const char* format = luaL_checkstring(L, 3);
    const Type* t = e->message(std::string_view(name, n));
    if (!t) return 0;
    Pattern* p = nullptr;
    bool ok = false;
    try {
        p = new Pattern(e, t);
        track(p);
        e->adopt(p);
        ok = parsePattern(p, format);
    } catch (...) {
    }
    if (!ok) {
        if (p) e->release(p);
        delete p;
        return 0;
    }
    lua_pushlightuserdata(L, p);
    return 1;
}

int l_pattern_delete(lua_State* L) {
    Pattern* p = checkPattern(L, 1);
    p->env->release(p);
    delete p;
    return 0;
}

int l_pattern_size(lua_State* L) {
    size_t n;
    luaL_checklstring(L, 1, &n);
    lua_pushinteger(L, lua_Integer(n * 8));
    return 1;
}

// Appends one value of `f` taken from the stack; message fields take encoded bytes.
int packValue(lua_State* L, Writer* scratch, const Field* f, int idx) {
    int t = lua_type(L, idx);
    if (isLengthDelimited(f)) {
        size_t n;
        const char* s = luaL_checklstring(L, idx, &n);
        return putChecked(L, scratch, f, Put::Bytes, 0, 0, std::string_view(s, n));
    }
    // Lua booleans are handled here because the numeric path below expects a number; a Bool field
    // still accepts numbers through that path.
    if (f->type == FieldType::Bool && t == LUA_TBOOLEAN)
        return putChecked(L, scratch, f, Put::Integer, lua_toboolean(L, idx) ? 1 : 0, 0, {});
    // Testing the type, not convertibility, keeps plain numbers out of the name lookup. A string
    // that names no enum value goes on to writeIntegerArg.
    if (f->type == FieldType::Enum && t == LUA_TSTRING) {
        size_t n;
        const char* s = lua_tolstring(L, idx, &n);
        const pb::EnumValue* ev = f->sub ? f->sub->enumByName(std::string_view(s, n)) : nullptr;
        if (ev)
            return putChecked(L, scratch, f, Put::Integer, uint64_t(int64_t(ev->number)), 0, {});
    }
    if (f->type == FieldType::Float || f->type == FieldType::Double)
        return putChecked(L, scratch, f, Put::Real, 0, luaL_checknumber(L, idx), {});
    return writeIntegerArg(L, scratch, f, idx);
}

// Runs under lua_pcall: (pattern, writer, values...), values in pattern order.
int packWorker(lua_State* L) {
    // Plain casts are enough, since l_pattern_pack passes pointers it holds itself.
    auto* p = static_cast<Pattern*>(lua_touserdata(L, 1));
    auto* w = static_cast<Writer*>(lua_touserdata(L, 2));
    int top = lua_gettop(L);
    for (size_t i = 0; i < p->fields.size(); ++i) {
        int idx = 3 + int(i);
        // A nil or a missing trailing value leaves the field out of the message, and the values
        // after it keep their places.
        if (idx > top || lua_isnil(L, idx)) continue;
        const Field* f = p->fields[i];
        if (f->repeated) {
            luaL_checktype(L, idx, LUA_TTABLE);
            // Elements are read from 1 up to the table's raw length and written one by one, each
            // with its own tag. An empty table writes nothing.
            int n = int(lua_objlen(L, idx));
            for (int k = 1; k <= n; ++k) {
                lua_rawgeti(L, idx, k);
                packValue(L, w, f, lua_gettop(L));
                lua_pop(L, 1);
            }
        } else {
            packValue(L, w, f, idx);
        }
    }
    return 0;
}

int l_pattern_pack(lua_State* L) {
    Pattern* p = checkPattern(L, 1);
    int top = lua_gettop(L);
    // Values are written through a writer owned by the environment, dropped at the end even
    // when a value is refused.
    Writer* w = nullptr;
    try {
        // Not tracked, because its address goes to packWorker alone and is not checked as a handle
        // there. The environment owns it in the meantime.
        w = new Writer(p->env, p->type);
        p->env->adopt(w);
    } catch (...) {
        delete w;
        return luaL_error(L, "not enough memory");
    }
    pushFunction(L, packWorker);
    lua_pushlightuserdata(L, p);
    lua_pushlightuserdata(L, w);
    // Values start at argument 4. With top = 6 there are three of them, and they land at indices 3
    // to 5 in packWorker, after the pattern and the writer: 2 + (6 - 3) = 5 arguments.
    for (int i = 4; i <= top; ++i) lua_pushvalue(L, i);
    int rc = lua_pcall(L, 2 + (top >= 4 ? top - 3 : 0), 0, 0);
    if (rc == 0) lua_pushlstring(L, w->out.data(), w->out.size());
    p->env->release(w);
    delete w;
    // A failed call left its error value on top of the stack, and it is raised again only now that
    // the writer is gone.
    if (rc != 0) return lua_error(L);
    return 1;
}

// Pushes the value(s) of one field: repeated fields as arrays, messages as bytes.
void pushFieldValue(lua_State* L, Reader* r, const Field* f, size_t i, bool enumNames) {
    // An absent string gives its default text and an absent message gives nil, so the two can be
    // told apart from a present but empty message, which is an empty string.
    const auto* list = r->find(f);
    const Value* v = list && i < list->size() ? &(*list)[i] : nullptr;
    switch (f->type) {
        case FieldType::String:
        case FieldType::Bytes:
        case FieldType::Message:
            if (v)
                lua_pushlstring(L, r->bytes.data() + v->offset, v->length);
            else if (f->type == FieldType::Message)
                lua_pushnil(L);
            else
                lua_pushlstring(L, f->defaultText.data(), f->defaultText.size());
            return;
        case FieldType::Bool:
            if (v)
                lua_pushboolean(L, v->bits != 0);
            else
                lua_pushboolean(L, f->defaultInt != 0);
            return;
        case FieldType::Float:
        case FieldType::Double:
            lua_pushnumber(L, v ? realOf(*f, *v) : f->defaultReal);
            return;
        case FieldType::Enum:
            pushIntegerValue(L, f, v);
            // Decoding asks for names, unpacking for numbers. The number is popped first so that
            // exactly one value remains.
            if (enumNames) {
                auto number = int64_t(lua_tonumber(L, -1));
                lua_pop(L, 1);
                pushEnumName(L, f, number);
            }
            return;
        default:
            pushIntegerValue(L, f, v);
            return;
    }
}

// An absent field gives an empty table. Values are stored from 1, so occurrence 0 becomes element
// 1.
void pushArray(lua_State* L, Reader* r, const Field* f, bool enumNames) {
    const auto* list = r->find(f);
    size_t n = list ? list->size() : 0;
    lua_createtable(L, int(n), 0);
    for (size_t i = 0; i < n; ++i) {
        pushFieldValue(L, r, f, i, enumNames);
        lua_rawseti(L, -2, int(i + 1));
    }
}

// Returns one value per pattern field, in pattern order, or nothing when the bytes do not parse.
// Absent fields give their defaults, so the positions of the results do not shift.
int l_pattern_unpack(lua_State* L) {
    Pattern* p = checkPattern(L, 1);
    std::string_view data = checkBytes(L, 4);
    Reader* r = newReader(p->env, p->type, data);
    if (!r) return 0;
    // All results stay on the stack together, which may go past the slots Lua guarantees to a C
    // function. The extra four leave room for the table element being built.
    luaL_checkstack(L, int(p->fields.size()) + 4, "too many pattern fields");
    for (const Field* f : p->fields) {
        if (f->repeated)
            pushArray(L, r, f, false);
        else
            pushFieldValue(L, r, f, 0, false);
    }
    // The results are Lua's own copies by now, so the reader can go before they are returned.
    dropReader(r);
    return int(p->fields.size());
}

// ---------------------------------------------------------------- one-call decode

// Runs under lua_pcall: (reader, callback, target). Fills every present field.
int decodeWorker(lua_State* L) {
    auto* r = static_cast<Reader*>(lua_touserdata(L, 1));
    for (const Field* f : r->type->sorted) {
        const auto* list = r->find(f);
        // Absent fields are left untouched in the target, so whatever it held under that name
        // stays.
        if (!list) continue;
        lua_pushlstring(L, f->name.data(), f->name.size());
        // A message field whose type is not usable falls into the plain branch and is stored as
        // its encoded bytes.
        bool isMessage = f->type == FieldType::Message && f->sub && f->sub->usable();
        if (!isMessage) {
            if (f->repeated)
                pushArray(L, r, f, true);
            else
                pushFieldValue(L, r, f, list->size() - 1, true);
        } else {
            auto call = [&](size_t i) {
                const Value& v = (*list)[i];
                // Nested messages are not decoded here: the script's function gets the type name
                // and the encoded bytes, and its single result is stored. An error it raises
                // unwinds to the lua_pcall in l_decode.
                lua_pushvalue(L, 2);
                lua_pushstring(L, bare(f->sub));
                lua_pushlstring(L, r->bytes.data() + v.offset, v.length);
                lua_call(L, 2, 1);
            };
            if (f->repeated) {
                lua_createtable(L, int(list->size()), 0);
                for (size_t i = 0; i < list->size(); ++i) {
                    call(i);
                    lua_rawseti(L, -2, int(i + 1));
                }
            } else {
                call(list->size() - 1);
            }
        }
        // The name was pushed before the value, as lua_rawset needs the key just below it. The raw
        // form bypasses any metamethods on the target.
        lua_rawset(L, 3);
    }
    return 0;
}

// Returns true once the target is filled. An unknown type or malformed bytes give false with the
// reason in lastError, while an error from the callback is raised again after the reader is
// dropped; fields stored before it remain in the target.
int l_decode(lua_State* L) {
    Env* e = checkEnv(L, 1);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    luaL_checktype(L, 3, LUA_TTABLE);
    size_t n;
    const char* name = luaL_checklstring(L, 4, &n);
    std::string_view data = checkBytes(L, 5);
    const Type* t = e->message(std::string_view(name, n));
    if (!t) {
        lua_pushfstring(L, "type '%s' is not registered", name);
        size_t len;
        const char* msg = lua_tolstring(L, -1, &len);
        e->lastError.assign(msg, len);
        lua_pushboolean(L, 0);
        return 1;
    }
    Reader* r = newReader(e, t, data);
    if (!r) {
        lua_pushboolean(L, 0);
        return 1;
    }
    pushFunction(L, decodeWorker);
    lua_pushlightuserdata(L, r);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    int rc = lua_pcall(L, 3, 0, 0);
    dropReader(r);
    if (rc != 0) return lua_error(L);
    lua_pushboolean(L, 1);
    return 1;
}

}  // namespace

}  // namespace codecs::pbc

// Called by require for the module name protobuf.c, since Lua turns the dot into an underscore.
// The integer entries of different widths share one function, because the field's type and not the
// entry's name decides the conversion. The module table is returned and no global is set.
extern "C" int luaopen_protobuf_c(lua_State* L) {
    using namespace codecs::pbc;
    static const luaL_Reg funcs[] = {
        {"_env_new", l_env_new},
        {"_env_register", l_env_register},
        {"_env_type", l_env_type},
        {"_env_enum_id", l_env_enum_id},
        {"_last_error", l_last_error},
        {"_gc", l_gc},
        {"_add_rmessage", l_add_rmessage},
        {"_add_pattern", l_add_pattern},
        {"_rmessage_new", l_rmessage_new},
        {"_rmessage_delete", l_rmessage_delete},
        {"_rmessage_int", l_rmessage_int},
        {"_rmessage_int32", l_rmessage_int},
        {"_rmessage_int52", l_rmessage_int},
        {"_rmessage_uint52", l_rmessage_int},
        {"_rmessage_int64", l_rmessage_int},
        {"_rmessage_real", l_rmessage_real},
        {"_rmessage_string", l_rmessage_string},
        {"_rmessage_message", l_rmessage_message},
        {"_rmessage_size", l_rmessage_size},
        {"_wmessage_new", l_wmessage_new},
        {"_wmessage_delete", l_wmessage_delete},
        {"_wmessage_int", l_wmessage_int},
        {"_wmessage_int32", l_wmessage_int},
        {"_wmessage_int52", l_wmessage_int},
        {"_wmessage_uint52", l_wmessage_int},
        {"_wmessage_int64", l_wmessage_int},
        {"_wmessage_real", l_wmessage_real},
        {"_wmessage_string", l_wmessage_string},
        {"_wmessage_message", l_wmessage_message},
        {"_wmessage_buffer", l_wmessage_buffer},
        {"_wmessage_buffer_string", l_wmessage_buffer_string},
        {"_pattern_new", l_pattern_new},
        {"_pattern_delete", l_pattern_delete},
        {"_pattern_size", l_pattern_size},
        {"_pattern_pack", l_pattern_pack},
        {"_pattern_unpack", l_pattern_unpack},
        {"_decode", l_decode},
        {nullptr, nullptr},
    };
    lua_newtable(L);
    for (const luaL_Reg* r = funcs; r->name; ++r) {
        codecs::pushFunction(L, r->func);
        lua_setfield(L, -2, r->name);
    }
    return 1;
}
