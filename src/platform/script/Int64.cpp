// The `int64` userdata: construction, wrapping arithmetic, comparison and text forms.
#include "platform/script/Int64.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/script/Registry.h"

namespace script {

// Accepts a Lua number or an int64 box and leaves out untouched when it returns false. The exact
// type test keeps text such as "12" off the number path, which lua_isnumber would let in.
bool toInt64(lua_State* L, int idx, std::int64_t& out) {
    if (lua_type(L, idx) == LUA_TNUMBER) {
        out = detail::numberTo<std::int64_t>(lua_tonumber(L, idx));
        return true;
    }
    Box* b = toBox(L, idx);
    if (!b || b->cls != &classInfoOf<Int64>()) return false;
    out = static_cast<Int64*>(b->ptr)->value;
    return true;
}

// Each result is a new userdata, so arithmetic leaves its operands unchanged. If the class is not
// registered in this state, nil is left on the stack instead.
void pushInt64(lua_State* L, std::int64_t v) {
    pushNew<Int64>(L, Int64{v});
}

namespace {

bool parse(const char* s, std::size_t n, std::int64_t& out) {
    const char* end = s + n;
    bool negative = false;
    if (s < end && (*s == '-' || *s == '+')) negative = *s++ == '-';
    int base = 10;
    // More than two characters must remain, so a bare "0x" stays decimal and fails at the x.
    if (end - s > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s += 2;
        base = 16;
    }
    std::uint64_t u = 0;
    auto [p, ec] = std::from_chars(s, end, u, base);
    // p must reach end, so trailing characters as in "12a" are refused. A second sign fails too,
    // as from_chars takes none for an unsigned value.
    if (ec != std::errc() || p != end || s == end) return false;
    // Decimal text must fit the signed range, which reaches one further below zero:
    // -9223372036854775808 passes and 9223372036854775808 does not. Hexadecimal may use all 64
    // bits, so 0xFFFFFFFFFFFFFFFF becomes -1.
    if (base == 10 && u > (negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull)) return false;
    out = static_cast<std::int64_t>(negative ? 0 - u : u);
    return true;
}

[[noreturn]] void fail(lua_State* L, const char* text) {
    lua_pushstring(L, text);
    lua_error(L);
    std::abort();
}

std::int64_t operand(lua_State* L, int idx) {
    std::int64_t v = 0;
    if (!toInt64(L, idx, v))
        fail(L, "int64 arithmetic on a value that is not a number or an int64");
    return v;
}

int create(lua_State* L) {
    std::int64_t v = 0;
    // Text is parsed as an integer rather than through a Lua number, which would round
    // 9007199254740993 to 9007199254740992.
    if (lua_type(L, 1) == LUA_TSTRING) {
        std::size_t n = 0;
        const char* s = lua_tolstring(L, 1, &n);
        if (!parse(s, n, v)) fail(L, "invalid text for an int64");
    } else if (!toInt64(L, 1, v)) {
        fail(L, "int64.new expects a number, a text or an int64");
    }
    pushInt64(L, v);
    return 1;
}

// Two's complement wrap-around: computed on unsigned values, no undefined overflow.
template <class Op>
int arith(lua_State* L) {
    auto a = static_cast<std::uint64_t>(operand(L, 1));
    auto b = static_cast<std::uint64_t>(operand(L, 2));
    pushInt64(L, static_cast<std::int64_t>(Op{}(a, b)));
    return 1;
}
struct Add {
    std::uint64_t operator()(std::uint64_t a, std::uint64_t b) const { return a + b; }
};
struct Sub {
    std::uint64_t operator()(std::uint64_t a, std::uint64_t b) const { return a - b; }
};
struct Mul {
    std::uint64_t operator()(std::uint64_t a, std::uint64_t b) const { return a * b; }
};

int divide(lua_State* L) {
    std::int64_t a = operand(L, 1), b = operand(L, 2);
    if (b == 0) fail(L, "int64 division by zero");
    // The smallest value divided by -1 overflows in C++, so -1 is handled as an unsigned negation,
    // which returns the smallest value again.
    pushInt64(L, (b == -1) ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a)) : a / b);
    return 1;
}
int modulo(lua_State* L) {
    std::int64_t a = operand(L, 1), b = operand(L, 2);
    if (b == 0) fail(L, "int64 division by zero");
    // The same overflow makes a % -1 undefined for the smallest a, and the remainder is 0 for
    // every a. Otherwise the sign follows a: -7 % 3 is -1, where Lua numbers give 2.
    pushInt64(L, b == -1 ? 0 : a % b);
    return 1;
}
int negate(lua_State* L) {
    pushInt64(L, static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(operand(L, 1))));
    return 1;
}
int equal(lua_State* L) {
    std::int64_t a = 0, b = 0;
    lua_pushboolean(L, toInt64(L, 1, a) && toInt64(L, 2, b) && a == b);
    return 1;
}
int less(lua_State* L) {
    lua_pushboolean(L, operand(L, 1) < operand(L, 2));
    return 1;
}
int lessEqual(lua_State* L) {
    lua_pushboolean(L, operand(L, 1) <= operand(L, 2));
    return 1;
}
void pushText(lua_State* L, std::int64_t v) {
    // The longest text, -9223372036854775808, has 20 characters. to_chars writes no terminator, so
    // the length is passed on.
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    lua_pushlstring(L, buf, p - buf);
}
int text(lua_State* L) {
    pushText(L, operand(L, 1));
    return 1;
}
int number(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(operand(L, 1)));
    return 1;
}
int concat(lua_State* L) {
    for (int i = 1; i <= 2; ++i) {
        std::int64_t v = 0;
        // Plain numbers are skipped because toInt64 would take them too and 1.5 would lose its
        // fraction; lua_concat converts them itself.
        if (lua_type(L, i) != LUA_TNUMBER && toInt64(L, i, v)) {
            pushText(L, v);
            lua_replace(L, i);
        }
    }
    lua_settop(L, 2);
    lua_concat(L, 2);
    return 1;
}

}  // namespace

void registerInt64(Registry& r) {
    r.cls<Int64>("int64", "A 64-bit signed integer, exact where a Lua number is not")
        .valueType()
        .rawFunction("new", &create, "new(n or text): an int64 from a number or decimal text")
        .rawFunction("tostring", &text, "tostring(v): the decimal text of an int64")
        .rawFunction("tonumber", &number, "tonumber(v): the nearest Lua number")
        .rawMeta("__add", &arith<Add>, "a + b, wrapping on overflow")
        .rawMeta("__sub", &arith<Sub>, "a - b, wrapping on overflow")
        .rawMeta("__mul", &arith<Mul>, "a * b, wrapping on overflow")
        .rawMeta("__div", &divide, "a / b truncated toward zero; division by zero is an error")
        .rawMeta("__mod", &modulo, "a % b with the sign of a; modulo zero is an error")
        .rawMeta("__unm", &negate, "-a")
        .rawMeta("__eq", &equal, "a == b")
        .rawMeta("__lt", &less, "a < b")
        .rawMeta("__le", &lessEqual, "a <= b")
        .rawMeta("__tostring", &text, "The decimal text")
        .rawMeta("__concat", &concat, "Concatenates the decimal text")
        .end();
}

}  // namespace script
