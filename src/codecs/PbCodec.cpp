// The table <-> wire codec of the pb module. Every function here may raise a Lua error, so none
// of them keeps a C++ object with a destructor alive: state lives in malloc'ed sinks and tables.
#include "codecs/PbCodec.h"

#include <cmath>
#include <cstring>

#include "codecs/Wire.h"

namespace codecs::pb {

namespace {

// Names are kept as Lua strings in the table at stack index c.keys, so pushing one is an array
// read and no text is hashed again. The index must not be relative to the top, as this runs at any
// stack depth.
inline void pushKey(Codec& c, int key) {
    lua_rawgeti(c.L, c.keys, key);
}

[[noreturn]] void fieldError(Codec& c, const Field* f, const char* what, int idx) {
    luaL_error(c.L, "field '%s': %s expected, got %s", f->name.c_str(), what,
               luaL_typename(c.L, idx));
    // luaL_error jumps out and never returns, but it is declared to return int; this tells the
    // compiler so and keeps [[noreturn]] true.
    __builtin_unreachable();
}

inline void putVarint(lua_State* L, Sink* s, uint64_t v) {
    // A 64-bit value at 7 bits a byte needs up to ten bytes. The full ten are reserved before
    // writing, and size then advances by only the bytes used.
    char* p = sinkReserve(L, s, 10);
    s->size += wire::writeVarint(p, v);
}
inline void putTag(lua_State* L, Sink* s, uint32_t number, uint32_t wt) {
    // The low three bits hold the wire type, the rest the field number: field 1 with wire type 2
    // gives 1 * 8 + 2 = 10, the byte 0x0A.
    putVarint(L, s, (uint64_t(number) << 3) | wt);
}
inline void put32(lua_State* L, Sink* s, uint32_t v) {
    wire::store32(sinkReserve(L, s, 4), v);
    s->size += 4;
}
inline void put64(lua_State* L, Sink* s, uint64_t v) {
    wire::store64(sinkReserve(L, s, 8), v);
    s->size += 8;
}
inline void putBytes(lua_State* L, Sink* s, const char* p, size_t n) {
    putVarint(L, s, n);
    if (n) std::memcpy(sinkReserve(L, s, n), p, n);
    s->size += n;
}

// Length-delimited parts are written behind a one-byte length slot that grows when needed.
inline size_t beginLen(lua_State* L, Sink* s) {
    sinkReserve(L, s, 1);
    // The mark is an offset rather than a pointer, because the buffer may move when the sink grows
    // before endLen.
    return s->size++;
}
// Closes the part opened at `mark`. Up to 127 bytes the reserved slot is enough. A body of 300
// bytes needs a two-byte length, so it moves up by one, size grows by one, and AC 02 is written at
// the mark. Nested parts must be closed innermost first, since the length is taken from the
// current end of the sink.
inline void endLen(lua_State* L, Sink* s, size_t mark) {
    size_t len = s->size - mark - 1;
    size_t vs = wire::varintSize(len);
    if (vs > 1) {
        sinkReserve(L, s, vs - 1);
        std::memmove(s->data + mark + vs, s->data + mark + 1, len);
        s->size += vs - 1;
    }
    wire::writeVarint(s->data + mark, len);
}

// Replaces the value at `idx` by the result of the hook for `t` in the env's hook table `slot`
// (encode or decode hooks), when one is set and returns something.
void runHook(Codec& c, EnvSlot slot, const Type* t, int idx) {
    // `idx` must be absolute, because two values have been pushed by the time it is read. All
    // paths leave the stack at its former height. An error raised by the hook passes straight
    // through the codec.
    lua_rawgeti(c.L, c.env, slot);
    lua_rawgeti(c.L, -1, t->id);
    if (lua_isfunction(c.L, -1)) {
        lua_pushvalue(c.L, idx);
        lua_call(c.L, 1, 1);
        // A nil result keeps the value at `idx`, so a hook may change a table in place and return
        // nothing.
        if (!lua_isnil(c.L, -1))
            lua_replace(c.L, idx);
        else
            lua_pop(c.L, 1);
    } else {
        lua_pop(c.L, 1);
    }
    lua_pop(c.L, 1);
}

// `lt` is the Lua type of the value at `idx` (an absolute index).
void encodeNested(Codec& c, const Field* f, int idx, int lt, Sink* s) {
    const Type* t = f->sub;
    if (!t || t->kind != Type::Kind::Message)
        luaL_error(c.L, "field '%s': type '%s' is not loaded", f->name.c_str(),
                   t ? t->name.c_str() : "?");
    if (c.S->opts.encodeHooks) {
        runHook(c, EnvEncodeHooks, t, idx);
        // The hook may have put a value of another Lua type here, so the type is read again and
        // the table check comes after the hook, not before.
        lt = lua_type(c.L, idx);
    }
    if (lt != LUA_TTABLE) fieldError(c, f, "table", idx);
    size_t mark = beginLen(c.L, s);
    encodeMessage(c, t, idx, s);
    endLen(c.L, s, mark);
}

// Accepts a number, a known name, or a string holding a number, in that order. Names are tried
// before numeric text, so "2" becomes the number 2 only when the enum has no value of that name.
int32_t enumValue(Codec& c, const Field* f, int idx) {
    if (lua_type(c.L, idx) == LUA_TNUMBER)
        return int32_t(int64_t(checkInteger(c.L, idx, f->name.c_str())));
    if (lua_type(c.L, idx) != LUA_TSTRING) fieldError(c, f, "enum name or number", idx);
    size_t n;
    const char* s = lua_tolstring(c.L, idx, &n);
    if (f->sub) {
        if (const EnumValue* v = f->sub->enumByName(std::string_view(s, n))) return v->number;
    }
    if (lua_isnumber(c.L, idx)) return int32_t(int64_t(checkInteger(c.L, idx, f->name.c_str())));
    luaL_error(c.L, "field '%s': unknown enum name '%s' of '%s'", f->name.c_str(), s,
               f->sub ? f->sub->name.c_str() : "?");
    return 0;
}

// Writes one value (at the absolute index `idx`, of Lua type `lt`) without its tag; returns
// true when it is the type's zero value.
bool encodeValue(Codec& c, const Field* f, int idx, int lt, Sink* s) {
    lua_State* L = c.L;
    switch (f->type) {
        case FieldType::Bool: {
            if (lt != LUA_TBOOLEAN) fieldError(c, f, "boolean", idx);
            bool b = lua_toboolean(L, idx);
            putVarint(L, s, b);
            return !b;
        }
        case FieldType::Double: {
            if (lt != LUA_TNUMBER && lt != LUA_TSTRING) fieldError(c, f, "number", idx);
            // Numeric text such as "1.5" is accepted. Other text must be refused here, because
            // lua_tonumber would turn it into 0 without an error.
            if (lt == LUA_TSTRING && !lua_isnumber(L, idx)) fieldError(c, f, "number", idx);
            double d = lua_tonumber(L, idx);
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            put64(L, s, bits);
            // Compares the bit pattern, not the value: -0.0 has its sign bit set, so it does not
            // count as zero and is still written.
            return bits == 0;
        }
        case FieldType::Float: {
            if (lt != LUA_TNUMBER && lt != LUA_TSTRING) fieldError(c, f, "number", idx);
            if (lt == LUA_TSTRING && !lua_isnumber(L, idx)) fieldError(c, f, "number", idx);
            float v = float(lua_tonumber(L, idx));
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            put32(L, s, bits);
            return bits == 0;
        }
        case FieldType::String:
        case FieldType::Bytes: {
            if (lt != LUA_TSTRING && lt != LUA_TNUMBER) fieldError(c, f, "string", idx);
            size_t n;
            // lua_tolstring turns a number into a string in its stack slot. That slot is a copy
            // for table fields, so the caller's table keeps its number; encodeMap has to copy its
            // keys for the same reason.
            const char* p = lua_tolstring(L, idx, &n);
            putBytes(L, s, p, n);
            return n == 0;
        }
        case FieldType::Message:
            encodeNested(c, f, idx, lt, s);
            return false;
        case FieldType::Enum: {
            int32_t v = enumValue(c, f, idx);
            // Sign-extended to 64 bits as the wire format asks, so a negative enum value takes ten
            // bytes.
            putVarint(L, s, uint64_t(int64_t(v)));
            return v == 0;
        }
        case FieldType::Group:
            luaL_error(L, "field '%s': groups are not supported", f->name.c_str());
            return false;
        case FieldType::None:
            luaL_error(L, "field '%s': type '%s' is not loaded", f->name.c_str(),
                       f->sub ? f->sub->name.c_str() : "?");
            return false;
        default:
            break;
    }
    // Only the integer types get here; the cases above have all returned or raised an error.
    if (lt != LUA_TNUMBER && lt != LUA_TSTRING) fieldError(c, f, "number", idx);
    bool isSigned = f->type == FieldType::Int64 || f->type == FieldType::Sint64 ||
                    f->type == FieldType::Sfixed64;
    uint64_t v;
    double d;
    // The bounds lie just inside the int64 range (about 9.223e18), so the cast below is defined.
    // NaN fails both comparisons and goes to checkInteger, as do strings and larger numbers.
    if (lt == LUA_TNUMBER && (d = lua_tonumber(L, idx)) > -9.2e18 && d < 9.2e18)
        v = uint64_t(int64_t(d));  // the common case, without the text and range handling
    else
        v = checkInteger(L, idx, f->name.c_str(), isSigned);
    switch (f->type) {
        case FieldType::Int32:
            // The low 32 bits are taken as signed and then widened, so -1 is written as ten bytes.
            // The zero test looks at the same 32 bits that are written.
            putVarint(L, s, uint64_t(int64_t(int32_t(v))));
            return uint32_t(v) == 0;
        case FieldType::Uint32:
            putVarint(L, s, uint32_t(v));
            return uint32_t(v) == 0;
        case FieldType::Sint32:
            // Zigzag interleaves the signs (0, -1, 1, -2 become 0, 1, 2, 3), so small negative
            // numbers stay short.
            putVarint(L, s, wire::zigzag32(int32_t(v)));
            return uint32_t(v) == 0;
        case FieldType::Int64:
        case FieldType::Uint64:
            putVarint(L, s, v);
            return v == 0;
        case FieldType::Sint64:
            putVarint(L, s, wire::zigzag64(int64_t(v)));
            return v == 0;
        case FieldType::Fixed32:
        case FieldType::Sfixed32:
            put32(L, s, uint32_t(v));
            return uint32_t(v) == 0;
        default:
            put64(L, s, v);
            return v == 0;
    }
}

// Writes each pair of the Lua table as one message with the key as field 1 and the value as field
// 2. encodeValue's zero result is ignored, so zero keys and values are written too. The pairs come
// in lua_next's order, which is unspecified, so equal maps may give different bytes.
void encodeMap(Codec& c, const Field* f, int idx, Sink* s) {
    lua_State* L = c.L;
    const Field* kf = f->sub->fieldByNumber(1);
    const Field* vf = f->sub->fieldByNumber(2);
    if (!kf || !vf) luaL_error(L, "field '%s': malformed map entry type", f->name.c_str());
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        int v = lua_gettop(L), k = v - 1;
        putTag(L, s, uint32_t(f->number), wire::Len);
        size_t mark = beginLen(L, s);
        // Keys are copied first: converting a number key in place would break lua_next.
        lua_pushvalue(L, k);
        putTag(L, s, uint32_t(kf->number), kf->wire);
        // v + 1 is the copy of the key just pushed; any conversion happens there and the original
        // at k stays as lua_next needs it.
        encodeValue(c, kf, v + 1, lua_type(L, v + 1), s);
        lua_pop(L, 1);
        putTag(L, s, uint32_t(vf->number), vf->wire);
        encodeValue(c, vf, v, lua_type(L, v), s);
        endLen(L, s, mark);
        // Drops the value and keeps the key on top, where the next lua_next takes it.
        lua_settop(L, k);
    }
}

void encodeRepeated(Codec& c, const Field* f, int idx, Sink* s) {
    lua_State* L = c.L;
    if (!lua_istable(L, idx)) fieldError(c, f, "table", idx);
    if (f->sub && f->sub->isMap && f->type == FieldType::Message) return encodeMap(c, f, idx, s);
    // The length operator sets the count. A nil inside that length is not skipped: for a scalar
    // field it reaches encodeValue and raises a type error.
    int n = int(lua_objlen(L, idx));
    // An empty array writes nothing at all, not even a tag with length zero for a packed field.
    if (n == 0) return;
    int slot = lua_gettop(L) + 1;  // where each element lands
    if (f->packed) {
        // One tag and one length cover the whole run. Field 4 holding the int32 values 1, 2, 3
        // becomes 22 03 01 02 03.
        putTag(L, s, uint32_t(f->number), wire::Len);
        size_t mark = beginLen(L, s);
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, i);
            encodeValue(c, f, slot, lua_type(L, slot), s);
            lua_settop(L, slot - 1);
        }
        endLen(L, s, mark);
        return;
    }
    uint32_t wt = f->wire;
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, idx, i);
        putTag(L, s, uint32_t(f->number), wt);
        encodeValue(c, f, slot, lua_type(L, slot), s);
        lua_settop(L, slot - 1);
    }
}

void encodeField(Codec& c, const Field* f, int idx, int lt, Sink* s) {
    if (f->repeated) return encodeRepeated(c, f, idx, s);
    // Whether the value is zero is known only after it has been written, so tag and value go out
    // first and are dropped by setting size back to this mark. Array elements do not pass through
    // here, so their zeros are kept.
    size_t mark = s->size;
    putTag(c.L, s, uint32_t(f->number), f->wire);
    bool zero = encodeValue(c, f, idx, lt, s);
    // proto3 singular scalars without presence are not written when zero.
    if (zero && !f->presence && !c.S->opts.encodeDefaults) s->size = mark;
}

// Opens one nesting level; the caller closes it with --c.depth when done. Nested messages are
// plain C++ recursion inside one Lua call and share its stack, so each level has to ask for its
// own slots instead of relying on LUA_MINSTACK.
void enter(Codec& c) {
    if (++c.depth > kMaxDepth)
        luaL_error(c.L, "message nesting too deep (over %d levels)", kMaxDepth);
    luaL_checkstack(c.L, 12, "message nesting too deep");
}

// ---------------------------------------------------------------- decoding

[[noreturn]] void wireError(Codec& c, const Type* t, const char* what) {
    luaL_error(c.L, "invalid wire data for '%s': %s", t->name.c_str(), what);
    __builtin_unreachable();
}

// Pushes an enum value as its name (when known and names are wanted) or its number.
void pushEnum(Codec& c, const Type* e, int32_t v) {
    if (c.S->opts.enumAsName && e) {
        // A number the enum does not list falls through and is pushed as a number, so the value is
        // not lost.
        if (const EnumValue* ev = e->enumByNumber(v)) {
            pushKey(c, ev->key);
            return;
        }
    }
    lua_pushnumber(c.L, v);
}

// Reads one non-message value of `f` with wire type `wt` and pushes it.
const uint8_t* pushScalar(Codec& c, const Type* owner, const Field* f, uint32_t wt,
                          const uint8_t* p, const uint8_t* end) {
    lua_State* L = c.L;
    uint64_t v = 0;
    // The wire type decides how many bytes are consumed, and the field type below only how the
    // bits are read. Callers have already matched the two.
    if (wt == wire::Varint) {
        p = wire::readVarint(p, end, &v);
        if (!p) wireError(c, owner, "truncated varint");
    } else if (wt == wire::I32) {
        if (end - p < 4) wireError(c, owner, "truncated fixed32");
        v = wire::load32(p);
        p += 4;
    } else if (wt == wire::I64) {
        if (end - p < 8) wireError(c, owner, "truncated fixed64");
        v = wire::load64(p);
        p += 8;
    } else {
        p = wire::readVarint(p, end, &v);
        // The length is compared with the bytes that remain. Adding it to p first could overflow
        // for a huge length.
        if (!p || v > uint64_t(end - p)) wireError(c, owner, "bad length");
        lua_pushlstring(L, reinterpret_cast<const char*>(p), size_t(v));
        return p + v;
    }
    auto mode = c.S->opts.int64;
    switch (f->type) {
        case FieldType::Bool:
            lua_pushboolean(L, v != 0);
            break;
        case FieldType::Int32:
        case FieldType::Sfixed32:
            // Taking the low 32 bits undoes the sign extension: the ten-byte form of -1 comes back
            // as -1.
            lua_pushnumber(L, int32_t(v));
            break;
        case FieldType::Uint32:
        case FieldType::Fixed32:
            lua_pushnumber(L, uint32_t(v));
            break;
        case FieldType::Sint32:
            lua_pushnumber(L, wire::unzigzag32(uint32_t(v)));
            break;
        case FieldType::Int64:
        case FieldType::Sfixed64:
            // The flag says whether the 64 bits are unsigned; `mode` selects how the integer is
            // presented to Lua.
            pushInt64(L, v, false, mode);
            break;
        case FieldType::Uint64:
        case FieldType::Fixed64:
            pushInt64(L, v, true, mode);
            break;
        case FieldType::Sint64:
            pushInt64(L, uint64_t(wire::unzigzag64(v)), false, mode);
            break;
        case FieldType::Enum:
            pushEnum(c, f->sub, int32_t(v));
            break;
        case FieldType::Float: {
            float x;
            uint32_t bits = uint32_t(v);
            std::memcpy(&x, &bits, 4);
            lua_pushnumber(L, x);
            break;
        }
        case FieldType::Double: {
            double x;
            std::memcpy(&x, &v, 8);
            lua_pushnumber(L, x);
            break;
        }
        default:
            lua_pushnil(L);
            break;
    }
    return p;
}

// Pushes the value of one field occurrence (a message value becomes a decoded table).
const uint8_t* pushValue(Codec& c, const Type* owner, const Field* f, uint32_t wt, const uint8_t* p,
                         const uint8_t* end, int existing) {
    if (f->type != FieldType::Message) return pushScalar(c, owner, f, wt, p, end);
    uint64_t len;
    p = wire::readVarint(p, end, &len);
    if (!p || len > uint64_t(end - p)) wireError(c, owner, "bad length");
    if (!f->sub || f->sub->kind != Type::Kind::Message)
        luaL_error(c.L, "field '%s': type '%s' is not loaded", f->name.c_str(),
                   f->sub ? f->sub->name.c_str() : "?");
    // The nested decode gets only its own `len` bytes, so it cannot read into the fields that
    // follow. `existing` is the stack index of a table to merge into, or 0 for a new one.
    pushMessage(c, f->sub, p, p + len, existing);
    return p + len;
}

// Pushes the array of a repeated field in `tbl`, creating it when absent.
int pushArray(Codec& c, const Field* f, int tbl) {
    lua_State* L = c.L;
    pushKey(c, f->key);
    lua_rawget(L, tbl);
    // Anything but a table under the key is replaced by a new array. The array stays on the stack
    // at the returned index and the caller pops it.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        pushKey(c, f->key);
        lua_pushvalue(L, -2);
        lua_rawset(L, tbl);
    }
    return lua_gettop(L);
}

const uint8_t* decodeMapEntry(Codec& c, const Type* owner, const Field* f, const uint8_t* p,
                              const uint8_t* end, int map) {
    lua_State* L = c.L;
    uint64_t len;
    p = wire::readVarint(p, end, &len);
    if (!p || len > uint64_t(end - p)) wireError(c, owner, "bad length");
    const uint8_t* q = p;
    const uint8_t* qend = p + len;
    const Type* et = f->sub;
    const Field* kf = et->fieldByNumber(1);
    const Field* vf = et->fieldByNumber(2);
    if (!kf || !vf) luaL_error(L, "field '%s': malformed map entry type", f->name.c_str());
    // The key lives at base + 1 and the value at base + 2, so the entry's field number is also the
    // slot offset used by lua_replace below. A part sent twice overwrites the first.
    int base = lua_gettop(L);
    lua_pushnil(L);  // key
    lua_pushnil(L);  // value
    // The entry counts as a nesting level of its own, and the depth left for skipped values
    // shrinks with it.
    enter(c);
    while (q < qend) {
        uint64_t tag;
        q = wire::readVarint(q, qend, &tag);
        if (!q || tag > 0xffffffffu) wireError(c, et, "bad tag");
        uint32_t wt = uint32_t(tag & 7), num = uint32_t(tag >> 3);
        const Field* ef = num == 1 ? kf : num == 2 ? vf : nullptr;
        if (!ef || wt != ef->wire) {
            q = wire::skipValue(q, qend, wt, num, kMaxDepth - c.depth);
            if (!q) wireError(c, et, "bad field");
            continue;
        }
        q = pushValue(c, et, ef, wt, q, qend, 0);
        lua_replace(L, base + int(num));
    }
    --c.depth;
    // A sender may leave out either part, and a nil key would make lua_rawset raise an error. With
    // zero defaults, an empty entry of an int32 to int32 map sets [0] = 0.
    if (lua_isnil(L, base + 1)) {
        pushDefault(c, kf);
        lua_replace(L, base + 1);
    }
    if (lua_isnil(L, base + 2)) {
        if (vf->type == FieldType::Message && vf->sub && vf->sub->kind == Type::Kind::Message)
            pushMessage(c, vf->sub, nullptr, nullptr, 0);
        else
            pushDefault(c, vf);
        lua_replace(L, base + 2);
    }
    // Pops key and value together. A key that arrives again overwrites the earlier entry, so the
    // last one wins.
    lua_rawset(L, map);
    return qend;
}

// What the decode of one table knows about the keys it has set, so that it need not look them
// up again. Only a table this decode created qualifies (nothing else can have set its keys or
// reached its arrays), only the first 64 fields by number are tracked, and only while the
// type's layout stays as it was: a hook may reload the type in the middle of a decode.
struct Seen {
    // True only while the bits below can be trusted; once cleared, it is not set again during this
    // decode.
    bool exact = false;
    // The type's layout number when the table was created. A different number now means f->order
    // may refer to another field.
    uint64_t layout = 0;
    uint64_t bits = 0;

    // Not const: noticing a changed layout switches the tracking off for the rest of the decode.
    bool tracks(const Type* t, const Field* f) {
        if (exact && layout != t->layout) exact = false;
        return exact && f->order < 64;
    }
    // 1: set, 0: absent, -1: unknown (look it up).
    int has(const Type* t, const Field* f) { return tracks(t, f) ? int(bits >> f->order & 1) : -1; }
    void mark(const Type* t, const Field* f) {
        if (tracks(t, f)) bits |= uint64_t(1) << f->order;
    }
};

// Arrays and maps are created at the size the data shows, so filling them never rehashes.
constexpr int kMaxPresize = 1 << 12;

// The number of values in a packed run of `f`'s scalars.
int packedCount(const Field* f, const uint8_t* p, const uint8_t* end) {
    // Fixed-width runs divide evenly: 12 bytes of fixed32 hold 3 values. The result only sizes the
    // array.
    if (f->wire == wire::I32) return int((end - p) / 4);
    if (f->wire == wire::I64) return int((end - p) / 8);
    int n = 0;
    // Each varint ends in its one byte below 0x80, so counting those counts values: 96 01 03 holds
    // two, 150 and 3.
    for (; p < end; ++p) n += *p < 0x80;
    return n;
}

// The number of occurrences of `tag` one after another from `p` (just after the first tag).
int runLength(const uint8_t* p, const uint8_t* end, uint64_t tag) {
    int n = 0;
    auto wt = uint32_t(tag & 7), num = uint32_t(tag >> 3);
    while (n < kMaxPresize) {
        ++n;
        // Steps over values without decoding them. Broken data just ends the count, since this is
        // a size hint and the real decode reports the error when it gets there.
        p = wire::skipValue(p, end, wt, num, 0);
        uint64_t next;
        if (!p || p >= end || !(p = wire::readVarint(p, end, &next)) || next != tag) break;
    }
    return n;
}

// Pushes a new array (or map) of `f` sized for `n` values and stores it in `tbl`.
int newArray(Codec& c, const Type* t, const Field* f, int tbl, int n, bool map, Seen& seen) {
    lua_State* L = c.L;
    // The cap bounds what one field can allocate up front; a longer run simply grows the table as
    // usual.
    n = n < kMaxPresize ? n : kMaxPresize;
    lua_createtable(L, map ? 0 : n, map ? n : 0);
    pushKey(c, f->key);
    lua_pushvalue(L, -2);
    // Stored in the message before it is filled, so later occurrences of the field find the same
    // table through pushArray.
    lua_rawset(L, tbl);
    seen.mark(t, f);
    return lua_gettop(L);
}

const uint8_t* decodePacked(Codec& c, const Type* owner, const Field* f, const uint8_t* p,
                            const uint8_t* end, int tbl, Seen& seen) {
    lua_State* L = c.L;
    uint64_t len;
    p = wire::readVarint(p, end, &len);
    if (!p || len > uint64_t(end - p)) wireError(c, owner, "bad length");
    const uint8_t* pend = p + len;
    int arr, n = 0;
    // Only a field known to be absent gets a new array. Otherwise the values are added after those
    // already there, so a field sent in several packed pieces, or partly unpacked, keeps all of
    // them in order.
    if (seen.has(owner, f) == 0) {
        arr = newArray(c, owner, f, tbl, packedCount(f, p, pend), false, seen);
    } else {
        arr = pushArray(c, f, tbl);
        n = int(lua_objlen(L, arr));
    }
    uint32_t wt = f->wire;
    while (p < pend) {
        // Bounded by the run's own end, so a value that crosses it raises an error instead of
        // taking bytes from the next field.
        p = pushScalar(c, owner, f, wt, p, pend);
        lua_rawseti(L, arr, ++n);
    }
    lua_pop(L, 1);
    return pend;
}

// The array (or map) of the repeated field whose values are arriving one after another, kept
// on the stack for the run, with its length counted here. Used on tables this decode created.
struct Run {
    // Null when no run is open.
    const Field* f = nullptr;
    // Absolute stack index of the array; closeRun cuts the stack back to just below it.
    int arr = 0;
    // Elements stored so far; maps do not use it.
    int n = 0;
};

void openRun(Codec& c, const Type* t, const Field* f, int tbl, uint64_t tag, const uint8_t* p,
             const uint8_t* end, Seen& seen, Run& run) {
    bool map = f->type == FieldType::Message && f->sub && f->sub->isMap;
    run.f = f;
    run.n = 0;
    // When fields interleave as A, B, A, the second run of A finds its array by lookup and
    // continues from its measured length.
    if (seen.has(t, f) == 0) {
        run.arr = newArray(c, t, f, tbl, runLength(p, end, tag), map, seen);
    } else {
        run.arr = pushArray(c, f, tbl);
        if (!map) run.n = int(lua_objlen(c.L, run.arr));
    }
}

void closeRun(lua_State* L, Run& run) {
    if (!run.f) return;
    lua_settop(L, run.arr - 1);
    run.f = nullptr;
}

// One occurrence of a repeated field on a table that others may see: looked up every time.
const uint8_t* appendShared(Codec& c, const Type* t, const Field* f, uint32_t wt, const uint8_t* p,
                            const uint8_t* end, int tbl) {
    lua_State* L = c.L;
    int arr = pushArray(c, f, tbl);
    if (f->type == FieldType::Message && f->sub && f->sub->isMap) {
        p = decodeMapEntry(c, t, f, p, end, arr);
    } else {
        p = pushValue(c, t, f, wt, p, end, 0);
        lua_rawseti(L, arr, int(lua_objlen(L, arr)) + 1);
    }
    lua_pop(L, 1);
    return p;
}

// One occurrence of a singular field.
const uint8_t* setSingle(Codec& c, const Type* t, const Field* f, uint32_t wt, const uint8_t* p,
                         const uint8_t* end, int tbl, Seen& seen) {
    lua_State* L = c.L;
    int existing = 0;
    // Skips the lookup only when the field is known to be absent; "unknown" still has to look.
    if (f->type == FieldType::Message && seen.has(t, f) != 0) {
        // A message field seen twice merges into the first one.
        pushKey(c, f->key);
        lua_rawget(L, tbl);
        if (lua_istable(L, -1))
            existing = lua_gettop(L);
        else
            lua_pop(L, 1);
    }
    // The key goes below the value so that lua_rawset takes both. When merging, pushMessage pushes
    // the existing table once more; storing it again matters because a decode hook may have
    // replaced it. The first copy is popped afterwards.
    pushKey(c, f->key);
    p = pushValue(c, t, f, wt, p, end, existing);
    lua_rawset(L, tbl);
    seen.mark(t, f);
    if (existing) lua_pop(L, 1);
    if (f->oneof >= 0 && size_t(f->oneof) < t->oneofs.size()) {
        const Oneof& o = t->oneofs[size_t(f->oneof)];
        // A oneof named like a field sets that field's key too.
        if (seen.exact && t->fieldByName(o.name)) seen.exact = false;
        // Records which member arrived: for a oneof `choice` with field `a`, the table gets its
        // value under `a` and the name "a" under `choice`.
        pushKey(c, o.key);
        pushKey(c, f->key);
        lua_rawset(L, tbl);
    }
    return p;
}

void decodeInto(Codec& c, const Type* t, const uint8_t* p, const uint8_t* end, int tbl,
                Seen& seen) {
    lua_State* L = c.L;
    Run run;
    // Each pass reads one tag and hands `p` to the reader for that kind of field, which returns
    // the position after the value. The helpers leave the stack balanced, so an open run's array
    // stays in place while singular or unknown fields pass by.
    while (p < end) {
        uint64_t tag;
        p = wire::readVarint(p, end, &tag);
        // Tags must fit 32 bits, and field number 0 is not valid in the wire format.
        if (!p || tag > 0xffffffffu || (tag >> 3) == 0) wireError(c, t, "bad tag");
        uint32_t wt = uint32_t(tag & 7), num = uint32_t(tag >> 3);
        const Field* f = t->fieldByNumber(num);
        uint32_t expect = f ? f->wire : 0;
        // f->wire is the element's wire type, so a repeated scalar is accepted packed or unpacked,
        // however it was declared. The wire format requires readers to take both.
        if (f && f->repeated && wt == wire::Len && expect != wire::Len && isPackable(f->type)) {
            // decodePacked may append to the very array the run is counting, which would leave
            // run.n behind. Closing the run makes the next one measure the length again.
            closeRun(L, run);
            p = decodePacked(c, t, f, p, end, tbl, seen);
            continue;
        }
        if (!f || wt != expect || f->type == FieldType::Group || f->type == FieldType::None) {
            // Unknown fields, and known ones sent with another wire type, are skipped.
            p = wire::skipValue(p, end, wt, num, kMaxDepth - c.depth);
            if (!p) wireError(c, t, "bad field");
            continue;
        }
        if (!f->repeated) {
            p = setSingle(c, t, f, wt, p, end, tbl, seen);
            continue;
        }
        // Can turn false in the middle of a message, when a hook reloads the type; any run still
        // open is then closed before the slower path.
        if (!seen.exact) {
            closeRun(L, run);
            p = appendShared(c, t, f, wt, p, end, tbl);
            continue;
        }
        if (run.f != f) {
            closeRun(L, run);
            openRun(c, t, f, tbl, tag, p, end, seen, run);
        }
        if (f->type == FieldType::Message && f->sub && f->sub->isMap) {
            p = decodeMapEntry(c, t, f, p, end, run.arr);
        } else {
            p = pushValue(c, t, f, wt, p, end, 0);
            lua_rawseti(L, run.arr, ++run.n);
        }
    }
    // Brings the stack back to the message table on top, which the caller relies on.
    closeRun(L, run);
}

bool fieldAbsent(Codec& c, const Field* f, int tbl) {
    pushKey(c, f->key);
    lua_rawget(c.L, tbl);
    bool absent = lua_isnil(c.L, -1);
    lua_pop(c.L, 1);
    return absent;
}

void fillDefaults(Codec& c, const Type* t, int tbl, Seen& seen) {
    const Options& o = c.S->opts;
    // Scalar defaults are stored for every type under Always, and only for proto3 types under
    // Auto.
    bool scalars = o.defaults == Options::Defaults::Always ||
                   (o.defaults == Options::Defaults::Auto && t->proto3);
    // Indexed: a hook may reload or clear the type while its fields are walked.
    for (size_t i = 0; i < t->sorted.size(); ++i) {
        const Field* f = t->sorted[i];
        bool isMessage = f->type == FieldType::Message;
        // Arrays and messages have their own switches. The depth limit of 16 ends the recursion
        // for a type that contains itself. Scalars in a oneof are left out, since a filled default
        // would look like a chosen member.
        bool wanted = f->repeated ? o.defaultArray
                      : isMessage ? o.defaultMessage && c.depth < 16
                                  : scalars && f->oneof < 0 &&
                                        (o.defaults == Options::Defaults::Always || !f->presence);
        if (!wanted) continue;
        int has = seen.has(t, f);
        // -1 means unknown, so the table itself is asked; 1 means the decode has set the field.
        if (has < 0 ? !fieldAbsent(c, f, tbl) : has) continue;
        pushKey(c, f->key);
        if (f->repeated)
            lua_newtable(c.L);
        else if (isMessage && f->sub && f->sub->kind == Type::Kind::Message)
            pushMessage(c, f->sub, nullptr, nullptr, 0);
        else if (isMessage)
            lua_pushnil(c.L);
        else
            pushDefault(c, f);
        // For a message whose type is not loaded the value is nil, so this leaves the key absent.
        lua_rawset(c.L, tbl);
    }
    // Instead of copying defaults into each message, all messages of a type share one metatable,
    // cached by type id, whose __index is the shared defaults table. Absent scalars then read as
    // their defaults without being stored.
    if (o.defaults == Options::Defaults::Metatable) {
        lua_rawgeti(c.L, c.env, EnvMetas);
        lua_rawgeti(c.L, -1, t->id);
        if (!lua_istable(c.L, -1)) {
            lua_pop(c.L, 1);
            lua_createtable(c.L, 0, 1);
            pushDefaultsTable(c, t);
            lua_setfield(c.L, -2, "__index");
            lua_pushvalue(c.L, -1);
            lua_rawseti(c.L, -3, t->id);
        }
        lua_setmetatable(c.L, tbl);
        lua_pop(c.L, 1);
    }
}

void runDecodeHook(Codec& c, const Type* t, int idx) {
    if (c.S->opts.decodeHooks) runHook(c, EnvDecodeHooks, t, idx);
}

}  // namespace

// Writes the fields in the order of t->sorted, not in the Lua table's order, and ignores keys the
// type does not know. The caller writes any length prefix, as encodeNested does.
void encodeMessage(Codec& c, const Type* t, int tbl, Sink* s) {
    lua_State* L = c.L;
    enter(c);
    int slot = lua_gettop(L) + 1;  // where each field's value lands
    // Indexed: a hook may reload or clear the type while its fields are walked.
    for (size_t i = 0; i < t->sorted.size(); ++i) {
        const Field* f = t->sorted[i];
        pushKey(c, f->key);
        // A raw read bypasses __index, so defaults supplied by a metatable are not mistaken for
        // set fields and written.
        lua_rawget(L, tbl);
        int lt = lua_type(L, slot);
        if (lt != LUA_TNIL) encodeField(c, f, slot, lt, s);
        lua_settop(L, slot - 1);
    }
    --c.depth;
}

// Encodes a message from stack values instead of a table: the i-th field of t->sorted is read from
// first + i. With first 2 and count 3, slots 2, 3 and 4 are used. A nil leaves its field out, and
// values beyond the last field are ignored.
void encodeFields(Codec& c, const Type* t, int first, int count, Sink* s) {
    enter(c);
    // Indexed: a hook may reload or clear the type while its fields are walked.
    for (size_t i = 0; i < t->sorted.size() && i < size_t(count); ++i) {
        const Field* f = t->sorted[i];
        int idx = first + int(i);
        int lt = lua_type(c.L, idx);
        if (lt != LUA_TNIL) encodeField(c, f, idx, lt, s);
    }
    --c.depth;
}

// Leaves one value on the stack: a new table when `target` is 0, otherwise the table at `target`,
// merged into. A null `p` means no data, which gives a message of defaults only.
void pushMessage(Codec& c, const Type* t, const uint8_t* p, const uint8_t* end, int target) {
    enter(c);
    if (target)
        lua_pushvalue(c.L, target);
    else
        lua_createtable(c.L, 0, int(t->sorted.size() < 32 ? t->sorted.size() : 32));
    int tbl = lua_gettop(c.L);
    Seen seen;
    // A table passed in may already have keys this decode knows nothing about, so for it `seen`
    // stays inexact and each check looks the key up.
    if (!target) seen = {true, t->layout, 0};
    if (p) decodeInto(c, t, p, end, tbl, seen);
    // Defaults come after the data so that they fill only what is still absent, and the hook comes
    // last so that it sees the finished table. The hook's result, if any, replaces the table on
    // the stack.
    fillDefaults(c, t, tbl, seen);
    runDecodeHook(c, t, tbl);
    --c.depth;
}

void pushDefault(Codec& c, const Field* f) {
    lua_State* L = c.L;
    auto mode = c.S->opts.int64;
    switch (f->type) {
        case FieldType::Bool:
            lua_pushboolean(L, f->defaultInt != 0);
            break;
        case FieldType::Float:
        case FieldType::Double:
            lua_pushnumber(L, f->defaultReal);
            break;
        case FieldType::String:
        case FieldType::Bytes:
            lua_pushlstring(L, f->defaultText.data(), f->defaultText.size());
            break;
        case FieldType::Int64:
        case FieldType::Sint64:
        case FieldType::Sfixed64:
            pushInt64(L, uint64_t(f->defaultInt), false, mode);
            break;
        case FieldType::Uint64:
        case FieldType::Fixed64:
            pushInt64(L, uint64_t(f->defaultInt), true, mode);
            break;
        case FieldType::Enum: {
            const Type* e = f->sub;
            const EnumValue* v = nullptr;
            // Tries the declared default name, then the enum's first value, then plain 0 when the
            // enum is not loaded or has no values.
            if (e && !f->defaultText.empty()) v = e->enumByName(f->defaultText);
            if (!v && e && !e->values.empty()) v = &e->values.front();
            if (!v)
                lua_pushnumber(L, 0);
            else if (c.S->opts.enumAsName)
                pushKey(c, v->key);
            else
                lua_pushnumber(L, v->number);
            break;
        }
        case FieldType::Message:
        case FieldType::Group:
        case FieldType::None:
            lua_pushnil(L);
            break;
        default:
            // The 32-bit integer types, whose values a double holds exactly.
            lua_pushnumber(L, double(f->defaultInt));
            break;
    }
}

// Builds the defaults table once per type id and afterwards pushes the cached one. The same table
// is handed out each time, so changing it changes the defaults seen by every user of that type.
void pushDefaultsTable(Codec& c, const Type* t) {
    lua_State* L = c.L;
    lua_rawgeti(L, c.env, EnvDefaults);
    lua_rawgeti(L, -1, t->id);
    if (lua_istable(L, -1)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    // Indexed: a hook may reload or clear the type while its fields are walked.
    for (size_t i = 0; i < t->sorted.size(); ++i) {
        const Field* f = t->sorted[i];
        // Arrays and messages would be tables shared between all messages of the type, where a
        // write through one would show in the others. Oneof members stay nil so that an unset one
        // can be told apart.
        if (f->repeated || f->type == FieldType::Message || f->oneof >= 0) continue;
        pushKey(c, f->key);
        pushDefault(c, f);
        lua_rawset(L, -3);
    }
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, t->id);
    // Removes the cache table from below the result, so exactly one value is left, as on the
    // cached path.
    lua_remove(L, -2);
}

}  // namespace codecs::pb
