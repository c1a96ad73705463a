// The pb wire sub-modules: `pb.slice` (reader), `pb.buffer` (writer), `pb.conv` and `pb.io`.
#include "codecs/PbWire.h"

#include <cstdio>
#include <cstring>

#include "codecs/Wire.h"

namespace codecs::pb {

namespace {

// Works only in functions that carry the pb holder as upvalue 1, which openModule gives to each
// function it registers. Slot 1 of the holder is the state in use, so a changed option takes
// effect at the next call.
Options::Int64 int64Mode(lua_State* L) {
    // The current state's option, read without disturbing the stack.
    lua_rawgeti(L, lua_upvalueindex(1), 1);
    auto* S = static_cast<PbState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // Slot 1 may hold something other than a userdata; lua_touserdata then gives null and 64-bit
    // values fall back to plain numbers.
    return S ? S->opts.int64 : Options::Int64::Number;
}

// ------------------------------------------------------------------ slice

PbSlice* checkSlice(lua_State* L, int idx) {
    return static_cast<PbSlice*>(luaL_checkudata(L, idx, kSliceMeta));
}

// Innermost open view. Needs level >= 1, which liveSlice ensures, and the pointer goes stale once
// pushViews reallocates the array.
SliceView* view(PbSlice* s) {
    return &s->views[s->level - 1];
}

// Makes room for `need` views without changing level. Capacity starts at 8 and doubles, so
// entering a ninth view grows it to 16; the 1024 limit bounds both the nesting and the doubling.
void pushViews(lua_State* L, PbSlice* s, int need) {
    if (need <= s->cap) return;
    if (need > 1024) luaL_error(L, "slice nesting too deep");
    int cap = s->cap ? s->cap * 2 : 8;
    while (cap < need) cap *= 2;
    auto* v = static_cast<SliceView*>(std::realloc(s->views, sizeof(SliceView) * size_t(cap)));
    // The old array is still owned by the slice when realloc fails, so s->views is replaced only
    // after this check.
    if (!v) luaL_error(L, "not enough memory");
    s->views = v;
    s->cap = cap;
}

// Points the slice at the bytes of the value at `idx` (a string, or bytes copied to one),
// ranged by the arguments after it; the string is kept in the environment.
void setSource(lua_State* L, PbSlice* s, int sliceIdx, int idx) {
    const char* p = "";
    size_t n = 0;
    if (!lua_isnoneornil(L, idx)) {
        if (!toBytes(L, idx, &p, &n)) luaL_typerror(L, idx, "string");
        // Bytes of a buffer or another slice are copied into a new Lua string, because a buffer's
        // storage can move or be freed while the slice still points at it. A string argument is
        // shared as it is.
        if (lua_type(L, idx) != LUA_TSTRING)
            lua_pushlstring(L, p, n);
        else
            lua_pushvalue(L, idx);
    } else {
        lua_pushliteral(L, "");
    }
    // From here p points into the Lua string itself, not into the argument's storage, so the views
    // stay tied to the object that the environment table keeps alive.
    p = lua_tolstring(L, -1, &n);
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, sliceIdx);
    // The stack is back to its height at entry before the range is read. Otherwise an absent range
    // argument at idx + 1 could be mistaken for a value pushed here.
    lua_pop(L, 1);
    size_t from, to;
    rangeArgs(L, idx + 1, n, &from, &to);
    pushViews(L, s, 1);
    s->level = 1;
    // Fields are start, pos and end. With 10 source bytes and the range 3, 6 the view covers
    // offsets 2 up to 6, so it has 4 bytes and reading begins at its first one.
    s->views[0] = {p + from, p + from, p + to};
}

// Doubles as the first half of slice_delete, so it resets the fields after freeing: the collector
// calls it again later on the same slice, and freeing a null pointer does nothing.
int sliceGc(lua_State* L) {
    PbSlice* s = checkSlice(L, 1);
    std::free(s->views);
    s->views = nullptr;
    s->cap = 0;
    s->level = 0;
    return 0;
}

// Leaves the new userdata on the stack with level 0 and no views; setSource has to follow to give
// it a source. The fields are cleared before the metatable is attached, since sliceGc may run on
// the object from then on.
PbSlice* newSlice(lua_State* L) {
    auto* s = static_cast<PbSlice*>(lua_newuserdata(L, sizeof(PbSlice)));
    *s = PbSlice{nullptr, 0, 0};
    luaL_getmetatable(L, kSliceMeta);
    lua_setmetatable(L, -2);
    return s;
}

int slice_new(lua_State* L) {
    // __call passes the module table as the first argument, so the source is then at 2. Inserting
    // the new slice at the bottom shifts it one further, hence arg + 1 below.
    int arg = lua_istable(L, 1) ? 2 : 1;  // slice.new(...) or slice(...) through __call
    PbSlice* s = newSlice(L);
    lua_insert(L, 1);
    setSource(L, s, 1, arg + 1);
    lua_settop(L, 1);
    return 1;
}

// Drops all nested views and starts again on a new source, reusing the view array. Returns the
// slice itself so calls can be chained.
int slice_reset(lua_State* L) {
    PbSlice* s = checkSlice(L, 1);
    setSource(L, s, 1, 2);
    lua_settop(L, 1);
    return 1;
}

// Frees the view array, then installs a single empty view so that later calls find level 1 and no
// bytes to read.
int slice_delete(lua_State* L) {
    sliceGc(L);
    PbSlice* s = checkSlice(L, 1);
    pushViews(L, s, 1);
    s->level = 1;
    s->views[0] = {"", "", ""};
    lua_settop(L, 1);
    return 1;
}

// Keeps a deleted slice usable as an empty one.
PbSlice* liveSlice(lua_State* L, int idx) {
    PbSlice* s = checkSlice(L, idx);
    // At level 0 view() would index the element before the array, so an empty outermost view is
    // put in place first.
    if (s->level == 0) {
        pushViews(L, s, 1);
        s->level = 1;
        s->views[0] = {"", "", ""};
    }
    return s;
}

// Without an argument, returns the nesting depth. With one, returns position, start and end of
// that view, where -1 means the innermost, or nothing when there is no such level.
int slice_level(lua_State* L) {
    PbSlice* s = liveSlice(L, 1);
    if (lua_isnoneornil(L, 2)) {
        lua_pushinteger(L, s->level);
        return 1;
    }
    int n = int(luaL_checkinteger(L, 2));
    if (n < 0) n += s->level + 1;
    if (n < 1 || n > s->level) return 0;
    const SliceView& v = s->views[n - 1];
    // Positions count from the start of the outermost view and are 1-based, with an inclusive end.
    // An inner view over offsets 2 up to 5 that has not been read yet gives 3, 3, 5.
    const char* base = s->views[0].start;
    lua_pushinteger(L, lua_Integer(v.pos - base + 1));
    lua_pushinteger(L, lua_Integer(v.start - base + 1));
    lua_pushinteger(L, lua_Integer(v.end - base));
    return 3;
}

// Opens a nested view. Without arguments it reads a varint length at the current position and
// takes that many bytes; with arguments it takes a range counted from the start of the current
// view, whatever has been read so far.
int slice_enter(lua_State* L) {
    PbSlice* s = liveSlice(L, 1);
    // A copy rather than a pointer, because pushViews below may move the array.
    SliceView cur = *view(s);
    SliceView inner;
    if (lua_isnoneornil(L, 2)) {
        uint64_t len;
        auto* p = reinterpret_cast<const uint8_t*>(cur.pos);
        auto* end = reinterpret_cast<const uint8_t*>(cur.end);
        p = wire::readVarint(p, end, &len);
        // Returns no values when the length is cut short or runs past the view. Nothing has been
        // changed yet, so the position stays in front of the length.
        if (!p || len > uint64_t(end - p)) return 0;
        auto* q = reinterpret_cast<const char*>(p);
        inner = {q, q, q + len};
    } else {
        size_t from, to;
        rangeArgs(L, 2, size_t(cur.end - cur.start), &from, &to);
        inner = {cur.start + from, cur.start + from, cur.start + to};
    }
    pushViews(L, s, s->level + 1);
    // The outer view is moved past the inner bytes on entry, not on leaving. slice_leave therefore
    // only has to lower the level, even if the inner view was not read to its end.
    s->views[s->level - 1].pos = inner.end;
    s->views[s->level++] = inner;
    lua_settop(L, 1);
    return 1;
}

// Closes up to n views, one by default, and stops at the outermost, which is never closed. Returns
// the slice and the level reached; zero or a negative count closes nothing.
int slice_leave(lua_State* L) {
    PbSlice* s = liveSlice(L, 1);
    int n = int(luaL_optinteger(L, 2, 1));
    while (n-- > 0 && s->level > 1) --s->level;
    lua_settop(L, 1);
    lua_pushinteger(L, s->level);
    return 2;
}

// Reads values described by `fmt` from the current view; stops with a nil at the first value
// that does not fit. Returns the number of values pushed.
int readFormat(lua_State* L, PbSlice* s, const char* fmt, int arg) {
    // Stays valid through the loop, which moves the position but neither enters nor leaves a view.
    SliceView* v = view(s);
    auto mode = int64Mode(L);
    int pushed = 0;
    for (; *fmt; ++fmt) {
        // A long format can push more values than the stack slots Lua guarantees a C function, so
        // room is claimed on each step.
        luaL_checkstack(L, 2, "too many values");
        auto* p = reinterpret_cast<const uint8_t*>(v->pos);
        auto* end = reinterpret_cast<const uint8_t*>(v->end);
        uint64_t x = 0;
        char ch = *fmt;
        switch (ch) {
            case ' ':
                continue;
            // Yields the 1-based position in the current view without consuming any bytes.
            case '@':
                lua_pushinteger(L, lua_Integer(v->pos - v->start + 1));
                ++pushed;
                continue;
            case '*':
            // '*' moves to an absolute position and '+' by an offset, both taken from the
            // arguments. The target is clamped to 1 through length + 1: in a 5-byte view at
            // position 3, '+' with 10 aims at 13 and ends at 6, the end of the view.
            case '+': {
                lua_Integer off = luaL_checkinteger(L, arg++);
                lua_Integer base = ch == '*' ? 1 : lua_Integer(v->pos - v->start + 1);
                lua_Integer to = ch == '*' ? off : base + off;
                if (to < 1) to = 1;
                if (to > v->end - v->start + 1) to = v->end - v->start + 1;
                v->pos = v->start + to - 1;
                continue;
            }
            // The first switch only fetches raw bits into x and sets p to null when the bytes run
            // out. How the bits are read as a Lua value is decided in the second switch.
            case 'v':
            case 'b':
            case 'i':
            case 'j':
            case 'u':
            case 'I':
            case 'J':
            case 'U':
                p = wire::readVarint(p, end, &x);
                break;
            case 'd':
            case 'f':
            case 'x':
            case 'y':
                if (end - p < 4)
                    p = nullptr;
                else
                    x = wire::load32(p), p += 4;
                break;
            case 'q':
            case 'F':
            case 'X':
            case 'Y':
                if (end - p < 8)
                    p = nullptr;
                else
                    x = wire::load64(p), p += 8;
                break;
            case 's':
                p = wire::readVarint(p, end, &x);
                // Compared with the remaining byte count instead of computing p + x, which could
                // run far outside the data for a huge length.
                if (p && x > uint64_t(end - p)) p = nullptr;
                break;
            case 'c':
                // A negative count turns into a huge unsigned value, so it fails the bounds test
                // and gives nil like any count that is too large.
                x = uint64_t(luaL_checkinteger(L, arg++));
                if (x > uint64_t(end - p)) p = nullptr;
                break;
            default:
                return luaL_error(L, "invalid format character '%c'", ch);
        }
        // v->pos has not been moved for this value, so the values before it count as read and a
        // later call resumes at the one that failed.
        if (!p) {
            lua_pushnil(L);
            return pushed + 1;
        }
        switch (ch) {
            case 's':
            case 'c':
                lua_pushlstring(L, reinterpret_cast<const char*>(p), size_t(x));
                p += x;
                break;
            case 'b':
                lua_pushboolean(L, x != 0);
                break;
            case 'i':
            case 'y':
                // Keeps the low 32 bits as a signed number. A negative int32 travels as a
                // sign-extended 64-bit varint, so -1 arrives as 64 one bits and comes out as -1
                // again.
                lua_pushnumber(L, int32_t(x));
                break;
            case 'u':
            case 'd':
            case 'x':
                lua_pushnumber(L, uint32_t(x));
                break;
            case 'j':
                lua_pushnumber(L, wire::unzigzag32(uint32_t(x)));
                break;
            case 'J':
                pushInt64(L, uint64_t(wire::unzigzag64(x)), false, mode);
                break;
            case 'U':
            case 'X':
                pushInt64(L, x, true, mode);
                break;
            case 'f': {
                // memcpy reinterprets the bits without breaking aliasing rules. The float is then
                // widened to a Lua number, so a stored 0.1 reads back as about 0.10000000149.
                float f;
                auto bits = uint32_t(x);
                std::memcpy(&f, &bits, 4);
                lua_pushnumber(L, f);
                break;
            }
            case 'F': {
                double d;
                std::memcpy(&d, &x, 8);
                lua_pushnumber(L, d);
                break;
            }
            default:
                // These four are passed on as signed, so a varint with all 64 bits set stands for
                // -1; 'U' and 'X' are the unsigned forms.
                pushInt64(L, x, false, mode);
                break;  // v q I Y
        }
        v->pos = reinterpret_cast<const char*>(p);
        ++pushed;
    }
    return pushed;
}

int slice_unpack(lua_State* L) {
    PbSlice* s = liveSlice(L, 1);
    const char* fmt = luaL_checkstring(L, 2);
    return readFormat(L, s, fmt, 3);
}

// Copies from the start of the current view, not from the read position, so what has already been
// unpacked is still included. __len differs: it counts only the unread bytes.
int slice_result(lua_State* L) {
    PbSlice* s = liveSlice(L, 1);
    const SliceView* v = view(s);
    size_t from, to;
    rangeArgs(L, 2, size_t(v->end - v->start), &from, &to);
    lua_pushlstring(L, v->start + from, to - from);
    return 1;
}

int slice_tohex(lua_State* L) {
    PbSlice* s = liveSlice(L, 1);
    const SliceView* v = view(s);
    size_t from, to;
    rangeArgs(L, 2, size_t(v->end - v->start), &from, &to);
    pushHex(L, v->start + from, to - from);
    return 1;
}

// Called on a slice, it replaces that slice's source; called with just the text, it makes a new
// slice.
int slice_fromhex(lua_State* L) {
    int hexIdx = testUdata(L, 1, kSliceMeta) ? 2 : 1;
    luaL_checkstring(L, hexIdx);
    pushFromHex(L, hexIdx);
    int bytes = lua_gettop(L);
    PbSlice* s = hexIdx == 2 ? checkSlice(L, 1) : newSlice(L);
    int sliceIdx = hexIdx == 2 ? 1 : lua_gettop(L);
    // The decoded bytes are copied to the top of the stack so that no value follows them.
    // setSource would take a following value as the start of a range.
    lua_pushvalue(L, bytes);
    setSource(L, s, sliceIdx, lua_gettop(L));
    lua_pushvalue(L, sliceIdx);
    return 1;
}

int slice_len(lua_State* L) {
    PbSlice* s = liveSlice(L, 1);
    lua_pushinteger(L, lua_Integer(view(s)->end - view(s)->pos));
    return 1;
}

int slice_tostring(lua_State* L) {
    lua_pushfstring(L, "pb.Slice: %p", lua_touserdata(L, 1));
    return 1;
}

// ------------------------------------------------------------------ buffer

PbBuffer* checkBuffer(lua_State* L, int idx) {
    return static_cast<PbBuffer*>(luaL_checkudata(L, idx, kBufferMeta));
}

// sinkReserve gives the place to write at, and size grows only once the bytes are there; the put
// functions below follow the same order. p must not point into this buffer, since reserving can
// move its storage.
void append(lua_State* L, PbBuffer* b, const char* p, size_t n) {
    if (!n) return;
    std::memcpy(sinkReserve(L, &b->sink, n), p, n);
    b->sink.size += n;
}

void appendArgs(lua_State* L, PbBuffer* b, int from, int to) {
    for (int i = from; i <= to; ++i) {
        const char* p;
        size_t n;
        if (!toBytes(L, i, &p, &n)) luaL_typerror(L, i, "string");
        if (testUdata(L, i, kBufferMeta) == b) {
            // Appending a buffer to itself: copy first, the storage may move.
            lua_pushlstring(L, p, n);
            p = lua_tolstring(L, -1, &n);
            append(L, b, p, n);
            lua_pop(L, 1);
        } else {
            append(L, b, p, n);
        }
    }
}

PbBuffer* newBuffer(lua_State* L) {
    auto* b = static_cast<PbBuffer*>(lua_newuserdata(L, sizeof(PbBuffer)));
    // The sink has to be in its empty state before the metatable is attached, because from then on
    // buffer_gc may free it.
    b->sink = Sink{};
    luaL_getmetatable(L, kBufferMeta);
    lua_setmetatable(L, -2);
    return b;
}

int buffer_new(lua_State* L) {
    // Taken before newBuffer pushes its result, so the new buffer is not counted among its own
    // arguments.
    int top = lua_gettop(L);
    int arg = lua_istable(L, 1) ? 2 : 1;  // buffer.new(...) or buffer(...) through __call
    PbBuffer* b = newBuffer(L);
    appendArgs(L, b, arg, top);
    return 1;
}

int buffer_reset(lua_State* L) {
    PbBuffer* b = checkBuffer(L, 1);
    // Only the size is reset, so the storage is kept for the next contents.
    b->sink.size = 0;
    appendArgs(L, b, 2, lua_gettop(L));
    lua_settop(L, 1);
    return 1;
}

// buffer_gc calls sinkFree on the same sink again at collection, so sinkFree has to leave behind a
// sink that can be freed once more.
int buffer_delete(lua_State* L) {
    sinkFree(&checkBuffer(L, 1)->sink);
    lua_settop(L, 1);
    return 1;
}

void putVarint(lua_State* L, PbBuffer* b, uint64_t v) {
    // A 64-bit value takes at most 10 varint bytes at 7 bits each. Room for the longest form is
    // reserved, but size grows by the bytes actually written: 300 takes two.
    char* p = sinkReserve(L, &b->sink, 10);
    b->sink.size += wire::writeVarint(p, v);
}
void put32(lua_State* L, PbBuffer* b, uint32_t v) {
    wire::store32(sinkReserve(L, &b->sink, 4), v);
    b->sink.size += 4;
}
void put64(lua_State* L, PbBuffer* b, uint64_t v) {
    wire::store64(sinkReserve(L, &b->sink, 8), v);
    b->sink.size += 8;
}

// Turns the bytes written since `mark` into a length-prefixed field by shifting them up and
// writing the length in the gap. With mark 5 and size 205, the 200 bytes move to offset 7, the
// two-byte length goes to 5 and size becomes 207.
void closeGroup(lua_State* L, PbBuffer* b, size_t mark) {
    Sink* s = &b->sink;
    size_t len = s->size - mark;
    size_t vs = wire::varintSize(len);
    sinkReserve(L, s, vs);
    // s->data is read only after the reserve, which may have moved it. The two ranges usually
    // overlap, so this must be memmove.
    std::memmove(s->data + mark + vs, s->data + mark, len);
    wire::writeVarint(s->data + mark, len);
    s->size += vs;
}

// Appends one argument per format letter; spaces and parentheses take none. '(' opens a group
// whose length is filled in by closeGroup, and groups still open at the end of the format are
// closed as if ')' had been written.
void writeFormat(lua_State* L, PbBuffer* b, const char* fmt, int arg) {
    // Marks are offsets, not pointers, because the storage can move while a group is open. Inner
    // groups are closed first, and the length they insert lies at or after each outer mark, so
    // those marks remain correct.
    size_t marks[64];
    int open = 0;
    for (; *fmt; ++fmt) {
        char ch = *fmt;
        if (ch == ' ') continue;
        if (ch == '(') {
            if (open == 64) luaL_error(L, "too many nested groups in format");
            marks[open++] = b->sink.size;
            continue;
        }
        if (ch == ')') {
            if (open == 0) luaL_error(L, "unbalanced ')' in format");
            closeGroup(L, b, marks[--open]);
            continue;
        }
        int idx = arg++;
        switch (ch) {
            case 's':
            case 'c': {
                const char* p;
                size_t n;
                if (!toBytes(L, idx, &p, &n)) luaL_typerror(L, idx, "string");
                if (testUdata(L, idx, kBufferMeta) == b) {
                    lua_pushlstring(L, p, n);
                    p = lua_tolstring(L, -1, &n);
                }
                // 's' puts the length in front and 'c' writes the bare bytes, so reading 'c' back
                // needs the count as an argument.
                if (ch == 's') putVarint(L, b, n);
                append(L, b, p, n);
                continue;
            }
            case 'b':
                // Uses Lua truth, so nil or a missing argument is written as 0 and the number 0 as
                // 1.
                putVarint(L, b, lua_toboolean(L, idx) ? 1 : 0);
                continue;
            case 'f': {
                float f = float(luaL_checknumber(L, idx));
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                put32(L, b, bits);
                continue;
            }
            case 'F': {
                double d = luaL_checknumber(L, idx);
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                put64(L, b, bits);
                continue;
            }
            default:
                break;
        }
        uint64_t v = 0;
        // The conversion runs only for known letters. An unknown one skips it and reaches the
        // format error below instead of a complaint about its argument.
        if (std::strchr("vdqijuxyIJUXY", ch)) v = checkInteger(L, idx, "pack");
        switch (ch) {
            case 'v':
            case 'I':
            case 'U':
                putVarint(L, b, v);
                break;
            case 'i':
                // Cut to 32 bits, then sign-extended to 64, the protobuf form for a negative
                // int32. -1 takes ten bytes here but five with 'u', which writes it as 4294967295.
                putVarint(L, b, uint64_t(int64_t(int32_t(v))));
                break;
            case 'u':
                putVarint(L, b, uint32_t(v));
                break;
            case 'j':
                // Zigzag interleaves the signs so that small negatives stay short: 0, -1, 1, -2
                // become 0, 1, 2, 3.
                putVarint(L, b, wire::zigzag32(int32_t(v)));
                break;
            case 'J':
                putVarint(L, b, wire::zigzag64(int64_t(v)));
                break;
            case 'd':
            case 'x':
            case 'y':
                put32(L, b, uint32_t(v));
                break;
            case 'q':
            case 'X':
            case 'Y':
                put64(L, b, v);
                break;
            default:
                luaL_error(L, "invalid format character '%c'", ch);
        }
    }
    while (open > 0) closeGroup(L, b, marks[--open]);
}

int buffer_pack(lua_State* L) {
    PbBuffer* b = checkBuffer(L, 1);
    writeFormat(L, b, luaL_checkstring(L, 2), 3);
    lua_settop(L, 1);
    return 1;
}

int buffer_result(lua_State* L) {
    PbBuffer* b = checkBuffer(L, 1);
    size_t from, to;
    rangeArgs(L, 2, b->sink.size, &from, &to);
    // data may be null while nothing has been written. The range is then 0 to 0, so an empty
    // string is pushed without doing arithmetic on a null pointer.
    lua_pushlstring(L, b->sink.data ? b->sink.data + from : "", to - from);
    return 1;
}

int buffer_tohex(lua_State* L) {
    PbBuffer* b = checkBuffer(L, 1);
    size_t from, to;
    rangeArgs(L, 2, b->sink.size, &from, &to);
    pushHex(L, b->sink.data ? b->sink.data + from : "", to - from);
    return 1;
}

// Called on a buffer, it appends the decoded bytes to what is there, unlike the slice version,
// which replaces the source. Called with just the text, it fills a new buffer.
int buffer_fromhex(lua_State* L) {
    int hexIdx = testUdata(L, 1, kBufferMeta) ? 2 : 1;
    luaL_checkstring(L, hexIdx);
    pushFromHex(L, hexIdx);
    size_t n;
    // The decoded string stays on the stack until the function returns, which keeps p valid during
    // the append.
    const char* p = lua_tolstring(L, -1, &n);
    PbBuffer* b = hexIdx == 2 ? checkBuffer(L, 1) : newBuffer(L);
    append(L, b, p, n);
    if (hexIdx == 2) lua_pushvalue(L, 1);
    return 1;
}

int buffer_len(lua_State* L) {
    lua_pushinteger(L, lua_Integer(checkBuffer(L, 1)->sink.size));
    return 1;
}

int buffer_gc(lua_State* L) {
    sinkFree(&checkBuffer(L, 1)->sink);
    return 0;
}

int buffer_tostring(lua_State* L) {
    lua_pushfstring(L, "pb.Buffer: %p", lua_touserdata(L, 1));
    return 1;
}

// ------------------------------------------------------------------ conv

double checkNum(lua_State* L) {
    return luaL_checknumber(L, 1);
}

int conv_encode_int32(lua_State* L) {
    lua_pushnumber(L, double(int64_t(int32_t(checkInteger(L, 1, "encode_int32")))));
    return 1;
}
// Reads the low 32 bits as a signed number, so 4294967295 gives -1.
int conv_decode_int32(lua_State* L) {
    lua_pushnumber(L, int32_t(checkInteger(L, 1, "decode_int32")));
    return 1;
}
// Registered as both encode_uint32 and decode_uint32, since either direction just keeps the low 32
// bits: -1 gives 4294967295.
int conv_uint32(lua_State* L) {
    lua_pushnumber(L, uint32_t(checkInteger(L, 1, "uint32")));
    return 1;
}
int conv_encode_sint32(lua_State* L) {
    lua_pushnumber(L, wire::zigzag32(int32_t(checkInteger(L, 1, "encode_sint32"))));
    return 1;
}
// Undoes the zigzag mapping: 1 gives -1, 2 gives 1 and 3 gives -2.
int conv_decode_sint32(lua_State* L) {
    lua_pushnumber(L, wire::unzigzag32(uint32_t(checkInteger(L, 1, "decode_sint32"))));
    return 1;
}
// The encoded form is pushed as unsigned because the lowest int64 maps to the highest uint64; the
// decoder below pushes a signed value.
int conv_encode_sint64(lua_State* L) {
    pushInt64(L, wire::zigzag64(int64_t(checkInteger(L, 1, "encode_sint64"))), true, int64Mode(L));
    return 1;
}
int conv_decode_sint64(lua_State* L) {
    pushInt64(L, uint64_t(wire::unzigzag64(checkInteger(L, 1, "decode_sint64"))), false,
              int64Mode(L));
    return 1;
}
// Rounds to single precision and returns the bit pattern as an unsigned integer: 1.0 gives
// 1065353216, which is 0x3F800000.
int conv_encode_float(lua_State* L) {
    float f = float(checkNum(L));
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    lua_pushnumber(L, bits);
    return 1;
}
int conv_decode_float(lua_State* L) {
    auto bits = uint32_t(checkInteger(L, 1, "decode_float"));
    float f;
    std::memcpy(&f, &bits, 4);
    lua_pushnumber(L, f);
    return 1;
}
// The pattern needs all 64 bits, more than a Lua number holds exactly, so its form follows the
// int64 option.
int conv_encode_double(lua_State* L) {
    double d = checkNum(L);
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    pushInt64(L, bits, true, int64Mode(L));
    return 1;
}
int conv_decode_double(lua_State* L) {
    uint64_t bits = checkInteger(L, 1, "decode_double");
    double d;
    std::memcpy(&d, &bits, 8);
    lua_pushnumber(L, d);
    return 1;
}

// ------------------------------------------------------------------ io

int io_read(lua_State* L) {
    const char* path = luaL_optstring(L, 1, nullptr);
    FILE* f = path ? std::fopen(path, "rb") : stdin;
    if (!f) {
        lua_pushnil(L);
        lua_pushfstring(L, "cannot open '%s'", path);
        return 2;
    }
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) luaL_addlstring(&b, chunk, got);
    // Checked before fclose, after which f may no longer be used. Standard input is left open.
    bool failed = std::ferror(f) != 0;
    if (path) std::fclose(f);
    luaL_pushresult(&b);
    if (failed) {
        // The part that was read stays below these two values on the stack; returning 2 hands back
        // just the nil and the message.
        lua_pushnil(L);
        lua_pushfstring(L, "cannot read '%s'", path ? path : "stdin");
        return 2;
    }
    return 1;
}

// Returns false on a short write, but raises an error for an argument that is not bytes. io_dump
// checks its arguments beforehand so that this error cannot jump past its fclose.
bool writeArgs(lua_State* L, FILE* f, int from) {
    int top = lua_gettop(L);
    for (int i = from; i <= top; ++i) {
        const char* p;
        size_t n;
        if (!toBytes(L, i, &p, &n)) luaL_typerror(L, i, "string");
        if (std::fwrite(p, 1, n, f) != n) return false;
    }
    return true;
}

int io_write(lua_State* L) {
    // Output is buffered, so a failed write may show up only at the flush. The flush is skipped if
    // a write has already failed.
    bool ok = writeArgs(L, stdout, 1) && std::fflush(stdout) == 0;
    if (!ok) {
        lua_pushnil(L);
        lua_pushliteral(L, "cannot write to stdout");
        return 2;
    }
    lua_pushboolean(L, 1);
    return 1;
}

int io_dump(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    // Check the arguments before touching the file.
    for (int i = 2; i <= lua_gettop(L); ++i) {
        const char* p;
        size_t n;
        if (!toBytes(L, i, &p, &n)) luaL_typerror(L, i, "string");
    }
    // "wb" empties an existing file at once, which is why a wrong argument has to be found before
    // this point.
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        lua_pushnil(L);
        lua_pushfstring(L, "cannot open '%s'", path);
        return 2;
    }
    bool ok = writeArgs(L, f, 2);
    // fclose writes out what is still buffered, so its failure counts as a failed write. It stands
    // before the && so that the file is closed even when writeArgs has failed.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        lua_pushnil(L);
        lua_pushfstring(L, "cannot write '%s'", path);
        return 2;
    }
    lua_pushboolean(L, 1);
    return 1;
}

// Builds a module table whose functions share the pb holder as upvalue 1; `meta`/`methods`
// describe the object type the module makes (may be null).
int openModule(lua_State* L, const luaL_Reg* funcs, const char* meta, const luaL_Reg* metaFuncs,
               lua_CFunction ctor) {
    lua_newtable(L);
    // The holder lands at module + 1 and stays there while the functions are built; each one gets
    // its own copy of the reference as its upvalue.
    int module = lua_gettop(L);
    pushHolder(L);
    for (const luaL_Reg* r = funcs; r->name; ++r) {
        lua_pushvalue(L, module + 1);
        pushFunction(L, r->func, 1);
        lua_setfield(L, module, r->name);
    }
    if (meta) {
        luaL_newmetatable(L, meta);
        for (const luaL_Reg* r = metaFuncs; r->name; ++r) {
            lua_pushvalue(L, module + 1);
            pushFunction(L, r->func, 1);
            lua_setfield(L, -2, r->name);
        }
        // The module table is also the method table, so s:enter() and slice.enter(s) run the same
        // function with the object as first argument.
        lua_pushvalue(L, module);
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        // module(...) makes a new object too.
        lua_createtable(L, 0, 1);
        lua_pushvalue(L, module + 1);
        pushFunction(L, ctor, 1);
        lua_setfield(L, -2, "__call");
        lua_setmetatable(L, module);
    }
    // Drops the holder and leaves the module table on top as the one result.
    lua_settop(L, module);
    return 1;
}

}  // namespace

// The non-raising counterpart of luaL_checkudata: returns null for a missing argument, another
// type or a different metatable, and leaves the stack as it was.
void* testUdata(lua_State* L, int idx, const char* meta) {
    void* p = lua_touserdata(L, idx);
    // lua_getmetatable pushes nothing when there is no metatable, so this return has nothing to
    // pop.
    if (!p || !lua_getmetatable(L, idx)) return nullptr;
    luaL_getmetatable(L, meta);
    bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same ? p : nullptr;
}

// Gives a view of the bytes, not a copy: p holds only while the value stays alive and unchanged.
// Numbers are refused, not converted. A buffer yields its whole contents and a slice only its
// unread part.
bool toBytes(lua_State* L, int idx, const char** p, size_t* n) {
    int t = lua_type(L, idx);
    if (t == LUA_TSTRING) {
        *p = lua_tolstring(L, idx, n);
        return true;
    }
    if (t != LUA_TUSERDATA) return false;
    if (auto* b = static_cast<PbBuffer*>(testUdata(L, idx, kBufferMeta))) {
        *p = b->sink.data ? b->sink.data : "";
        *n = b->sink.size;
        return true;
    }
    if (auto* s = static_cast<PbSlice*>(testUdata(L, idx, kSliceMeta))) {
        if (s->level == 0) {
            *p = "";
            *n = 0;
        } else {
            const SliceView& v = s->views[s->level - 1];
            *p = v.pos;
            *n = size_t(v.end - v.pos);
        }
        return true;
    }
    return false;
}

// Turns 1-based inclusive bounds, with negatives counted from the end as in string.sub, into a
// 0-based half-open range. For 10 bytes, 3 and -2 become from 2 and to 9, which is 7 bytes; the
// defaults 1 and -1 cover everything.
void rangeArgs(lua_State* L, int iIdx, size_t len, size_t* from, size_t* to) {
    auto n = lua_Integer(len);
    lua_Integer i = luaL_optinteger(L, iIdx, 1);
    lua_Integer j = luaL_optinteger(L, iIdx + 1, -1);
    if (i < 0) i += n + 1;
    if (j < 0) j += n + 1;
    if (i < 1) i = 1;
    if (j > n) j = n;
    // Also reached when i lies past the end or the data is empty. Zeros are returned so that from
    // can still be added to the data pointer.
    if (i > j) {
        *from = *to = 0;
        return;
    }
    *from = size_t(i - 1);
    *to = size_t(j);
}

// Two upper-case digits per byte with a space between bytes: the bytes 10 and 255 give "0A FF".
void pushHex(lua_State* L, const char* p, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (size_t i = 0; i < n; ++i) {
        if (i) luaL_addchar(&b, ' ');
        // The cast matters where char is signed: a byte above 127 would otherwise index in front
        // of the table.
        luaL_addchar(&b, digits[uint8_t(p[i]) >> 4]);
        luaL_addchar(&b, digits[uint8_t(p[i]) & 15]);
    }
    luaL_pushresult(&b);
}

// The callers run luaL_checkstring on the argument first, so s is not null here. Characters that
// are not hex digits are skipped, so the output of pushHex reads back unchanged; a last digit
// without a partner is dropped.
void pushFromHex(lua_State* L, int idx) {
    size_t n;
    const char* s = lua_tolstring(L, idx, &n);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    // Holds the first digit of a pair. -1 means none is waiting, since 0 is a valid digit.
    int hi = -1;
    for (size_t i = 0; i < n; ++i) {
        char c = s[i];
        // Setting bit 0x20 maps 'A' to 'F' onto 'a' to 'f', so one range test covers both cases.
        int d = c >= '0' && c <= '9'                     ? c - '0'
                : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                         : -1;
        if (d < 0) continue;
        if (hi < 0) {
            hi = d;
        } else {
            luaL_addchar(&b, char(hi * 16 + d));
            hi = -1;
        }
    }
    luaL_pushresult(&b);
}

}  // namespace codecs::pb

using namespace codecs::pb;

// require turns the dots of a module name into underscores, so "pb.slice" looks for this symbol;
// extern "C" keeps the name unmangled.
extern "C" int luaopen_pb_slice(lua_State* L) {
    static const luaL_Reg funcs[] = {
        {"new", slice_new},         {"reset", slice_reset},   {"delete", slice_delete},
        {"level", slice_level},     {"enter", slice_enter},   {"leave", slice_leave},
        {"unpack", slice_unpack},   {"result", slice_result}, {"tohex", slice_tohex},
        {"fromhex", slice_fromhex}, {nullptr, nullptr}};
    // sliceGc appears only here; scripts release a slice through delete, which leaves it usable.
    static const luaL_Reg meta[] = {{"__gc", sliceGc},
                                    {"__len", slice_len},
                                    {"__tostring", slice_tostring},
                                    {nullptr, nullptr}};
    return openModule(L, funcs, kSliceMeta, meta, slice_new);
}

extern "C" int luaopen_pb_buffer(lua_State* L) {
    static const luaL_Reg funcs[] = {{"new", buffer_new},         {"reset", buffer_reset},
                                     {"delete", buffer_delete},   {"pack", buffer_pack},
                                     {"result", buffer_result},   {"tohex", buffer_tohex},
                                     {"fromhex", buffer_fromhex}, {nullptr, nullptr}};
    static const luaL_Reg meta[] = {{"__gc", buffer_gc},
                                    {"__len", buffer_len},
                                    {"__tostring", buffer_tostring},
                                    {nullptr, nullptr}};
    return openModule(L, funcs, kBufferMeta, meta, buffer_new);
}

extern "C" int luaopen_pb_conv(lua_State* L) {
    static const luaL_Reg funcs[] = {{"encode_int32", conv_encode_int32},
                                     {"decode_int32", conv_decode_int32},
                                     {"encode_uint32", conv_uint32},
                                     {"decode_uint32", conv_uint32},
                                     {"encode_sint32", conv_encode_sint32},
                                     {"decode_sint32", conv_decode_sint32},
                                     {"encode_sint64", conv_encode_sint64},
                                     {"decode_sint64", conv_decode_sint64},
                                     {"encode_float", conv_encode_float},
                                     {"decode_float", conv_decode_float},
                                     {"encode_double", conv_encode_double},
                                     {"decode_double", conv_decode_double},
                                     {nullptr, nullptr}};
    // No object type belongs to this module, so it gets neither a metatable nor a __call
    // constructor.
    return openModule(L, funcs, nullptr, nullptr, nullptr);
}

extern "C" int luaopen_pb_io(lua_State* L) {
    static const luaL_Reg funcs[] = {
        {"read", io_read}, {"write", io_write}, {"dump", io_dump}, {nullptr, nullptr}};
    return openModule(L, funcs, nullptr, nullptr, nullptr);
}
