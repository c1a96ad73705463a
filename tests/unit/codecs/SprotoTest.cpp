// sproto.core against hand-derived wire vectors, round trips, zero-packing and bad input.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CodecTestSupport.h"
#include "SprotoRecords.h"

namespace codecs::test {
namespace {

// Types in name order: Data 0, Extra 1, Pair 2, Person 3, package 4.
std::string testSchema() {
    std::vector<std::string> types = {
        typeRecord("Data", {{"numbers", 0, -1, 0, true},
                            {"bools", 1, -1, 1, true},
                            {"number", 0, -1, 2},
                            {"bignumber", 0, -1, 3}}),
        typeRecord("Extra", {{"ratio", 3, -1, 0},
                             {"price", 0, 2, 1},
                             {"tags", 2, -1, 2, true},
                             {"byname", -1, 3, 3, true, 0},
                             {"kv", -1, 2, 4, true, -1, true},
                             {"reals", 3, -1, 5, true},
                             {"blob", 2, 1, 6},
                             {"prices", 0, 1, 7, true}}),
        typeRecord("Pair", {{"k", 2, -1, 0}, {"v", 0, -1, 1}}),
        typeRecord("Person", {{"name", 2, -1, 0},
                              {"age", 0, -1, 1},
                              {"marital", 1, -1, 2},
                              {"children", -1, 3, 3, true}}),
        typeRecord("package", {{"type", 0, -1, 0}, {"session", 0, -1, 1}}),
    };
    // protocol { name 0, tag 1, request 2, response 3, confirm 4 }
    std::vector<std::string> protocols = {
        structOf({str(0, "greet"), num(1, 1), num(2, 3), num(3, 0)}),
        structOf({str(0, "ping"), num(1, 2), num(4, 1)}),
    };
    return structOf({str(0, arrayOf(types)), str(1, arrayOf(protocols))});
}

class SprotoTest : public ::testing::Test {
protected:
    void SetUp() override {
        lua.setString("SCHEMA", testSchema());
        ASSERT_EQ(lua.run("core = require 'sproto.core'\n"
                          "sp = assert(core.newproto(SCHEMA))\n"
                          "T = {}\n"
                          "for _, n in ipairs({'Data', 'Extra', 'Pair', 'Person', 'package'}) do\n"
                          "  T[n] = assert(core.querytype(sp, n), n)\n"
                          "end\n"
                          "function hex(s) return (s:gsub('.', function(c) return "
                          "string.format('%02X ', c:byte()) end)) end"),
                  "");
    }
    void TearDown() override { EXPECT_EQ(lua.run("core.deleteproto(sp)"), ""); }

    Lua lua;
};

struct Golden {
    const char* type;
    const char* lua;
    const char* hex;
};

// The first six vectors are the published examples of the format; each is derived below from
// the rules (16-bit count and slots, inline (v + 1) * 2, odd slots skip, 4-byte data lengths).
const Golden kGolden[] = {
    // 3 slots: name in data (0), age 13 inline (14 * 2 = 0x1C), marital false inline (2);
    // data: length 5, "Alice".
    {"Person", "{name = 'Alice', age = 13, marital = false}",
     "03 00 00 00 1C 00 02 00 05 00 00 00 41 6C 69 63 65"},
    // 4 slots: name (0), age 40 (41 * 2 = 0x52), skip 1 tag (1) for marital, children (0);
    // data: "Bob", then the array of 38 bytes: two elements, each a 4-byte length (15) and a
    // 2-slot struct (name in data, age inline: 0x1C for 13, 0x0C for 5).
    {"Person",
     "{name = 'Bob', age = 40, children = {{name = 'Alice', age = 13}, {name = 'Carol', age = 5}}}",
     "04 00 00 00 52 00 01 00 00 00 03 00 00 00 42 6F 62 26 00 00 00 0F 00 00 00 02 00 00 00 1C 00 "
     "05 00 00 00 41 6C 69 63 65 0F 00 00 00 02 00 00 00 0C 00 05 00 00 00 43 61 72 6F 6C"},
    // 1 slot in data: 21 bytes = the element size byte 4, then five 4-byte integers.
    {"Data", "{numbers = {1, 2, 3, 4, 5}}",
     "01 00 00 00 15 00 00 00 04 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00"},
    // Values past 32 bits widen the whole array to 8-byte elements: 1 + 3 * 8 = 25 bytes.
    {"Data", "{numbers = {2^32 + 1, 2^32 + 2, 2^32 + 3}}",
     "01 00 00 00 19 00 00 00 08 01 00 00 00 01 00 00 00 02 00 00 00 01 00 00 00 03 00 00 00 01 00 "
     "00 00"},
    // A wide value after narrow ones widens those too (negatives sign-extended).
    {"Data", "{numbers = {1, -2, 2^32}}",
     "01 00 00 00 19 00 00 00 08 01 00 00 00 00 00 00 00 FE FF FF FF FF FF FF FF 00 00 00 00 01 00 "
     "00 00"},
    // Skip tag 0 (slot 1), then bools in data: one byte per element, no size byte.
    {"Data", "{bools = {false, true, false}}", "02 00 01 00 00 00 03 00 00 00 00 01 00"},
    // Skip 2 tags (slot 3); 100000 does not fit inline: 4 bytes; -10000000000 needs 8.
    {"Data", "{number = 100000, bignumber = -10000000000}",
     "03 00 03 00 00 00 00 00 04 00 00 00 A0 86 01 00 08 00 00 00 00 1C F4 AB FD FF FF FF"},
    // ratio (tag 0, double): one data slot; 8-byte length, then 0.5 as a little-endian double.
    {"Extra", "{ratio = 0.5}", "01 00 00 00 08 00 00 00 00 00 00 00 00 00 E0 3F"},
    // price is integer(2): 12.34 is stored as 1234, inline as (1234 + 1) * 2 = 0x09A6 after a
    // skip slot (1) for the absent tag 0.
    {"Extra", "{price = 12.34}", "02 00 01 00 A6 09"},
    // kv (tag 4) is a map of Pair: skip 4 tags (slot 7), one data slot holding one element:
    // length 11, then Pair{k = 'a', v = 1} = count 2, data slot, inline (1 + 1) * 2, "a".
    {"Extra", "{kv = {a = 1}}",
     "02 00 07 00 00 00 0F 00 00 00 0B 00 00 00 02 00 00 00 04 00 01 00 00 00 61"},
    // An empty array is still written: tag 2 after a skip of two, length 0.
    {"Extra", "{tags = {}}", "02 00 03 00 00 00 00 00 00 00"},
    // Negative integers never go inline: -1 takes four data bytes.
    {"Person", "{age = -1}", "02 00 01 00 00 00 04 00 00 00 FF FF FF FF"},
    // 0x7fff is one past the largest inline value.
    {"Person", "{age = 32767}", "02 00 01 00 00 00 04 00 00 00 FF 7F 00 00"},
    {"Person", "{age = 32766}", "02 00 01 00 FE FF"},
};

TEST_F(SprotoTest, EncodesGoldenVectors) {
    for (const auto& g : kGolden) {
        ASSERT_EQ(lua.run(std::string("OUT = core.encode(T.") + g.type + ", " + g.lua + ")"), "")
            << g.lua;
        EXPECT_EQ(hex(lua.getString("OUT")), hex(unhex(g.hex))) << g.lua;
    }
}

TEST_F(SprotoTest, DecodesGoldenVectorsBack) {
    for (const auto& g : kGolden) {
        lua.setString("IN", unhex(g.hex));
        // Decoding and encoding again gives the same bytes; the size used is the whole input.
        EXPECT_EQ(lua.run(std::string("local t, n = core.decode(T.") + g.type +
                          ", IN .. '\\0\\0\\0')\n"
                          "assert(n == #IN, n)\n"
                          "local again = core.encode(T." +
                          g.type + ", t)\n" + "assert(again == IN, hex(again))"),
                  "")
            << g.lua;
    }
    EXPECT_EQ(lua.run("local t = core.decode(T.Person, core.encode(T.Person,"
                      " {name = 'Bob', age = 40, children = {{name = 'Alice', age = 13}}}))\n"
                      "assert(t.name == 'Bob' and t.age == 40 and t.marital == nil)\n"
                      "assert(t.children[1].name == 'Alice' and t.children[1].age == 13)\n"
                      "t = core.decode(T.Data, core.encode(T.Data, {numbers = {2^32 + 1, -5}, "
                      "bignumber = -10000000000}))\n"
                      "assert(t.numbers[1] == 2^32 + 1 and t.numbers[2] == -5 and t.bignumber == "
                      "-10000000000)"),
              "");
}

TEST_F(SprotoTest, RoundTripsEveryKind) {
    EXPECT_EQ(lua.run("local v = {ratio = -1.25, price = -3.5, tags = {'x', ''}, blob = '\\0\\255',"
                      " byname = {ann = {name = 'ann', age = 3}, bo = {name = 'bo'}},"
                      " kv = {one = 1, big = 2^40}, reals = {0.5, -2}, prices = {1.5, -0.1}}\n"
                      "local t = core.decode(T.Extra, core.encode(T.Extra, v))\n"
                      "assert(t.ratio == -1.25 and t.price == -3.5 and t.blob == '\\0\\255')\n"
                      "assert(#t.tags == 2 and t.tags[2] == '')\n"
                      "assert(t.byname.ann.age == 3 and t.byname.bo.name == 'bo' and "
                      "t.byname.bo.age == nil)\n"
                      "assert(t.kv.one == 1 and t.kv.big == 2^40)\n"
                      "assert(t.reals[1] == 0.5 and t.reals[2] == -2)\n"
                      "assert(t.prices[1] == 1.5 and math.abs(t.prices[2] + 0.1) < 1e-12)\n"
                      // Decoding into a given table keeps its other keys.
                      "local into = {keep = 1}\n"
                      "local r, n = core.decode(T.Person, core.encode(T.Person, {age = 2}), into)\n"
                      "assert(r == into and into.keep == 1 and into.age == 2 and n == 6)\n"
                      // Unknown tags are skipped: a Person read as a package sees only tag 1.
                      "local p = core.decode(T.package, core.encode(T.Person, {age = "
                      "7, marital = true, children = {}}))\n"
                      "assert(p.session == 7 and p.type == nil)\n"
                      // Values behind __index are encoded like plain ones.
                      "assert(core.encode(T.Person, setmetatable({}, {__index = {age = 3}})) =="
                      " core.encode(T.Person, {age = 3}))"),
              "");
}

// Numbers are doubles: the largest 64-bit integer decodes as 2^63 and must encode back.
TEST_F(SprotoTest, LargestIntegerSurvivesARoundTrip) {
    EXPECT_EQ(lua.run("local b = core.encode(T.Data, {bignumber = 2^63})\n"
                      "assert(b:sub(-8) == '\\255\\255\\255\\255\\255\\255\\255\\127')\n"
                      "assert(core.decode(T.Data, b).bignumber == 2^63)\n"
                      "assert(core.encode(T.Data, core.decode(T.Data, b)) == b)\n"
                      "assert(not pcall(core.encode, T.Data, {bignumber = 2^64}))"),
              "");
}

TEST_F(SprotoTest, ProtocolsAndDefaults) {
    EXPECT_EQ(lua.run("local tag, req, resp = core.protocol(sp, 'greet')\n"
                      "assert(tag == 1 and req == T.Person and resp == T.Data)\n"
                      "local name, r2, s2 = core.protocol(sp, 2)\n"
                      "assert(name == 'ping' and r2 == nil and s2 == nil)\n"
                      "assert(core.protocol(sp, 'nope') == nil and core.protocol(sp, 9) == nil)\n"
                      "assert(core.querytype(sp, 'Nope') == nil)\n"
                      "local d = core.default(T.Person)\n"
                      "assert(d.name == '' and d.age == 0 and d.marital == false)\n"
                      "assert(type(d.children) == 'table' and #d.children == 0)\n"
                      "core.saveproto(sp, 3)\n"
                      "assert(core.loadproto(3) == sp)\n"
                      "assert(not pcall(core.loadproto, 4))"),
              "");
}

TEST_F(SprotoTest, DrivesARequestResponseRoundLikeTheWrapper) {
    // The wrapper's host path: header .. content, packed; unpack, decode the header, then the
    // content that follows it.
    EXPECT_EQ(lua.run("local header = {type = 1, session = 9}\n"
                      "local tag, req = core.protocol(sp, 'greet')\n"
                      "local msg = core.pack(core.encode(T.package, header) .. core.encode(req, "
                      "{name = 'hi', age = 1}))\n"
                      "local bin = core.unpack(msg)\n"
                      "local tmp = {}\n"
                      "local h, size = core.decode(T.package, bin, tmp)\n"
                      "assert(h == tmp and h.type == 1 and h.session == 9)\n"
                      "local body = core.decode(req, bin:sub(size + 1))\n"
                      "assert(body.name == 'hi' and body.age == 1)"),
              "");
}

struct PackVector {
    const char* in;
    const char* out;
};

const PackVector kPack[] = {
    // The published examples. Word 1 has non-zero bytes 0, 4 and 6 (bitmap 0x51), word 2 bytes
    // 0, 4 and 5 (0x31).
    {"08 00 00 00 03 00 02 00 19 00 00 00 aa 01 00 00", "51 08 03 02 31 19 aa 01"},
    // Thirty non-zero bytes: three full words open a raw run (ff, count - 1), and the padded
    // fourth word, six non-zero bytes of eight, joins it; the run is 4 words, count byte 03.
    {"8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a",
     "ff 03 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a 8a "
     "8a 00 00"},
    // Derived: an all-zero word is a zero bitmap; a short tail is padded to a word.
    {"00 00 00 00 00 00 00 00 01", "00 01 01"},
    // Derived: a full word then a word with five non-zero bytes, which does not join the run.
    {"01 02 03 04 05 06 07 08 01 02 03 04 05 00 00 00",
     "ff 00 01 02 03 04 05 06 07 08 1f 01 02 03 04 05"},
    {"", ""},
};

TEST_F(SprotoTest, ZeroPackingVectors) {
    for (const auto& v : kPack) {
        lua.setString("IN", unhex(v.in));
        ASSERT_EQ(lua.run("OUT = core.pack(IN) BACK = core.unpack(OUT)"), "") << v.in;
        EXPECT_EQ(hex(lua.getString("OUT")), hex(unhex(v.out))) << v.in;
        std::string back = lua.getString("BACK");
        std::string padded = unhex(v.in);
        padded.resize((padded.size() + 7) / 8 * 8, '\0');
        EXPECT_EQ(hex(back), hex(padded)) << v.in;
    }
}

TEST_F(SprotoTest, PackingRoundTripsRandomData) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::string data(rng() % 3000, '\0');
        int density = int(rng() % 9);  // non-zero bytes per eight, on average
        for (char& c : data) c = int(rng() % 8) < density ? char(1 + rng() % 255) : '\0';
        lua.setString("IN", data);
        ASSERT_EQ(lua.run("BACK = core.unpack(core.pack(IN))"), "");
        std::string back = lua.getString("BACK");
        ASSERT_GE(back.size(), data.size());
        EXPECT_EQ(back.substr(0, data.size()), data);
        EXPECT_EQ(back.find_first_not_of('\0', data.size()), std::string::npos);
    }
}

struct BadCase {
    const char* lua;
    const char* error;
};

const BadCase kBadSproto[] = {
    {"core.decode(T.Person, '\\1')", "decode error"},
    {"core.decode(T.Person, '\\2\\0\\0\\0')", "decode error"},                        // slots cut
    {"core.decode(T.Person, '\\1\\0\\0\\0\\255\\255\\255\\127')", "decode error"},    // huge length
    {"core.decode(T.Data, '\\1\\0\\0\\0\\3\\0\\0\\0\\5\\1\\0')", "decode error"},     // bad width
    {"core.decode(T.Data, '\\1\\0\\0\\0\\4\\0\\0\\0\\4\\1\\0\\0')", "decode error"},  // cut element
    {"core.decode(T.Person, '\\1\\0\\4\\0')", "decode error"},  // inline value for a string
    {"core.decode(T.Data, '\\3\\0\\3\\0\\0\\0\\0\\0\\3\\0\\0\\0\\1\\2\\3')", "decode error"},
    {"core.unpack('\\255\\3\\1')", "Invalid unpack stream"},
    {"core.unpack('\\3\\1')", "Invalid unpack stream"},
    {"core.encode(T.Person, {age = 'x'})", ".Person.age: integer expected"},
    {"core.encode(T.Person, {name = {}})", ".Person.name: string expected"},
    {"core.encode(T.Person, {marital = 1})", ".Person.marital: boolean expected"},
    {"core.encode(T.Person, {children = {1}})", ".Person.children: table expected"},
    {"core.encode(T.Person, {age = 2^70})", "out of range"},
    {"core.encode(T.Data, {bools = {1}})", "boolean expected"},
    {"local t = {} t.children = {t} core.encode(T.Person, t)", "nesting deeper than 64"},
    {"core.encode(nil, {})", "bad argument"},
    {"core.encode(core.querytype, {})", "bad argument"},
};

TEST_F(SprotoTest, BadInputFailsCleanly) {
    for (const auto& c : kBadSproto) {
        std::string err = lua.run(c.lua);
        EXPECT_NE(err.find(c.error), std::string::npos) << c.lua << " -> " << err;
    }
    // Deep nesting on the wire: 70 nested children, each a one-element array.
    std::string inner = structOf({});
    for (int i = 0; i < 70; ++i) inner = structOf({str(3, u32(uint32_t(inner.size())) + inner)});
    lua.setString("DEEP", inner);
    std::string err = lua.run("core.decode(T.Person, DEEP)");
    EXPECT_NE(err.find("nesting deeper"), std::string::npos) << err;
}

TEST_F(SprotoTest, MalformedSchemasAreRefused) {
    const std::string bad[] = {
        "",
        "\x01",
        structOf(
            {str(0, arrayOf({typeRecord("A", {{"x", 0, -1, 1}, {"y", 0, -1, 1}})}))}),  // dup tag
        structOf({str(0, arrayOf({typeRecord("A", {{"x", -1, 5, 0}})}))}),  // sub-type index
        structOf({str(0, arrayOf({typeRecord("A", {{"x", 7, -1, 0}})}))}),  // built-in kind
        structOf({str(0, arrayOf({typeRecord("A", {{"", 0, -1, 0}})}))}),   // no name
        structOf({str(0, arrayOf({typeRecord("A", {{"x", -1, 0, 0, true, 9}})}))}),  // bad key
        structOf({str(0, "\x05\x00\x00\x00")}),
    };
    for (const auto& b : bad) {
        lua.setString("BAD", b);
        EXPECT_EQ(
            lua.run("local sp2, err = core.newproto(BAD)\n"
                    "assert(sp2 == nil and err:find('invalid sproto schema'), tostring(err))"),
            "")
            << hex(b);
    }
    // A deleted schema's handles are refused instead of used.
    EXPECT_EQ(lua.run("local sp2 = assert(core.newproto(SCHEMA))\n"
                      "local st = core.querytype(sp2, 'Person')\n"
                      "core.deleteproto(sp2)\n"
                      "assert(not pcall(core.encode, st, {}))\n"
                      "assert(not pcall(core.querytype, sp2, 'Person'))"),
              "");
}

}  // namespace
}  // namespace codecs::test
