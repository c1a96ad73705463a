// The `pb` Lua module: schema loading, encode/decode and schema queries.
#include <cstdio>
#include <cstring>
#include <new>

#include "codecs/Codecs.h"
#include "codecs/PbCodec.h"
#include "codecs/PbWire.h"

namespace codecs::pb {

namespace {

// Stack layout after `begin`: the state userdata and its environment sit above the arguments.
struct Call {
    PbState* S;
    int state;
    int env;
    int keys;
};

// Relies on currentState pushing the state userdata and then its environment, so `env` is the new
// top and `state` is the slot below. The key table lands on top of those. The stack grows by three
// slots, which is why functions with optional arguments read lua_gettop before calling this.
Call begin(lua_State* L) {
    Call c;
    c.S = currentState(L);
    c.env = lua_gettop(L);
    c.state = c.env - 1;
    lua_rawgeti(L, c.env, EnvKeys);
    c.keys = lua_gettop(L);
    return c;
}

Codec codecOf(lua_State* L, const Call& c) {
    return Codec{L, c.S, c.env, c.keys};
}

// With the full name ".pkg.Msg" (8 bytes), "pkg.Msg" has n = 7, so the second test compares it
// against the text after the first byte. That test needs n + 1 to equal the size, so the full name
// holds at least one byte when it is skipped.
bool sameName(const Type* t, const char* name, size_t n) {
    const std::string& full = t->name;  // ".pkg.Msg"; callers may leave out the dot
    return (n == full.size() && std::memcmp(name, full.data(), n) == 0) ||
           (n + 1 == full.size() && std::memcmp(name, full.data() + 1, n) == 0);
}

const Type* findType(lua_State* L, PbState* S, int idx) {
    size_t n;
    const char* name = luaL_checklstring(L, idx, &n);
    // Scripts pass the same type name again and again: remember the last one.
    TypeCache& tc = S->lastType;
    // The registry pointer is part of the cache key because clearAll installs a new registry, and
    // a type remembered from the old one must not match then. Lookups that find nothing leave the
    // cache as it was, so a type loaded later is still found.
    if (tc.type && tc.reg == S->reg.get() && sameName(tc.type, name, n)) return tc.type;
    const Type* t = S->reg->find(std::string_view(name, n));
    if (t) tc = {S->reg.get(), t};
    return t;
}

// Enums are rejected with the same error as unknown names, so callers can use the result as a
// message without checking it again. luaL_error does not return.
const Type* checkMessage(lua_State* L, PbState* S, int idx) {
    const Type* t = findType(L, S, idx);
    if (!t || t->kind != Type::Kind::Message)
        luaL_error(L, "type '%s' does not exist", lua_tostring(L, idx));
    return t;
}

// C++ exceptions must not travel through Lua's C frames, so they are turned into a false result
// here, with position 0. The function is noexcept and raises no Lua error itself; the caller
// reports the outcome to the script.
bool loadInto(Registry& reg, const char* p, size_t n, size_t* pos) noexcept {
    try {
        auto r = reg.load(std::string_view(p, n));
        *pos = r.pos;
        return r.ok;
    } catch (...) {
        *pos = 0;
        return false;
    }
}

int loadBytes(lua_State* L, const char* p, size_t n) {
    Call c = begin(L);
    size_t pos = 0;
    bool ok = loadInto(*c.S->reg, p, n, &pos);
    // Runs whether or not the load succeeded, so keys the registry holds by now reach the Lua key
    // table too. Decoding results are looked up through that table by `Field::key`, as pb_unpack
    // does.
    syncKeys(L, c.S, c.env);
    lua_pushboolean(L, ok);
    lua_pushnumber(L, double(pos));
    return 2;
}

int pb_load(lua_State* L) {
    const char* p;
    size_t n;
    if (!toBytes(L, 1, &p, &n)) luaL_typerror(L, 1, "string");
    return loadBytes(L, p, n);
}

int pb_loadfile(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    FILE* f = std::fopen(path, "rb");
    if (!f) return luaL_error(L, "cannot open schema file '%s'", path);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    // The file is gathered in pieces of up to 4096 bytes into one Lua string. That string stays on
    // the stack below whatever loadBytes pushes, which keeps `p` valid while the registry reads
    // it.
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) luaL_addlstring(&b, chunk, got);
    std::fclose(f);
    luaL_pushresult(&b);
    size_t n;
    const char* p = lua_tolstring(L, -1, &n);
    return loadBytes(L, p, n);
}

int pb_encode(lua_State* L) {
    // Counted before begin, because afterwards index 3 would hold one of begin's own values when
    // the script passed just two arguments.
    int top = lua_gettop(L);
    Call c = begin(L);
    const Type* t = checkMessage(L, c.S, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    PbBuffer* out = top >= 3 && !lua_isnil(L, 3)
                        ? static_cast<PbBuffer*>(luaL_checkudata(L, 3, kBufferMeta))
                        : nullptr;
    // The message is built in the scratch sink first, even when the caller supplied a buffer. A
    // Lua error raised while encoding therefore leaves that buffer's contents unchanged.
    Sink* sink = takeSink(L, c.env, EnvScratch);
    int sinkIdx = lua_gettop(L);
    Codec codec = codecOf(L, c);
    encodeMessage(codec, t, 2, sink);
    if (out) {
        // sinkReserve makes room and yields the place to write, but the size is advanced here by
        // hand. For a buffer holding 10 bytes and a 4-byte message, the copy goes after byte 10
        // and the size becomes 14. An empty message skips the copy.
        if (sink->size) std::memcpy(sinkReserve(L, &out->sink, sink->size), sink->data, sink->size);
        out->sink.size += sink->size;
        lua_pushvalue(L, 3);
    } else {
        lua_pushlstring(L, sink->data, sink->size);
    }
    // Parked after the result exists, since the bytes are copied out of the sink's memory just
    // before. The result must still be on top of the stack when the function returns 1.
    parkSink(L, c.env, EnvScratch, sinkIdx);
    return 1;
}

int pb_pack(lua_State* L) {
    int top = lua_gettop(L);
    Call c = begin(L);
    const Type* t = checkMessage(L, c.S, 1);
    Sink* sink = takeSink(L, c.env, EnvScratch);
    int sinkIdx = lua_gettop(L);
    Codec codec = codecOf(L, c);
    // The field values start at index 2 and their count leaves out the type name. A call with a
    // type and two values has top = 3, so indices 2 and 3 are encoded.
    encodeFields(codec, t, 2, top - 1, sink);
    lua_pushlstring(L, sink->data, sink->size);
    parkSink(L, c.env, EnvScratch, sinkIdx);
    return 1;
}

int pb_decode(lua_State* L) {
    int top = lua_gettop(L);
    Call c = begin(L);
    const Type* t = checkMessage(L, c.S, 1);
    const char* p = nullptr;
    size_t n = 0;
    // Missing or nil data is accepted and leaves `p` null. It is then decoded as the empty range
    // [null, null), and the conditional below avoids pointer arithmetic on null.
    if (top >= 2 && !lua_isnil(L, 2) && !toBytes(L, 2, &p, &n)) luaL_typerror(L, 2, "string");
    int target = 0;
    if (top >= 3 && !lua_isnil(L, 3)) {
        luaL_checktype(L, 3, LUA_TTABLE);
        target = 3;
    }
    Codec codec = codecOf(L, c);
    auto* b = reinterpret_cast<const uint8_t*>(p);
    pushMessage(codec, t, b, b ? b + n : nullptr, target);
    return 1;
}

int pb_unpack(lua_State* L) {
    const char* p;
    size_t n;
    if (!toBytes(L, 1, &p, &n)) luaL_typerror(L, 1, "string");
    Call c = begin(L);
    const Type* t = checkMessage(L, c.S, 2);
    Codec codec = codecOf(L, c);
    auto* b = reinterpret_cast<const uint8_t*>(p);
    pushMessage(codec, t, b, b + n, 0);
    int tbl = lua_gettop(L);
    // A C function starts with a limited number of free stack slots, and a message may have more
    // fields than that. The room is reserved up front because each field leaves one value on the
    // stack.
    luaL_checkstack(L, int(t->sorted.size()) + 2, "too many fields");
    // Each pass pushes the field's key and replaces it with the decoded value, so the results come
    // out in the order of `sorted`. A field absent from the table yields nil and keeps its
    // position. The raw read bypasses metatables, so nothing is filled in by an __index.
    for (const Field* f : t->sorted) {
        lua_rawgeti(L, c.keys, f->key);
        lua_rawget(L, tbl);
    }
    return int(t->sorted.size());
}

// Both caches are indexed by type id. Setting the entries to nil forces them to be rebuilt on next
// use, and the stack is left as it was found.
void dropTypeCaches(lua_State* L, int env, const Type* t) {
    for (int slot : {EnvDefaults, EnvMetas}) {
        lua_rawgeti(L, env, slot);
        lua_pushnil(L);
        lua_rawseti(L, -2, t->id);
        lua_pop(L, 1);
    }
}

// The new registry is allocated before the old one is moved, so running out of memory leaves the
// state with its current schema. Old registries are kept in `retired` because raw Type pointers to
// them can survive, for example in a running fieldsIter. `syncedKeys` goes back to 0 to match the
// empty key table the caller installs with resetEnv.
bool clearAll(PbState* S) noexcept {
    try {
        auto fresh = std::make_unique<Registry>();
        S->retired.push_back(std::move(S->reg));
        S->reg = std::move(fresh);
        S->syncedKeys = 0;
        return true;
    } catch (...) {
        return false;
    }
}

// A null `field` means the whole type. As in loadInto, exceptions stop here and become false,
// which pb_clear turns into a Lua error.
bool clearPart(PbState* S, Type* t, const char* field, size_t n) noexcept {
    try {
        if (field)
            S->reg->clearField(t, std::string_view(field, n));
        else
            S->reg->clearType(t);
        return true;
    } catch (...) {
        return false;
    }
}

int pb_clear(lua_State* L) {
    int top = lua_gettop(L);
    Call c = begin(L);
    if (top == 0 || lua_isnil(L, 1)) {
        if (!clearAll(c.S)) return luaL_error(L, "not enough memory");
        // Must follow clearAll: with `syncedKeys` at 0, the next load fills the fresh key table
        // from index 1. Entries left from the old registry would otherwise be matched against new
        // ids and keys.
        resetEnv(L, c.env);
        return 0;
    }
    auto* t = const_cast<Type*>(findType(L, c.S, 1));
    // Clearing an unknown type is not an error; the call just returns nothing.
    if (!t) return 0;
    size_t n = 0;
    const char* field = top >= 2 && !lua_isnil(L, 2) ? luaL_checklstring(L, 2, &n) : nullptr;
    if (!clearPart(c.S, t, field, n)) return luaL_error(L, "not enough memory");
    // Cached defaults and metatables were derived from the definition that has just changed, so
    // they are dropped even when a single field was cleared.
    dropTypeCaches(L, c.env, t);
    return 0;
}

// Pushes three values, or none when the type is null or not usable. The return value is the number
// pushed, so callers can pass it straight on as their own result count.
int pushTypeInfo(lua_State* L, const Type* t) {
    if (!t || !t->usable()) return 0;
    lua_pushlstring(L, t->name.data(), t->name.size());
    lua_pushlstring(L, t->base.data(), t->base.size());
    lua_pushstring(L, t->kind == Type::Kind::Enum ? "enum" : t->isMap ? "map" : "message");
    return 3;
}

int pb_type(lua_State* L) {
    Call c = begin(L);
    return pushTypeInfo(L, findType(L, c.S, 1));
}

// Upvalue 1 is the state userdata itself and upvalue 2 the next index to try. If indices 3 and 4
// are not usable and 5 is, type 5 is returned and 6 is stored. Returning no values at the end
// stops the Lua `for` loop.
int typesIter(lua_State* L) {
    auto* S = static_cast<PbState*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto i = size_t(lua_tointeger(L, lua_upvalueindex(2)));
    const auto& all = S->reg->all();
    while (i < all.size() && !all[i]->usable()) ++i;
    if (i >= all.size()) return 0;
    lua_pushinteger(L, lua_Integer(i + 1));
    lua_replace(L, lua_upvalueindex(2));
    return pushTypeInfo(L, all[i]);
}

int pb_types(lua_State* L) {
    begin(L);
    // The closure captures the state, not the holder, so it keeps the state alive and continues
    // with it even if pb_state switches to another one during the loop.
    lua_rawgeti(L, lua_upvalueindex(1), 1);
    lua_pushinteger(L, 0);
    pushFunction(L, typesIter, 2);
    return 1;
}

// Pushes name, number, type, default and label, or nothing for a null field. Fields that refer to
// another type report that type's name in place of the built-in one. The default is nil if the
// schema text is empty, and "packed" is tested first so it wins over "repeated".
int pushFieldInfo(lua_State* L, const Call& c, const Field* f) {
    if (!f) return 0;
    lua_pushlstring(L, f->name.data(), f->name.size());
    lua_pushnumber(L, f->number);
    if ((f->type == FieldType::Message || f->type == FieldType::Enum ||
         f->type == FieldType::None) &&
        f->sub)
        lua_pushlstring(L, f->sub->name.data(), f->sub->name.size());
    else
        lua_pushstring(L, fieldTypeName(f->type));
    if (f->defaultText.empty()) {
        lua_pushnil(L);
    } else {
        Codec codec = codecOf(L, c);
        pushDefault(codec, f);
    }
    lua_pushstring(L, f->packed ? "packed" : f->repeated ? "repeated" : "optional");
    return 5;
}

int pushFieldWithOneof(lua_State* L, const Call& c, const Type* t, const Field* f) {
    int n = pushFieldInfo(L, c, f);
    // A negative `oneof` means the field belongs to none. Otherwise it indexes the type's
    // `oneofs`, and the name and index raise the count from 5 to 7. Testing `n` first keeps a null
    // field from being dereferenced.
    if (n && f->oneof >= 0) {
        const Oneof& o = t->oneofs[size_t(f->oneof)];
        lua_pushlstring(L, o.name.data(), o.name.size());
        lua_pushnumber(L, f->oneof);
        n += 2;
    }
    return n;
}

int pb_field(lua_State* L) {
    Call c = begin(L);
    const Type* t = findType(L, c.S, 1);
    if (!t || t->kind != Type::Kind::Message) return 0;
    const Field* f;
    // The Lua type decides the lookup, so the number 3 searches by field number while the string
    // "3" searches by name.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        f = t->fieldByNumber(int64_t(lua_tonumber(L, 2)));
    } else {
        size_t n;
        const char* name = luaL_checklstring(L, 2, &n);
        f = t->fieldByName(std::string_view(name, n));
    }
    return pushFieldWithOneof(L, c, t, f);
}

int fieldsIter(lua_State* L) {
    auto* t = static_cast<const Type*>(lua_touserdata(L, lua_upvalueindex(2)));
    auto i = size_t(lua_tointeger(L, lua_upvalueindex(3)));
    // Works because pb_fields passes the holder as upvalue 1, where begin expects it. The type
    // pointer and position therefore sit in upvalues 2 and 3.
    Call c = begin(L);
    if (i >= t->sorted.size()) return 0;
    lua_pushinteger(L, lua_Integer(i + 1));
    lua_replace(L, lua_upvalueindex(3));
    return pushFieldWithOneof(L, c, t, t->sorted[i]);
}

int pb_fields(lua_State* L) {
    Call c = begin(L);
    const Type* t = checkMessage(L, c.S, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushlightuserdata(L, const_cast<Type*>(t));
    lua_pushinteger(L, 0);
    pushFunction(L, fieldsIter, 3);
    return 1;
}

int pb_enum(lua_State* L) {
    Call c = begin(L);
    const Type* t = findType(L, c.S, 1);
    if (!t || t->kind != Type::Kind::Enum) return 0;
    // Translates in both directions: a number gives the value's name, and a string gives its
    // number. Unknown values return nothing.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const EnumValue* v = t->enumByNumber(int64_t(lua_tonumber(L, 2)));
        if (!v) return 0;
        lua_pushlstring(L, v->name.data(), v->name.size());
        return 1;
    }
    size_t n;
    const char* name = luaL_checklstring(L, 2, &n);
    const EnumValue* v = t->enumByName(std::string_view(name, n));
    if (!v) return 0;
    lua_pushnumber(L, v->number);
    return 1;
}

int pb_defaults(lua_State* L) {
    int top = lua_gettop(L);
    Call c = begin(L);
    const Type* t = checkMessage(L, c.S, 1);
    // With a true second argument the cached table is handed over and forgotten. It is fetched
    // before the caches are dropped, so it stays on the stack as the result; it is nil if nothing
    // was cached.
    if (top >= 2 && lua_toboolean(L, 2)) {
        lua_rawgeti(L, c.env, EnvDefaults);
        lua_rawgeti(L, -1, t->id);
        dropTypeCaches(L, c.env, t);
        return 1;
    }
    Codec codec = codecOf(L, c);
    pushDefaultsTable(codec, t);
    return 1;
}

int setHook(lua_State* L, int slot) {
    int top = lua_gettop(L);
    Call c = begin(L);
    const Type* t = findType(L, c.S, 1);
    if (!t) return luaL_error(L, "type '%s' does not exist", lua_tostring(L, 1));
    lua_rawgeti(L, c.env, slot);
    int hooks = lua_gettop(L);
    // The previous hook is read first and stays on top after the new one is stored, so it becomes
    // the return value. With one argument the hook is just queried, and an explicit nil removes
    // it.
    lua_rawgeti(L, hooks, t->id);
    if (top >= 2) {
        if (!lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
        lua_pushvalue(L, 2);
        lua_rawseti(L, hooks, t->id);
    }
    return 1;
}

int pb_hook(lua_State* L) {
    return setHook(L, EnvDecodeHooks);
}
int pb_encode_hook(lua_State* L) {
    return setHook(L, EnvEncodeHooks);
}

int pb_option(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    Call c = begin(L);
    Options& o = c.S->opts;
    using D = Options::Defaults;
    using I = Options::Int64;
    struct Entry {
        const char* name;
        void (*apply)(Options&);
    };
    static const Entry entries[] = {
        {"enum_as_name", [](Options& x) { x.enumAsName = true; }},
        {"enum_as_value", [](Options& x) { x.enumAsName = false; }},
        {"int64_as_number", [](Options& x) { x.int64 = I::Number; }},
        {"int64_as_string", [](Options& x) { x.int64 = I::String; }},
        {"int64_as_hexstring", [](Options& x) { x.int64 = I::Hex; }},
        {"auto_default_values", [](Options& x) { x.defaults = D::Auto; }},
        {"no_default_values", [](Options& x) { x.defaults = D::None; }},
        {"use_default_values", [](Options& x) { x.defaults = D::Always; }},
        {"use_default_metatable", [](Options& x) { x.defaults = D::Metatable; }},
        {"enable_encode_default_values", [](Options& x) { x.encodeDefaults = true; }},
        {"encode_default_values", [](Options& x) { x.encodeDefaults = true; }},
        {"no_encode_default_values", [](Options& x) { x.encodeDefaults = false; }},
        {"decode_default_array", [](Options& x) { x.defaultArray = true; }},
        {"no_decode_default_array", [](Options& x) { x.defaultArray = false; }},
        {"decode_default_message", [](Options& x) { x.defaultMessage = true; }},
        {"no_decode_default_message", [](Options& x) { x.defaultMessage = false; }},
        {"encode_order", [](Options& x) { x.encodeOrder = true; }},
        {"no_encode_order", [](Options& x) { x.encodeOrder = false; }},
        {"enable_hooks", [](Options& x) { x.decodeHooks = true; }},
        {"disable_hooks", [](Options& x) { x.decodeHooks = false; }},
        {"enable_enchooks", [](Options& x) { x.encodeHooks = true; }},
        {"disable_enchooks", [](Options& x) { x.encodeHooks = false; }},
    };
    // The match is exact and the change takes effect on the current state alone, as the options
    // live in PbState. Names for the same setting overwrite each other, so the last call wins.
    for (const Entry& e : entries) {
        if (std::strcmp(e.name, name) == 0) {
            e.apply(o);
            return 0;
        }
    }
    return luaL_error(L, "invalid option '%s'", name);
}

// Slot 1 of the holder is what currentState reads, and all module functions share that table, so
// storing a state here switches them all. The old state is pushed first and remains on top as the
// result; nil installs a new state and no argument just returns the current one.
int pb_state(lua_State* L) {
    int top = lua_gettop(L);
    lua_rawgeti(L, lua_upvalueindex(1), 1);
    if (top == 0) return 1;
    if (lua_isnil(L, 1))
        newState(L);
    else {
        luaL_checkudata(L, 1, kStateMeta);
        lua_pushvalue(L, 1);
    }
    lua_rawseti(L, lua_upvalueindex(1), 1);
    return 1;
}

int pb_tohex(lua_State* L) {
    const char* p;
    size_t n;
    if (!toBytes(L, 1, &p, &n)) luaL_typerror(L, 1, "string");
    size_t from, to;
    rangeArgs(L, 2, n, &from, &to);
    pushHex(L, p + from, to - from);
    return 1;
}

int pb_fromhex(lua_State* L) {
    luaL_checkstring(L, 1);
    pushFromHex(L, 1);
    return 1;
}

int pb_result(lua_State* L) {
    const char* p;
    size_t n;
    if (auto* s = static_cast<PbSlice*>(testUdata(L, 1, kSliceMeta))) {
        // `level` counts from 1, so the innermost view is at level - 1. Only the bytes of that
        // view are returned, further narrowed by the optional range arguments.
        const SliceView& v = s->views[s->level - 1];
        p = v.start;
        n = size_t(v.end - v.start);
    } else if (!toBytes(L, 1, &p, &n)) {
        return luaL_typerror(L, 1, "pb.buffer or pb.slice");
    }
    size_t from, to;
    rangeArgs(L, 2, n, &from, &to);
    lua_pushlstring(L, p + from, to - from);
    return 1;
}

int pb_typefmt(lua_State* L) {
    static const char* const pairs[][2] = {
        {"int32", "i"},  {"uint32", "u"},  {"sint32", "j"},   {"int64", "I"},   {"uint64", "U"},
        {"sint64", "J"}, {"fixed32", "x"}, {"sfixed32", "y"}, {"fixed64", "X"}, {"sfixed64", "Y"},
        {"float", "f"},  {"double", "F"},  {"bool", "b"},     {"enum", "v"},    {"string", "s"},
        {"bytes", "s"},  {"message", "s"},
    };
    const char* name = luaL_checkstring(L, 1);
    // All names are tried before the format letters. Three names share "s", so looking up "s"
    // gives "string", the first match. Unknown text returns nil.
    for (auto& p : pairs) {
        if (std::strcmp(p[0], name) == 0) return lua_pushstring(L, p[1]), 1;
    }
    for (auto& p : pairs) {
        if (std::strcmp(p[1], name) == 0) return lua_pushstring(L, p[0]), 1;
    }
    lua_pushnil(L);
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"load", pb_load},         {"loadfile", pb_loadfile}, {"encode", pb_encode},
    {"decode", pb_decode},     {"pack", pb_pack},         {"unpack", pb_unpack},
    {"clear", pb_clear},       {"type", pb_type},         {"types", pb_types},
    {"field", pb_field},       {"fields", pb_fields},     {"enum", pb_enum},
    {"defaults", pb_defaults}, {"hook", pb_hook},         {"encode_hook", pb_encode_hook},
    {"option", pb_option},     {"state", pb_state},       {"tohex", pb_tohex},
    {"fromhex", pb_fromhex},   {"result", pb_result},     {"typefmt", pb_typefmt},
    {nullptr, nullptr},
};

// Registers the openers in package.preload, so a later require of a submodule calls them. If
// `package` or `preload` is not a table, nothing is registered and the stack is still restored.
void preloadSubmodules(lua_State* L) {
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) return lua_pop(L, 1);
    lua_getfield(L, -1, "preload");
    if (lua_istable(L, -1)) {
        const luaL_Reg subs[] = {{"pb.slice", luaopen_pb_slice},
                                 {"pb.buffer", luaopen_pb_buffer},
                                 {"pb.conv", luaopen_pb_conv},
                                 {"pb.io", luaopen_pb_io}};
        for (const auto& s : subs) {
            pushFunction(L, s.func);
            lua_setfield(L, -2, s.name);
        }
    }
    lua_pop(L, 2);
}

}  // namespace

}  // namespace codecs::pb

extern "C" int luaopen_pb(lua_State* L) {
    using namespace codecs::pb;
    preloadSubmodules(L);
    lua_newtable(L);
    int module = lua_gettop(L);
    // Leaves the holder at module + 1. Each function gets it as upvalue 1, which begin and
    // pb_state depend on; a function registered without it could not find the state.
    pushHolder(L);
    for (const luaL_Reg* r = kFunctions; r->name; ++r) {
        lua_pushvalue(L, module + 1);
        codecs::pushFunction(L, r->func, 1);
        lua_setfield(L, module, r->name);
    }
    lua_settop(L, module);
    return 1;
}
