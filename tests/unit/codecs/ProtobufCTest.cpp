// protobuf.c driven the way a game's wrapper script drives it, checked against libprotobuf.
#include <gtest/gtest.h>

#include "CodecTestSupport.h"

namespace codecs::test {
namespace {

// GoogleTest builds a new fixture object per test, so the Lua state, its globals and the
// registered schemas start empty each time. Nothing registered in one test can be seen in another.
class ProtobufCTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The inputs become Lua globals before the first chunk runs, because that chunk reads
        // WRAPPER. The schema globals are read later, when a test calls protobuf.register.
        lua.setString("WRAPPER", readFile(CODECS_WRAPPER));
        lua.setString("LEGACY", readFile(fixture("legacy")));
        lua.setString("MODERN", readFile(fixture("modern")));
        lua.setString("COMMON_ALONE", readFile(fixture("common_alone")));
        lua.setString("MODERN_ALONE", readFile(fixture("modern_alone")));
        // protobuf and c are left as globals because later chunks run separately and could not see
        // locals of this one. lua.run gives an empty string on success and the error text
        // otherwise, which is what the comparisons with "" throughout these tests rely on.
        ASSERT_EQ(lua.run("protobuf = assert(loadstring(WRAPPER))()\n"
                          "c = require 'protobuf.c'"),
                  "");
    }

    // Order matters: modern imports common.proto, so COMMON_ALONE has to go in first. A test that
    // needs the schemas calls this itself instead of SetUp doing it, so that the dependency test
    // can begin with an empty environment.
    void registerAll() {
        ASSERT_EQ(lua.run("protobuf.register(COMMON_ALONE)\n"
                          "protobuf.register(MODERN_ALONE)\n"
                          // legacy.pb carries its import again: loading it merges.
                          "protobuf.register(LEGACY)"),
                  "");
    }

    Lua lua;
    // The two oracles load the same fixture files that SetUp hands to Lua as MODERN and LEGACY, so
    // both sides work from the same schemas. A message has to be parsed by the oracle whose
    // fixture defines its type.
    Oracle modern{fixture("modern")};
    Oracle legacy{fixture("legacy")};
};

TEST_F(ProtobufCTest, DependenciesMustBeRegisteredFirst) {
    // registerAll has not run yet, so the import of common.proto cannot be resolved and the
    // wrapper raises an error.
    std::string err = lua.run("protobuf.register(MODERN_ALONE)");
    EXPECT_NE(err.find("register fail"), std::string::npos) << err;
    // The failed registration must leave a usable environment: lasterror names the missing import,
    // and the type is reported as exactly false, not half registered.
    EXPECT_EQ(lua.run("assert(protobuf.lasterror():find('common.proto'), protobuf.lasterror())\n"
                      "assert(protobuf.check('tavrin.modern.Everything') == false)"),
              "");
    // The same bytes are accepted now that common.proto precedes them, which shows that the
    // earlier failure left nothing behind to block a retry.
    registerAll();
    // _env_type returns a numeric kind, with 128 added for a repeated field: items is a repeated
    // message, so it gives 128 + 6 = 134 plus the message type name. The singular f_enum gives
    // plain 4. The literal codes pin the numbering that scripts see, so renumbering a kind must
    // fail here. An unknown enum name gives nil, not an error.
    EXPECT_EQ(
        lua.run("assert(protobuf.check('tavrin.modern.Everything'))\n"
                "assert(protobuf.check('tavrin.modern.Everything', 'tags'))\n"
                "assert(not protobuf.check('tavrin.modern.Everything', 'nope'))\n"
                "assert(protobuf.enum_id('tavrin.common.Level', 'LEVEL_NEG') == -2)\n"
                "assert(protobuf.enum_id('tavrin.common.Level', 'LEVEL_X') == nil)\n"
                "local code, name = c._env_type(protobuf.P, 'tavrin.modern.Everything', 'items')\n"
                "assert(code == 128 + 6 and name == 'tavrin.modern.Inner')\n"
                "assert(c._env_type(protobuf.P, 'tavrin.modern.Everything', 'f_enum') == 4)\n"
                "assert(c._env_type(protobuf.P, 'tavrin.legacy.Scalars', 'f_fixed64') == 7)\n"
                "assert(c._env_type(protobuf.P, 'tavrin.legacy.Scalars', 'f_fixed32') == 8)\n"
                "assert(c._env_type(protobuf.P, 'tavrin.legacy.Scalars', 'f_bytes') == 9)\n"
                "assert(c._env_type(protobuf.P, 'tavrin.legacy.Scalars', 'f_sint64') == 10)\n"
                "assert(c._env_type(protobuf.P, 'tavrin.legacy.Scalars', 'f_uint32') == 11)\n"
                "assert(c._env_type(protobuf.P, 'tavrin.legacy.Scalars', 'f_double') == 2)\n"
                "assert(c._env_type(protobuf.P, 'tavrin.legacy.Scalars', 'f_bool') == 3)\n"
                "assert(c._env_type(protobuf.P, 'tavrin.legacy.Scalars', 'f_int32') == 1)\n"
                "assert(c._env_type(protobuf.P, 'tavrin.legacy.Scalars', 'f_string') == 5)"),
        "");
}

// One message written twice: lua is a table constructor pasted into the encode call, and text is
// the same message in protobuf text format for the oracle.
struct Case {
    const char* type;
    const char* lua;
    const char* text;
};

// Some expected values differ from the input because Lua numbers are doubles. 9007199254740993 is
// 2^53 + 1 and rounds to 9007199254740992, while 18446744073709551615 rounds up to 2^64 and must
// be written as the largest uint64. The '#' string passes a 64-bit integer as decimal text. In
// Everything, f_bool = false is missing from the text because it reads the same as unset, but
// maybe = 0 is listed because its presence is tracked. Maps are given as lists of key and value
// entries.
const Case kEncode[] = {
    {"tavrin.legacy.Scalars",
     "{f_double = -0.5, f_float = 2.5, f_int64 = -9007199254740992, f_uint64 = 9007199254740993,"
     " f_int32 = -2147483648, f_fixed64 = 4294967296, f_fixed32 = 4294967295, f_bool = true,"
     " f_string = 'str', f_bytes = '\\0\\1', f_uint32 = 4294967295, f_enum = 'GREEN',"
     " f_sfixed32 = -2, f_sfixed64 = -3, f_sint32 = -4, f_sint64 = '#-9223372036854775808'}",
     "f_double: -0.5 f_float: 2.5 f_int64: -9007199254740992 f_uint64: 9007199254740992"
     " f_int32: -2147483648 f_fixed64: 4294967296 f_fixed32: 4294967295 f_bool: true"
     " f_string: 'str' f_bytes: '\\000\\001' f_uint32: 4294967295 f_enum: GREEN"
     " f_sfixed32: -2 f_sfixed64: -3 f_sint32: -4 f_sint64: -9223372036854775808"},
    {"tavrin.legacy.Repeats",
     "{id = 5, loose = {1, -2}, tight = {-7, 7}, colors = {'RED', 'BLUE'}, names = {'a'},"
     " points = {{x = 1, y = 2}, {x = -1}}, reals = {0.25}, origin = {y = 3}, level = 'LEVEL_ONE'}",
     "id: 5 loose: [1, -2] tight: [-7, 7] colors: [RED, BLUE] names: 'a'"
     " points { x: 1 y: 2 } points { x: -1 } reals: 0.25 origin { y: 3 } level: LEVEL_ONE"},
    {"tavrin.modern.Everything",
     "{packed_ints = {3, 4}, items = {{label = 'x', weight = -1}}, detail = {label = 'd'},"
     " counts = {{key = 'k', value = 2}}, by_id = {{key = 9, value = {label = 'nine'}}},"
     " f_bool = false, maybe = 0, big_ids = {18446744073709551615}}",
     "packed_ints: [3, 4] items { label: 'x' weight: -1 } detail { label: 'd' }"
     " counts { key: 'k' value: 2 } by_id { key: 9 value { label: 'nine' } } maybe: 0"
     " big_ids: 18446744073709551615"},
};

TEST_F(ProtobufCTest, EncodesThroughWritersAsTheOracleParses) {
    registerAll();
    for (const auto& c : kEncode) {
        // The chunk is built by joining strings, and the encoded bytes come back through the
        // global OUT. ASSERT stops the test on an error, since OUT would otherwise still hold the
        // bytes of the previous case.
        ASSERT_EQ(lua.run(std::string("OUT = protobuf.encode('") + c.type + "', " + c.lua + ")"),
                  "")
            << c.lua;
        // The oracle is picked by looking for "legacy" in the type name; any other name goes to
        // modern, so a new case from a third schema would need a branch here.
        Oracle& o = std::string(c.type).find("legacy") != std::string::npos ? legacy : modern;
        auto got = o.parse(c.type, lua.getString("OUT"));
        // The parse result can be empty when the bytes are malformed, so it is checked before diff
        // dereferences it.
        ASSERT_TRUE(got) << c.lua;
        auto want = o.fromText(c.type, c.text);
        // Written proto3 zero values are fine on the wire; compare what the oracle reads.
        EXPECT_EQ(diff(*want, *got), "") << c.lua;
    }
}

// The opposite direction: libprotobuf serializes, the wrapper decodes, and Lua asserts check the
// resulting table.
TEST_F(ProtobufCTest, DecodesWhatTheOracleEncodes) {
    registerAll();
    auto m = legacy.fromText("tavrin.legacy.Repeats",
                             "id: 3 loose: [1, 2] tight: [-1] colors: [BLUE] names: ['n']"
                             " points { x: 4 } points { y: 5 } origin { x: 6 } level: LEVEL_NEG");
    lua.setString("IN", m->SerializeAsString());
    // Enums arrive as names, even for the negative LEVEL_NEG. The second point was sent without x
    // and must still read 0. An absent repeated field may be either nil or an empty table, so both
    // are accepted.
    EXPECT_EQ(
        lua.run("local t = assert(protobuf.decode('tavrin.legacy.Repeats', IN))\n"
                "assert(t.id == 3 and t.loose[2] == 2 and t.tight[1] == -1)\n"
                "assert(t.colors[1] == 'BLUE' and t.names[1] == 'n' and t.level == 'LEVEL_NEG')\n"
                "assert(t.points[1].x == 4 and t.points[2].y == 5 and t.points[2].x == 0)\n"
                "assert(t.origin.x == 6 and t.origin.y == 0)\n"
                "assert(t.fixeds == nil or #t.fixeds == 0)"),
        "");
    // Values sit at the edges of their kinds. The uint64 maximum can only be compared as 2^64 once
    // it is a double, and '\377' in text format is octal for the byte that Lua writes in decimal
    // as '\255'.
    auto s =
        legacy.fromText("tavrin.legacy.Scalars",
                        "f_double: 1.5 f_float: -0.25 f_int64: -5 f_uint64: 18446744073709551615"
                        " f_int32: -1 f_fixed64: 7 f_fixed32: 8 f_bool: true f_string: 's'"
                        " f_bytes: '\\377' f_uint32: 4294967295 f_enum: RED f_sfixed32: -9"
                        " f_sfixed64: -10 f_sint32: -11 f_sint64: -12");
    lua.setString("IN", s->SerializeAsString());
    EXPECT_EQ(
        lua.run("local t = assert(protobuf.decode('tavrin.legacy.Scalars', IN))\n"
                "assert(t.f_double == 1.5 and t.f_float == -0.25 and t.f_int64 == -5)\n"
                "assert(t.f_uint64 == 2^64 and t.f_int32 == -1 and t.f_fixed64 == 7)\n"
                "assert(t.f_fixed32 == 8 and t.f_bool == true and t.f_string == 's')\n"
                "assert(t.f_bytes == '\\255' and t.f_uint32 == 4294967295 and t.f_enum == 'RED')\n"
                "assert(t.f_sfixed32 == -9 and t.f_sfixed64 == -10 and t.f_sint32 == -11)\n"
                "assert(t.f_sint64 == -12)"),
        "");
    // Absent fields read their declared defaults through the wrapper's default tables.
    EXPECT_EQ(lua.run("local t = assert(protobuf.decode('tavrin.legacy.Defaults', ''))\n"
                      "assert(t.answer == 42 and t.greeting == 'hi' and t.color == 'GREEN')\n"
                      "assert(t.ratio == 1.5 and t.flag == true and t.raw == '\\1x' and t.big == "
                      "-9000000000)\n"
                      "assert(t.plain == 0 and t.first_color == 'RED')"),
              "");
}

TEST_F(ProtobufCTest, ReadersReturnValuesByKeyAndIndex) {
    registerAll();
    // The c._rmessage calls count from 0, so index 2 of loose is the third element, 30, while the
    // tables from protobuf.read count from 1. Reading past the end gives nil for a message and 0
    // for an integer. Child handles depend on their root: deleting r must also invalidate p, which
    // came from it. When encode is given a function, it returns that function's result, here the 7
    // read back from the buffer.
    EXPECT_EQ(
        lua.run(
            "local s = protobuf.encode('tavrin.legacy.Repeats', {id = 1, loose = {10, 20, 30},"
            " points = {{x = 1}, {x = 2}}, origin = {y = 4}, names = {'p', 'q'}})\n"
            "local r = assert(c._rmessage_new(protobuf.P, 'tavrin.legacy.Repeats', s))\n"
            "assert(c._rmessage_size(r, 'loose') == 3 and c._rmessage_int(r, 'loose', 2) == 30)\n"
            "assert(c._rmessage_size(r, 'fixeds') == 0 and c._rmessage_int(r, 'fixeds', 0) == 0)\n"
            "assert(c._rmessage_string(r, 'names', 1) == 'q')\n"
            "assert(c._rmessage_string(r, 'level', 0) == 'LEVEL_ZERO', 'default enum name')\n"
            "local p = assert(c._rmessage_message(r, 'points', 1))\n"
            "assert(c._rmessage_int(p, 'x', 0) == 2 and c._rmessage_int(p, 'y', 0) == 0)\n"
            "assert(c._rmessage_message(r, 'points', 5) == nil)\n"
            "local o = c._rmessage_message(r, 'origin', 0)\n"
            "assert(c._rmessage_real(o, 'y', 0) == 4)\n"
            "c._rmessage_delete(r)\n"
            "assert(not pcall(c._rmessage_int, r, 'id', 0), 'deleted handles are refused')\n"
            "assert(not pcall(c._rmessage_int, p, 'x', 0), 'and so are their children')\n"
            // Bytes handed over as a pointer and a length.
            "local v = protobuf.encode('tavrin.common.Point', {x = 7}, function(buf, len)\n"
            "  local rr = c._rmessage_new(protobuf.P, 'tavrin.common.Point', buf, len)\n"
            "  local x = c._rmessage_int(rr, 'x', 0)\n"
            "  c._rmessage_delete(rr)\n"
            "  return x\n"
            "end)\n"
            "assert(v == 7)\n"
            "local rd = protobuf.read('tavrin.legacy.Repeats', s)\n"
            "assert(rd.id == 1 and rd.points[2].x == 2 and rd.origin.y == 4 and #rd.names == 2)"),
        "");
}

TEST_F(ProtobufCTest, PatternsPackAndUnpackInOrder) {
    registerAll();
    auto want = legacy.fromText("tavrin.legacy.Repeats",
                                "id: 9 names: ['a', 'b'] origin { x: 1 } level: LEVEL_NEG");
    // Pattern values match the field names by position. A nested message is passed and returned as
    // its encoded bytes, which is why o can be compared with origin, and an enum travels as its
    // number, so -2 stands for LEVEL_NEG. Missing fields still fill their position: x gives 0 and
    // points gives an empty table, so later results do not shift.
    EXPECT_EQ(
        lua.run("local px, py = protobuf.unpack('tavrin.common.Point x y',"
                " protobuf.pack('tavrin.common.Point x y', 3, -4))\n"
                "assert(px == 3 and py == -4)\n"
                "local x, y = protobuf.unpack('tavrin.common.Point x y',"
                " protobuf.encode('tavrin.common.Point', {y = 5}))\n"
                "assert(x == 0 and y == 5)\n"
                "local origin = protobuf.encode('tavrin.common.Point', {x = 1})\n"
                "OUT = protobuf.pack('tavrin.legacy.Repeats id names origin level', 9, {'a', 'b'},"
                " origin, -2)\n"
                "local id, names, o, level = protobuf.unpack('tavrin.legacy.Repeats id names "
                "origin level', OUT)\n"
                "assert(id == 9 and names[2] == 'b' and o == origin and level == -2)\n"
                "local _, none = protobuf.unpack('tavrin.legacy.Repeats id points', OUT)\n"
                "assert(type(none) == 'table' and #none == 0)"),
        "");
    // Unpacking what pack wrote could hide an error made the same way in both, so the packed bytes
    // are also checked by the oracle.
    auto got = legacy.parse("tavrin.legacy.Repeats", lua.getString("OUT"));
    ASSERT_TRUE(got);
    EXPECT_EQ(diff(*want, *got), "");
}

// One chunk that must fail in a known way. Failures reported by a return value are asserted inside
// the chunk itself and have a null error; raised ones are matched by a part of their message.
struct Bad {
    const char* lua;
    const char* error;  // expected in the error message, or nullptr when the call must not raise
};

// Lua escapes are decimal, so the wire bytes can be worked out. '\40' is 5 * 8 + 0, field 5 as a
// varint with no value after it, hence truncated. '\162\1' is the varint 162 = 20 * 8 + 2, field
// 20 with a length, and the 5 promises bytes that never come. '\0' is field number 0, which
// protobuf does not allow. Bad wire data and unknown types mostly come back as false or nil, while
// wrong value kinds and stale handles raise.
const Bad kBad[] = {
    {"assert(c._decode(protobuf.P, function() end, {}, 'tavrin.modern.Everything', '\\40') == "
     "false)\n"
     "assert(protobuf.lasterror():find('truncated'))",
     nullptr},
    {"assert(c._decode(protobuf.P, function() end, {}, 'tavrin.nope', '') == false)", nullptr},
    {"assert(c._rmessage_new(protobuf.P, 'tavrin.modern.Everything', '\\162\\1\\5') == nil)",
     nullptr},
    {"assert(c._rmessage_new(protobuf.P, 'tavrin.nope', '') == nil)", nullptr},
    {"assert(protobuf.decode('tavrin.modern.Everything', '\\0') == false)", nullptr},
    {"protobuf.register('\\10\\5')", "register fail"},
    {"protobuf.encode('tavrin.common.Point', {x = 'abc'})", "integer text expected"},
    {"protobuf.encode('tavrin.common.Point', {z = 1})", "z"},
    {"local w = c._wmessage_new(protobuf.P, 'tavrin.common.Point') c._wmessage_string(w, 'x', 's')",
     "not a string"},
    {"local w = c._wmessage_new(protobuf.P, 'tavrin.legacy.Scalars') c._wmessage_string(w, "
     "'f_enum', 'PINK')",
     "unknown enum name"},
    {"local w = c._wmessage_new(protobuf.P, 'tavrin.common.Point') c._wmessage_message(w, 'x')",
     "not a message"},
    {"c._rmessage_int(protobuf.P, 'x', 0)", "stale or foreign handle"},
    {"c._wmessage_int(io.stdout, 'x', 0)", "handle"},
    {"local w = c._wmessage_new(protobuf.P, 'tavrin.common.Point') c._wmessage_delete(w) "
     "c._wmessage_int(w, 'x', 1)",
     "stale or foreign handle"},
    {"assert(c._pattern_new(protobuf.P, 'tavrin.common.Point', '@x %d q %d') == nil)", nullptr},
    {"protobuf.pack('tavrin.common.Point x y', 'a', 1)", "integer text expected"},
    {"protobuf.pack('tavrin.legacy.Repeats loose', 5)", "table expected"},
};

TEST_F(ProtobufCTest, BadInputFailsCleanly) {
    registerAll();
    for (const auto& b : kBad) {
        // The cases share one Lua state and environment, so a failing call must also leave them
        // fit for the next one. The checks below use EXPECT so that one bad case does not hide the
        // rest.
        std::string err = lua.run(b.lua);
        if (!b.error)
            EXPECT_EQ(err, "") << b.lua;
        else
            EXPECT_NE(err.find(b.error), std::string::npos) << b.lua << " -> " << err;
    }
    // 150 nested Node levels decode lazily; the reader path refuses them past its depth cap.
    lua.setString("DEEP", nestedNodes(150));
    // depth ends as the number of handles obtained, the root included, because the step that
    // returns nil is counted in place of the root. The data has 150 levels, so a result of at most
    // 101 means the cap ended the walk and not the input, and more than 90 means that ordinary
    // nesting still works.
    EXPECT_EQ(lua.run("local r = c._rmessage_new(protobuf.P, 'tavrin.modern.Node', DEEP)\n"
                      "local depth = 0\n"
                      "while r do r = c._rmessage_message(r, 'children', 0) depth = depth + 1 end\n"
                      "assert(depth > 90 and depth <= 101, depth)"),
              "");
}

// The handles stay reachable through the global HANDLES, but gc is a local that goes out of scope
// with the block, so collecting it is what ends the environment. The reader and pattern were added
// to gc and the writer was not, yet it must be released too. Afterwards the kept handles must
// raise an error instead of reaching freed memory.
TEST_F(ProtobufCTest, CollectingTheEnvironmentFreesEverything) {
    // Readers, patterns and a writer never deleted by the script all go with the environment
    // (the sanitizer builds check that nothing leaks or is freed twice).
    EXPECT_EQ(lua.run("do\n"
                      "  local P = c._env_new()\n"
                      "  local gc = c._gc(P)\n"
                      "  c._env_register(P, COMMON_ALONE)\n"
                      "  local r = c._rmessage_new(P, 'tavrin.common.Point', '\\8\\1')\n"
                      "  c._add_rmessage(gc, r)\n"
                      "  c._add_pattern(gc, c._pattern_new(P, 'tavrin.common.Point', '@x %d'))\n"
                      "  local w = c._wmessage_new(P, 'tavrin.common.Point')\n"
                      "  c._wmessage_int(w, 'x', 1)\n"
                      "  assert(c._rmessage_int(r, 'x', 0) == 1)\n"
                      "  HANDLES = {r, w, P}\n"
                      "end\n"
                      "collectgarbage() collectgarbage()\n"
                      "assert(not pcall(c._rmessage_int, HANDLES[1], 'x', 0))\n"
                      "assert(not pcall(c._wmessage_int, HANDLES[2], 'x', 0))\n"
                      "assert(not pcall(c._last_error, HANDLES[3]))"),
              "");
}

}  // namespace
}  // namespace codecs::test
