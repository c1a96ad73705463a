// The `sproto.core` Lua module: schema handles, table <-> wire codec, zero-packing.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "codecs/Codecs.h"
#include "codecs/Sink.h"
#include "codecs/SprotoSchema.h"

namespace codecs::sproto {

namespace {

// ---------------------------------------------------------------- handles

const Schema* checkSchema(lua_State* L, int idx) {
    luaL_checktype(L, idx, LUA_TLIGHTUSERDATA);
    const void* p = lua_touserdata(L, idx);
    // A handle is a bare pointer that a script can keep after deleteproto, so it is looked up
    // among the live schemas before being cast or dereferenced.
    if (!isLiveSchema(p)) luaL_argerror(L, idx, "not a live sproto schema");
    return static_cast<const Schema*>(p);
}

const Type* checkType(lua_State* L, int idx) {
    luaL_checktype(L, idx, LUA_TLIGHTUSERDATA);
    const void* p = lua_touserdata(L, idx);
    if (!isLiveType(p)) luaL_argerror(L, idx, "not a live sproto type");
    return static_cast<const Type*>(p);
}

// Bytes given as a string, or as a light userdata and a size.
const uint8_t* checkData(lua_State* L, int idx, size_t* n, int* next) {
    // The two forms take one or two arguments, so `next` tells the caller where its own arguments
    // go on. The bytes are not copied: a string must stay on the Lua stack, and a raw block must
    // stay allocated, for as long as the result is read.
    if (lua_type(L, idx) == LUA_TLIGHTUSERDATA) {
        const void* p = lua_touserdata(L, idx);
        lua_Integer sz = luaL_checkinteger(L, idx + 1);
        // A null pointer is accepted only with size 0. The sign is checked first because a
        // negative size would become a huge size_t.
        if (sz < 0 || (!p && sz > 0)) luaL_argerror(L, idx + 1, "bad size");
        *n = size_t(sz);
        *next = idx + 2;
        return static_cast<const uint8_t*>(p);
    }
    const char* s = luaL_checklstring(L, idx, n);
    *next = idx + 1;
    return reinterpret_cast<const uint8_t*>(s);
}

// Schemas shared through saveproto and loadproto, one set for the whole process rather than per
// Lua state, hence the atomics. A slot does not own its schema; deleteproto empties the slots that
// still point to the one it deletes.
std::atomic<const Schema*> gSlots[16];

// ---------------------------------------------------------------- encode

void put16(char* p, unsigned v) {
    p[0] = char(v & 0xff);
    p[1] = char((v >> 8) & 0xff);
}
// The target offset has no alignment guarantee, so the value is copied bytewise, in the host's
// byte order.
void put32(char* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// `p` must not point into the sink itself, because reserving room may move the buffer before the
// copy.
void append(lua_State* L, Sink* s, const void* p, size_t n) {
    std::memcpy(sinkReserve(L, s, n), p, n);
    s->size += n;
    if (s->size > kMaxMessage) luaL_error(L, "sproto message larger than 16 MiB");
}
void append32(lua_State* L, Sink* s, uint32_t v) {
    append(L, s, &v, 4);
}
void append64(lua_State* L, Sink* s, uint64_t v) {
    append(L, s, &v, 8);
}

// A 4-byte length slot patched once its content is written.
size_t beginData(lua_State* L, Sink* s) {
    // The returned position is an offset just past the slot, which stays valid when later appends
    // move the buffer. Each call needs a matching endData once the content is complete; until then
    // the four bytes are undefined.
    sinkReserve(L, s, 4);
    s->size += 4;
    return s->size;
}
void endData(Sink* s, size_t start) {
    put32(s->data + start - 4, uint32_t(s->size - start));
}

[[noreturn]] void valueError(lua_State* L, const Type* t, const Field* f, const char* what,
                             int idx) {
    luaL_error(L, ".%s.%s: %s expected, got %s", t->name.c_str(), f->name.c_str(), what,
               luaL_typename(L, idx));
    // luaL_error never returns but is declared to return int, so this line lets the compiler rely
    // on [[noreturn]].
    __builtin_unreachable();
}

int64_t integerOf(lua_State* L, const Type* t, const Field* f, int idx) {
    if (lua_type(L, idx) != LUA_TNUMBER && !lua_isnumber(L, idx))
        valueError(L, t, f, "integer", idx);
    // Numeric strings are converted here as well. A fractional value in a field without decimals
    // is cut towards zero by the final cast: 2.7 becomes 2 and -2.7 becomes -2.
    double d = lua_tonumber(L, idx);
    // Rounding absorbs binary fractions: with a scale of 100, 1.15 multiplies to
    // 114.99999999999999, which a bare cast would store as 114 instead of 115.
    if (f->decimals) d = std::round(d * f->scale);
    // A double cannot hold 2^63 - 1: the nearest one, 2^63, stands for the maximum, so that a
    // decoded maximum encodes back.
    if (d == 9223372036854775808.0) return INT64_MAX;
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too; casting it to int64_t would be undefined.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        luaL_error(L, ".%s.%s: integer out of range", t->name.c_str(), f->name.c_str());
    return int64_t(d);
}

bool fits32(int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

void encodeStruct(lua_State* L, const Type* t, int tbl, Sink* s, int depth);

// Rewrites the `count` 4-byte integers at `at` (the end of the sink) as 8-byte ones.
void widen(lua_State* L, Sink* s, size_t at, size_t count) {
    sinkReserve(L, s, 4 * count);
    if (s->size + 4 * count > kMaxMessage) luaL_error(L, "sproto message larger than 16 MiB");
    // Taken after sinkReserve, which may have moved the buffer.
    char* p = s->data + at;
    // Runs from the last element down, because the wide copy of element i covers the narrow bytes
    // of later ones. With two elements, i = 1 moves from bytes 4-7 to 8-15 first, and only then
    // may i = 0 spread over bytes 0-7.
    for (size_t i = count; i-- > 0;) {
        int32_t v;
        std::memcpy(&v, p + 4 * i, 4);
        auto w = uint64_t(int64_t(v));
        std::memcpy(p + 8 * i, &w, 8);
    }
    s->size += 4 * count;
}

// Where a struct's field values come from: a table's fields, or a map entry's key and value.
struct FromTable {
    int tbl;
    void push(lua_State* L, const Field& f) const {
        lua_pushlstring(L, f.name.data(), f.name.size());
        lua_gettable(L, tbl);  // not raw: tables with defaults behind __index encode too
    }
};
// Lets a map entry be encoded as a struct without building a table for it. Fields are told apart
// by address, so the pointers must refer to the elements of the same Type that is being encoded;
// any further field reads as nil and is left out.
struct FromEntry {
    int key, value;
    const Field* keyField;
    const Field* valueField;
    void push(lua_State* L, const Field& f) const {
        if (&f == keyField)
            lua_pushvalue(L, key);
        else if (&f == valueField)
            lua_pushvalue(L, value);
        else
            lua_pushnil(L);
    }
};

template <class From>
void encodeStructFrom(lua_State* L, const Type* t, const From& from, Sink* s, int depth);

// Numbers are accepted, and lua_tolstring turns them into strings in their stack slot. `idx` must
// therefore be a pushed copy and never a key that lua_next still needs.
void encodeString(lua_State* L, const Type* t, const Field* f, int idx, Sink* s) {
    if (lua_type(L, idx) != LUA_TSTRING && lua_type(L, idx) != LUA_TNUMBER)
        valueError(L, t, f, "string", idx);
    size_t n;
    const char* p = lua_tolstring(L, idx, &n);
    // Checked before the length is written, since the cast to uint32_t would shorten a larger one.
    if (n > kMaxMessage) luaL_error(L, "sproto message larger than 16 MiB");
    append32(L, s, uint32_t(n));
    append(L, s, p, n);
}

void encodeElement(lua_State* L, const Type* t, const Field* f, int idx, Sink* s, int depth) {
    if (f->kind == Kind::String) return encodeString(L, t, f, idx, s);
    if (!lua_istable(L, idx)) valueError(L, t, f, "table", idx);
    // `start` is fixed before the nested struct is written. That struct closes up its own header
    // before returning, so endData measures its final size.
    size_t start = beginData(L, s);
    encodeStruct(L, f->sub, idx, s, depth + 1);
    endData(s, start);
}

// Writes an array's data item content (the length slot is already open).
void encodeArray(lua_State* L, const Type* t, const Field* f, int idx, Sink* s, int depth) {
    if (!lua_istable(L, idx)) valueError(L, t, f, "table", idx);
    if (f->kind == Kind::Struct && (f->keyField || f->isMap)) {
        // Keyed arrays and maps: every entry of the table, in table order.
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            int v = lua_gettop(L);
            if (f->isMap) {
                size_t start = beginData(L, s);
                // A map's struct must have at least two fields, the first being the key and the
                // second the value. from.push copies both, which leaves the key at v - 1 untouched
                // for lua_next.
                FromEntry from{v - 1, v, &f->sub->fields[0], &f->sub->fields[1]};
                encodeStructFrom(L, f->sub, from, s, depth + 1);
                endData(s, start);
            } else {
                encodeElement(L, t, f, v, s, depth);
            }
            // Drops the value and anything above it but keeps the key on top, where lua_next
            // expects it.
            lua_settop(L, v - 1);
        }
        return;
    }
    int n = int(lua_objlen(L, idx));
    // An empty array gets no content at all, not even a width byte; decodeArray turns zero length
    // back into an empty table.
    if (n == 0) return;
    switch (f->kind) {
        case Kind::Integer: {
            // Elements go out 4 bytes wide until one needs 8; those written so far are then
            // widened in place.
            size_t widthAt = s->size;
            // For {1, 2^40} the width byte is 4 and 1 takes four bytes; the second element then
            // widens the first, sets the width byte to 8 and adds eight bytes, making 17 in all.
            // `widthAt` is an offset because the appends can move the buffer.
            uint8_t width = 4;
            append(L, s, &width, 1);
            int slot = lua_gettop(L) + 1;
            for (int i = 1; i <= n; ++i) {
                lua_rawgeti(L, idx, i);
                // A hole inside the counted length reads as nil and raises a type error here, so
                // elements are never silently shifted.
                int64_t v = integerOf(L, t, f, slot);
                lua_settop(L, slot - 1);
                if (width == 4 && !fits32(v)) {
                    widen(L, s, widthAt + 1, size_t(i - 1));
                    width = 8;
                    s->data[widthAt] = char(width);
                }
                if (width == 8)
                    append64(L, s, uint64_t(v));
                else
                    append32(L, s, uint32_t(int32_t(v)));
            }
            return;
        }
        case Kind::Boolean:
            for (int i = 1; i <= n; ++i) {
                lua_rawgeti(L, idx, i);
                if (!lua_isboolean(L, -1)) valueError(L, t, f, "boolean", lua_gettop(L));
                uint8_t b = lua_toboolean(L, -1) ? 1 : 0;
                append(L, s, &b, 1);
                lua_pop(L, 1);
            }
            return;
        case Kind::Double: {
            uint8_t width = 8;
            append(L, s, &width, 1);
            for (int i = 1; i <= n; ++i) {
                lua_rawgeti(L, idx, i);
                if (!lua_isnumber(L, -1)) valueError(L, t, f, "number", lua_gettop(L));
                double d = lua_tonumber(L, -1);
                append(L, s, &d, 8);
                lua_pop(L, 1);
            }
            return;
        }
        default:
            for (int i = 1; i <= n; ++i) {
                lua_rawgeti(L, idx, i);
                encodeElement(L, t, f, lua_gettop(L), s, depth);
                lua_pop(L, 1);
            }
            return;
    }
}

// Fills in one field: returns its slot value (0 when the value went to the data part).
unsigned encodeField(lua_State* L, const Type* t, const Field* f, int idx, Sink* s, int depth) {
    // Arrays go to the data part whatever their size or element type; walkStruct rejects an inline
    // value for them.
    if (f->array) {
        size_t start = beginData(L, s);
        encodeArray(L, t, f, idx, s, depth);
        endData(s, start);
        return 0;
    }
    switch (f->kind) {
        case Kind::Integer: {
            int64_t v = integerOf(L, t, f, idx);
            // The slot holds (v + 1) * 2: 0 gives 2, 5 gives 12 and 32766 gives 65534, the largest
            // even 16-bit value. Zero is thus free to mean "see the data part", and odd values to
            // mean skipped tags. Negative numbers and those from 32767 up take the data part.
            if (v >= 0 && v < 0x7fff) return unsigned(v + 1) * 2;
            if (fits32(v)) {
                append32(L, s, 4);
                append32(L, s, uint32_t(int32_t(v)));
            } else {
                append32(L, s, 8);
                append64(L, s, uint64_t(v));
            }
            return 0;
        }
        case Kind::Boolean:
            if (!lua_isboolean(L, idx)) valueError(L, t, f, "boolean", idx);
            // The same formula as for integers, with false as 0 and true as 1, so the decoder
            // reads both kinds alike.
            return lua_toboolean(L, idx) ? 4 : 2;
        case Kind::Double: {
            if (!lua_isnumber(L, idx)) valueError(L, t, f, "number", idx);
            double d = lua_tonumber(L, idx);
            append32(L, s, 8);
            append(L, s, &d, 8);
            return 0;
        }
        default:
            encodeElement(L, t, f, idx, s, depth);
            return 0;
    }
}

void encodeStruct(lua_State* L, const Type* t, int tbl, Sink* s, int depth) {
    encodeStructFrom(L, t, FromTable{tbl}, s, depth);
}

// Writes slots and data items in one pass over the fields. Data items carry no tag, so the decoder
// pairs them with zero slots purely by order; a field's data must be appended in the same turn as
// its slot.
template <class From>
void encodeStructFrom(lua_State* L, const Type* t, const From& from, Sink* s, int depth) {
    if (depth > kMaxDepth) luaL_error(L, "sproto message nesting deeper than %d", kMaxDepth);
    luaL_checkstack(L, 8, "sproto message nesting too deep");
    // Room for the header at its largest (a skip slot before every field), closed up after.
    size_t header = s->size;
    // Two bytes for the slot count, then up to four per field: its own slot and one skip slot
    // before it.
    size_t maxHeader = 2 + 4 * t->fields.size();
    sinkReserve(L, s, maxHeader);
    s->size += maxHeader;
    size_t dataStart = s->size;
    unsigned slots = 0;
    int last = -1;
    for (const Field& f : t->fields) {
        from.push(L, f);
        // A nil field is simply omitted; the next field that is present writes a skip slot
        // covering the gap.
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        // This may move the buffer, so the header is addressed from s->data again afterwards
        // instead of through a saved pointer.
        unsigned slot = encodeField(L, t, &f, lua_gettop(L), s, depth);
        lua_pop(L, 1);
        // One odd slot stands for a whole run of missing tags: after tag 0, tag 3 leaves a gap of
        // two and writes 2 * 2 - 1 = 3, which the decoder reads as (3 + 1) / 2 = 2. This needs
        // t->fields in ascending tag order; a lower tag would get no skip and be read as last + 1.
        if (f.tag > last + 1)
            put16(s->data + header + 2 + 2 * slots++, unsigned(f.tag - last - 1) * 2 - 1);
        put16(s->data + header + 2 + 2 * slots++, slot);
        last = f.tag;
    }
    put16(s->data + header, slots);
    size_t used = 2 + 2 * size_t(slots);
    // The data slides down over the unused header room: with three fields, 14 bytes were set
    // aside, and two slots use 6, so it moves by 8. The regions can overlap, hence memmove.
    std::memmove(s->data + header + used, s->data + dataStart, s->size - dataStart);
    s->size -= maxHeader - used;
}

// ---------------------------------------------------------------- decode

uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

[[noreturn]] void decodeError(lua_State* L) {
    luaL_error(L, "decode error");
    __builtin_unreachable();
}

// Values reach Lua as doubles, so integers beyond 2^53 may be rounded: 2^53 + 1 arrives as 2^53.
// Fields with decimals are divided by the scale that integerOf multiplied by.
void pushInteger(lua_State* L, const Field* f, int64_t v) {
    if (f->decimals)
        lua_pushnumber(L, double(v) / f->scale);
    else
        lua_pushnumber(L, double(v));
}

// Tables are created at the size the data shows, so filling them never rehashes; a struct's
// is bounded by its type's field count, whatever its header claims.
int fieldCount(const Type* t, const uint8_t* p, size_t n) {
    // Only a size hint, computed before walkStruct validates the same bytes, so a short header
    // gives 0 here and the error comes from there.
    if (n < 2) return 0;
    size_t fn = size_t(p[0] | (p[1] << 8));
    if (n < 2 + 2 * fn) return 0;
    size_t c = 0;
    // Even slots are values and odd ones skips: slots 12, 3, 0 count as two fields.
    for (size_t i = 0; i < fn; ++i) c += !(p[2 + 2 * i] & 1);
    return int(c < t->fields.size() ? c : t->fields.size());
}

// The number of length-prefixed items in [p, p + n) (stops at a malformed one).
int itemCount(const uint8_t* p, size_t n) {
    int c = 0;
    while (n >= 4) {
        uint32_t len = load32(p);
        // Compared with n - 4 rather than by adding 4 to `len`, which could wrap. Since a counted
        // item takes at least four real bytes, a forged length cannot inflate the table size.
        if (len > n - 4) break;
        ++c;
        p += 4 + len;
        n -= 4 + size_t(len);
    }
    return c;
}

template <class Sink_>
size_t walkStruct(lua_State* L, const Type* t, const uint8_t* p, size_t n, int depth, Sink_& to);

// Sets each decoded field in the table at `tbl`.
struct ToTable {
    int tbl;
    void key(lua_State* L, const Field* f) { lua_pushlstring(L, f->name.data(), f->name.size()); }
    void set(lua_State* L, const Field*) { lua_rawset(L, tbl); }
};

// Keeps the two fields of a map entry in the stack slots base + 1 (key) and base + 2 (value).
struct ToEntry {
    // key() pushes nothing, so set() finds only the value on top and moves it into its slot. A
    // field missing from the entry leaves the nil put there by decodeEntry.
    int base;
    const Field* k;
    const Field* v;
    void key(lua_State*, const Field*) {}
    void set(lua_State* L, const Field* f) {
        if (f == k)
            lua_replace(L, base + 1);
        else if (f == v)
            lua_replace(L, base + 2);
        else
            lua_pop(L, 1);
    }
};

// Leaves the new table on top of the stack. The byte count from walkStruct is dropped, so bytes
// after the last field of a nested struct are ignored.
void pushStructValue(lua_State* L, const Type* sub, const uint8_t* p, size_t n, int depth) {
    lua_createtable(L, 0, fieldCount(sub, p, n));
    ToTable to{lua_gettop(L)};
    walkStruct(L, sub, p, n, depth + 1, to);
}

// One map entry, decoded straight to its key and value, stored in the map at `map`.
void decodeEntry(lua_State* L, const Field* f, const uint8_t* p, size_t n, int map, int depth) {
    lua_pushnil(L);
    lua_pushnil(L);
    // `base` lies just below the two nils, which makes them base + 1 and base + 2.
    ToEntry to{lua_gettop(L) - 2, &f->sub->fields[0], &f->sub->fields[1]};
    walkStruct(L, f->sub, p, n, depth + 1, to);
    // A nil key would make lua_rawset raise its own error. A nil value is let through and leaves
    // the key without a value; when a key repeats, the later entry wins.
    if (lua_isnil(L, -2)) decodeError(L);
    lua_rawset(L, map);
}

// Pushes exactly one table. Number arrays begin with a width byte, booleans are one byte each
// without one, and the other kinds are sequences of length-prefixed items.
void decodeArray(lua_State* L, const Field* f, const uint8_t* p, size_t n, int depth) {
    if (n == 0) return lua_newtable(L);
    switch (f->kind) {
        case Kind::Integer:
        case Kind::Double: {
            size_t width = p[0];
            // What follows the width byte must be a whole number of elements: 17 bytes at width 8
            // hold two, while 16 bytes would be an error. This also keeps the loop below from
            // reading past the end.
            if ((width != 4 && width != 8) || (f->kind == Kind::Double && width != 8) ||
                (n - 1) % width != 0)
                decodeError(L);
            lua_createtable(L, int((n - 1) / width), 0);
            int arr = lua_gettop(L);
            int i = 0;
            for (const uint8_t* q = p + 1; q < p + n; q += width) {
                if (f->kind == Kind::Double) {
                    double d;
                    std::memcpy(&d, q, 8);
                    lua_pushnumber(L, d);
                } else {
                    // Going through int32_t extends the sign, so a 4-byte ff ff ff ff becomes -1
                    // and not 4294967295.
                    int64_t v = width == 4 ? int64_t(int32_t(load32(q)))
                                           : int64_t(load32(q) | uint64_t(load32(q + 4)) << 32);
                    pushInteger(L, f, v);
                }
                lua_rawseti(L, arr, ++i);
            }
            return;
        }
        case Kind::Boolean: {
            lua_createtable(L, int(n), 0);
            int arr = lua_gettop(L);
            for (size_t i = 0; i < n; ++i) {
                lua_pushboolean(L, p[i] != 0);
                lua_rawseti(L, arr, int(i + 1));
            }
            return;
        }
        default:
            break;
    }
    // Mirrors the test in encodeArray: these arrays become hash entries, so the table is sized in
    // its hash part.
    bool keyed = f->kind == Kind::Struct && (f->isMap || f->keyField);
    int count = itemCount(p, n);
    lua_createtable(L, keyed ? 0 : count, keyed ? count : 0);
    int arr = lua_gettop(L);
    int i = 0;
    while (n > 0) {
        if (n < 4) decodeError(L);
        uint32_t len = load32(p);
        if (len > n - 4) decodeError(L);
        const uint8_t* e = p + 4;
        if (f->kind == Kind::String) {
            lua_pushlstring(L, reinterpret_cast<const char*>(e), len);
            lua_rawseti(L, arr, ++i);
        } else if (f->isMap) {
            decodeEntry(L, f, e, len, arr, depth);
        } else {
            pushStructValue(L, f->sub, e, len, depth);
            int item = lua_gettop(L);
            if (f->keyField) {
                // The key is read back from the decoded item, so it must have been present in the
                // message. The item is then pushed again because lua_rawset consumes the key and
                // one copy, and the pop removes the original.
                lua_getfield(L, item, f->keyField->name.c_str());
                if (lua_isnil(L, -1)) decodeError(L);
                lua_pushvalue(L, item);
                lua_rawset(L, arr);
                lua_pop(L, 1);
            } else {
                lua_rawseti(L, arr, ++i);
            }
        }
        p = e + len;
        n -= 4 + size_t(len);
    }
}

// Pushes exactly one value for the `n` bytes of a data item; walkStruct has already checked that
// they lie inside the message.
void pushData(lua_State* L, const Field* f, const uint8_t* p, uint32_t n, int depth) {
    if (f->array) return decodeArray(L, f, p, n, depth);
    switch (f->kind) {
        case Kind::Integer:
            if (n == 4)
                pushInteger(L, f, int32_t(load32(p)));
            else if (n == 8)
                pushInteger(L, f, int64_t(load32(p) | uint64_t(load32(p + 4)) << 32));
            else
                decodeError(L);
            return;
        case Kind::Double: {
            if (n != 8) decodeError(L);
            double d;
            std::memcpy(&d, p, 8);
            lua_pushnumber(L, d);
            return;
        }
        case Kind::String:
            lua_pushlstring(L, reinterpret_cast<const char*>(p), n);
            return;
        case Kind::Struct:
            pushStructValue(L, f->sub, p, n, depth);
            return;
        // Reached by a single boolean, which is valid only as an inline slot.
        default:
            decodeError(L);
    }
}

// Decodes the struct in [p, p + n), handing each known field to `to`: its key() before the
// value is pushed, its set() after. Returns the bytes used.
template <class Sink_>
size_t walkStruct(lua_State* L, const Type* t, const uint8_t* p, size_t n, int depth, Sink_& to) {
    // The limit stops hostile or cyclic nesting before the C stack runs out, as every struct level
    // is a recursive call.
    if (depth > kMaxDepth) luaL_error(L, "sproto message nesting deeper than %d", kMaxDepth);
    luaL_checkstack(L, 8, "sproto message nesting too deep");
    if (n < 2) decodeError(L);
    size_t fn = size_t(p[0] | (p[1] << 8));
    size_t header = 2 + 2 * fn;
    if (n < header) decodeError(L);
    const uint8_t* data = p + header;
    size_t rem = n - header;
    int tag = -1;
    for (size_t i = 0; i < fn; ++i) {
        unsigned v = unsigned(p[2 + 2 * i] | (p[3 + 2 * i] << 8));
        if (v & 1) {
            // With at most 65535 slots of at most 32768 tags each, the sum stays below 2^31, so
            // `tag` cannot overflow.
            tag += int((v + 1) / 2);
            continue;
        }
        ++tag;
        const Field* f = t->field(tag);
        if (v != 0) {
            // Tags the schema does not know are passed over, so messages from a newer schema still
            // decode. An inline one needs no more work, while one with data must still be stepped
            // over below.
            if (!f) continue;
            // Undoes the encoder's formula: slot 12 gives 12 / 2 - 1 = 5.
            int64_t value = int64_t(v / 2) - 1;
            if (f->array || (f->kind != Kind::Integer && f->kind != Kind::Boolean)) decodeError(L);
            to.key(L, f);
            if (f->kind == Kind::Boolean)
                lua_pushboolean(L, value != 0);
            else
                pushInteger(L, f, value);
            to.set(L, f);
            continue;
        }
        if (rem < 4) decodeError(L);
        uint32_t len = load32(data);
        if (len > rem - 4) decodeError(L);
        if (f) {
            to.key(L, f);
            pushData(L, f, data + 4, len, depth);
            to.set(L, f);
        }
        // Advances for unknown fields too; otherwise the next zero slot would read the wrong item.
        data += 4 + len;
        rem -= 4 + size_t(len);
    }
    // Whatever remains after the last data item is not an error; the top-level caller learns from
    // this count where the message ended.
    return n - rem;
}

// ---------------------------------------------------------------- functions

int l_newproto(lua_State* L) {
    size_t n;
    const char* p = luaL_checklstring(L, 1, &n);
    char error[128] = "";
    Schema* s = nullptr;
    {
        // The std::string lives only in this block and its text is copied to the plain array, cut
        // to 127 characters if longer. Lua calls that can raise come after the block, since a
        // longjmp would skip the destructor.
        std::string err;
        s = parseSchema(reinterpret_cast<const uint8_t*>(p), n, &err);
        if (s && !registerSchema(s)) {
            delete s;
            s = nullptr;
            err = "not enough memory";
        }
        std::snprintf(error, sizeof error, "%s", err.c_str());
    }
    if (!s) {
        lua_pushnil(L);
        lua_pushfstring(L, "invalid sproto schema: %s", error);
        return 2;
    }
    lua_pushlightuserdata(L, s);
    return 1;
}

int l_deleteproto(lua_State* L) {
    const Schema* s = checkSchema(L, 1);
    for (auto& slot : gSlots) {
        // Reset on each turn because a failed exchange overwrites it with the slot's content. The
        // exchange clears only slots that still hold this schema and leaves any other one alone.
        const Schema* expected = s;
        slot.compare_exchange_strong(expected, nullptr);
    }
    // Comes before the delete, so the registry does not list a pointer to freed memory.
    unregisterSchema(s);
    delete s;
    return 0;
}

const char* kindName(const Field& f) {
    // Indexed by the numeric value of Kind, so the order must match the enum; structs are handled
    // first and never index it.
    static const char* const names[] = {"integer", "boolean", "string", "double"};
    return f.kind == Kind::Struct ? f.sub->name.c_str() : f.binary ? "binary" : names[int(f.kind)];
}

int l_dumpproto(lua_State* L) {
    const Schema* s = checkSchema(L, 1);
    std::printf("=== %zu types ===\n", s->types.size());
    for (const Type& t : s->types) {
        std::printf("%s\n", t.name.c_str());
        for (const Field& f : t.fields) {
            // Marks follow the type: an array of Item keyed by id, with tag 3 and named list,
            // prints as "list (3) *Item(id)". A number in brackets is the count of decimals, and
            // empty brackets mark a map.
            std::printf("\t%s (%d) %s%s", f.name.c_str(), f.tag, f.array ? "*" : "", kindName(f));
            if (f.decimals) std::printf("(%d)", f.decimals);
            if (f.keyField) std::printf("(%s)", f.keyField->name.c_str());
            if (f.isMap) std::printf("()");
            std::printf("\n");
        }
    }
    std::printf("=== %zu protocols ===\n", s->protocols.size());
    for (const Protocol& p : s->protocols) {
        std::printf("\t%s (%d) request:%s response:%s%s\n", p.name.c_str(), p.tag,
                    p.request ? p.request->name.c_str() : "(null)",
                    p.response ? p.response->name.c_str() : "(null)", p.confirm ? " confirm" : "");
    }
    std::fflush(stdout);
    return 0;
}

int l_querytype(lua_State* L) {
    const Schema* s = checkSchema(L, 1);
    size_t n;
    const char* name = luaL_checklstring(L, 2, &n);
    const Type* t = s->findType(std::string_view(name, n));
    // Returns no values for an unknown name, which a Lua assignment sees as nil.
    if (!t) return 0;
    lua_pushlightuserdata(L, const_cast<Type*>(t));
    return 1;
}

int l_encode(lua_State* L) {
    const Type* t = checkType(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    // Fixes the stack so that the sink's userdata lands at index 3, the index given to parkSink.
    lua_settop(L, 2);
    // The buffer is kept between encodes in the function's upvalue table.
    Sink* s = takeSink(L, lua_upvalueindex(1), 1);
    encodeStruct(L, t, 2, s, 0);
    // Lua copies the bytes, so this must come before parkSink, which may free the buffer.
    lua_pushlstring(L, s->data, s->size);
    parkSink(L, lua_upvalueindex(1), 1, 3);
    return 1;
}

int l_decode(lua_State* L) {
    const Type* t = checkType(L, 1);
    size_t n;
    int next;
    const uint8_t* p = checkData(L, 2, &n, &next);
    if (n > kMaxMessage) return luaL_error(L, "sproto message larger than 16 MiB");
    if (lua_istable(L, next)) {
        // Decodes into the caller's table: fields absent from the message keep their old values
        // there.
        lua_pushvalue(L, next);
    } else {
        if (!lua_isnoneornil(L, next)) luaL_checktype(L, next, LUA_TTABLE);
        lua_createtable(L, 0, fieldCount(t, p, n));
    }
    ToTable to{lua_gettop(L)};
    size_t used = walkStruct(L, t, p, n, 0, to);
    int tbl = to.tbl;
    // Puts the table on top so that it and the byte count are the two results.
    lua_settop(L, tbl);
    lua_pushnumber(L, double(used));
    return 2;
}

int l_pack(lua_State* L) {
    size_t n;
    int next;
    const uint8_t* p = checkData(L, 1, &n, &next);
    if (n > kMaxMessage) return luaL_error(L, "sproto message larger than 16 MiB");
    // A userdata serves as scratch memory, so the collector reclaims it even if pushing the result
    // raises an error.
    auto* out = static_cast<uint8_t*>(lua_newuserdata(L, packBound(n)));
    size_t m = pack(p, n, out);
    lua_pushlstring(L, reinterpret_cast<const char*>(out), m);
    return 1;
}

int l_unpack(lua_State* L) {
    size_t n;
    int next;
    const uint8_t* p = checkData(L, 1, &n, &next);
    // The first pass, without an output buffer, only measures. The second repeats the work on the
    // same input once the size is known and within the limit.
    size_t m = unpack(p, n, nullptr);
    if (m == SIZE_MAX) return luaL_error(L, "Invalid unpack stream");
    if (m > kMaxMessage) return luaL_error(L, "sproto message larger than 16 MiB");
    auto* out = static_cast<uint8_t*>(lua_newuserdata(L, m ? m : 1));
    unpack(p, n, out);
    lua_pushlstring(L, reinterpret_cast<const char*>(out), m);
    return 1;
}

void pushTypeOrNil(lua_State* L, const Type* t) {
    if (t)
        lua_pushlightuserdata(L, const_cast<Type*>(t));
    else
        lua_pushnil(L);
}

int l_protocol(lua_State* L) {
    const Schema* s = checkSchema(L, 1);
    const Protocol* p;
    // Tests the actual type, so the string "12" is looked up as a name and not as a tag.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        p = s->findProtocol(int(lua_tointeger(L, 2)));
        if (!p) return 0;
        lua_pushlstring(L, p->name.data(), p->name.size());
    } else {
        size_t n;
        const char* name = luaL_checklstring(L, 2, &n);
        p = s->findProtocol(std::string_view(name, n));
        if (!p) return 0;
        lua_pushinteger(L, p->tag);
    }
    // Nil keeps the place of a missing request or response, so callers always get three values for
    // a known protocol.
    pushTypeOrNil(L, p->request);
    pushTypeOrNil(L, p->response);
    return 3;
}

int checkSlot(lua_State* L, int idx) {
    lua_Integer slot = luaL_checkinteger(L, idx);
    if (slot < 0 || slot >= lua_Integer(sizeof gSlots / sizeof gSlots[0]))
        luaL_argerror(L, idx, "slot out of range");
    return int(slot);
}

int l_saveproto(lua_State* L) {
    const Schema* s = checkSchema(L, 1);
    gSlots[checkSlot(L, 2)].store(s);
    return 0;
}

int l_loadproto(lua_State* L) {
    int slot = checkSlot(L, 1);
    const Schema* s = gSlots[slot].load();
    // Checked again on loading because the slot holds only a pointer, not ownership.
    if (!s || !isLiveSchema(s)) return luaL_error(L, "no sproto schema in slot %d", slot);
    lua_pushlightuserdata(L, const_cast<Schema*>(s));
    return 1;
}

int l_default(lua_State* L) {
    const Type* t = checkType(L, 1);
    lua_createtable(L, 0, int(t->fields.size()));
    for (const Field& f : t->fields) {
        // Single struct fields are left out, which keeps a type that contains itself from
        // recursing; arrays of structs become empty tables.
        if (f.kind == Kind::Struct && !f.array) continue;
        lua_pushstring(L, f.name.c_str());
        if (f.array)
            lua_newtable(L);
        else if (f.kind == Kind::Integer || f.kind == Kind::Double)
            lua_pushnumber(L, 0);
        else if (f.kind == Kind::Boolean)
            lua_pushboolean(L, 0);
        else
            lua_pushliteral(L, "");
        lua_rawset(L, -3);
    }
    return 1;
}

}  // namespace

}  // namespace codecs::sproto

extern "C" int luaopen_sproto_core(lua_State* L) {
    using namespace codecs::sproto;
    static const luaL_Reg funcs[] = {
        {"newproto", l_newproto},   {"deleteproto", l_deleteproto}, {"dumpproto", l_dumpproto},
        {"querytype", l_querytype}, {"encode", l_encode},           {"decode", l_decode},
        {"pack", l_pack},           {"unpack", l_unpack},           {"protocol", l_protocol},
        {"saveproto", l_saveproto}, {"loadproto", l_loadproto},     {"default", l_default},
        {nullptr, nullptr}};
    lua_newtable(L);
    for (const luaL_Reg* r = funcs; r->name; ++r) {
        // Only encode needs an upvalue: a fresh table whose slot 1 keeps its buffer. Being created
        // on each opening of the module, it is not shared between Lua states.
        if (r->func == l_encode) {
            lua_newtable(L);
            codecs::pushFunction(L, r->func, 1);
        } else {
            codecs::pushFunction(L, r->func);
        }
        lua_setfield(L, -2, r->name);
    }
    return 1;
}
