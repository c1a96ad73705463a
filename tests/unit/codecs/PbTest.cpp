// The pb module against libprotobuf: encode and decode in both directions, options, queries.
#include <gtest/gtest.h>

#include "CodecTestSupport.h"

namespace codecs::test {
namespace {

// Runs Lua chunks against the pb module and compares the results with libprotobuf, which works
// from the same compiled descriptor sets. Data passes between C++ and Lua through global variables
// such as IN, OUT and BAD, and a failed Lua assert comes back as a non-empty string from run.
// Table-driven tests cover encoding, decoding, malformed bytes and wrong value kinds, while the
// others script options, hooks, schema queries and the slice, buffer, conv and io modules.
// Options, hooks and cleared types stay in force within one Lua state, so the order of statements
// inside a test matters; each test gets its own fixture and state.
class PbTest : public ::testing::Test {
protected:
    // Runs before each test on a newly built fixture, so a test may clear types or leave options
    // switched on without affecting the next one.
    void SetUp() override {
        lua.setString("LEGACY", readFile(fixture("legacy")));
        lua.setString("MODERN", readFile(fixture("modern")));
        // pb is deliberately a global: each run call is a separate chunk, and a local would be
        // gone before the test body starts. LEGACY and MODERN also stay set, and some tests load
        // them again after clearing types.
        ASSERT_EQ(lua.run("pb = require 'pb'\n"
                          "assert(pb.load(LEGACY)) assert(pb.load(MODERN))"),
                  "");
    }

    // Encodes `luaTable` in Lua and parses the bytes with libprotobuf.
    std::unique_ptr<google::protobuf::Message> encodeWithLua(Oracle& o, const std::string& type,
                                                             const std::string& luaTable) {
        // The type gets its leading dot here, since the oracle takes the same name without one.
        // The table text is pasted into the chunk as source, so it must be a complete Lua
        // expression.
        std::string err = lua.run("OUT = pb.encode('." + type + "', " + luaTable + ")");
        EXPECT_EQ(err, "") << luaTable;
        // Without this return, OUT would still hold the bytes of an earlier case and they would be
        // parsed as if they belonged to this one.
        if (!err.empty()) return nullptr;
        return o.parse(type, lua.getString("OUT"));
    }

    // Encodes each case's Lua table; libprotobuf must read the message its text describes.
    template <class Cases>
    void expectOracleParses(Oracle& o, const Cases& cases) {
        for (const auto& c : cases) {
            auto got = encodeWithLua(o, c.type, c.lua);
            // A fatal assertion leaves only this helper, so the remaining cases of the table are
            // not run. It also guards the dereference of got below.
            ASSERT_TRUE(got) << c.lua;
            auto want = o.fromText(c.type, c.text);
            // The comparison is between parsed messages and not between bytes, so this helper does
            // not pin down the exact wire form; EncodingMatchesTheOracleByteForByte does that for
            // one message.
            EXPECT_EQ(diff(*want, *got), "") << c.lua;
        }
    }

    Lua lua;
    // Each oracle has its own descriptor pool filled from one set, while the Lua state holds both
    // sets at once. A case must therefore be given the oracle whose set contains its type.
    Oracle legacy{fixture("legacy")};
    Oracle modern{fixture("modern")};
};

// One message written twice, as a Lua table constructor and as protobuf text. The type name has no
// leading dot.
struct EncodeCase {
    const char* type;
    const char* lua;
    const char* text;  // the same message in text format
};

// Integers that a double can't hold exactly are given as strings, such as '#18446744073709551615'
// for 2^64 - 1; decimal and hexadecimal text work, with or without the '#'. Enum fields accept a
// name or a number, so colors = {'RED', 3} must come out as RED, BLUE. Byte escapes differ between
// the two columns: Lua reads decimal and text format reads octal, so \195 and \303 are the same
// byte, as 3 * 64 + 3 = 195.
const EncodeCase kLegacyEncode[] = {
    {"tavrin.legacy.Scalars",
     "{f_double = -2.25e300, f_float = 1.5, f_int64 = '#-9223372036854775808',"
     " f_uint64 = '#18446744073709551615', f_int32 = -2147483648, f_fixed64 = "
     "'#0xffffffffffffffff',"
     " f_fixed32 = 4294967295, f_bool = true, f_string = 'h\\195\\169llo', f_bytes = '\\0\\1\\255',"
     " f_uint32 = 4294967295, f_enum = 'BLUE', f_sfixed32 = -2147483648,"
     " f_sfixed64 = '-9223372036854775807', f_sint32 = -2147483648, f_sint64 = "
     "'#9223372036854775807'}",
     "f_double: -2.25e300 f_float: 1.5 f_int64: -9223372036854775808 "
     "f_uint64: 18446744073709551615 f_int32: -2147483648 f_fixed64: 18446744073709551615 "
     "f_fixed32: 4294967295 f_bool: true f_string: 'h\\303\\251llo' f_bytes: '\\000\\001\\377' "
     "f_uint32: 4294967295 f_enum: BLUE f_sfixed32: -2147483648 "
     "f_sfixed64: -9223372036854775807 f_sint32: -2147483648 f_sint64: 9223372036854775807"},
    // proto2 fields have presence: zero values are written.
    {"tavrin.legacy.Scalars", "{f_int32 = 0, f_string = '', f_bool = false, f_enum = 1}",
     "f_int32: 0 f_string: '' f_bool: false f_enum: RED"},
    // Numbers as 64-bit values: exact up to 2^53, negatives through two's complement.
    {"tavrin.legacy.Scalars", "{f_int64 = 9007199254740992, f_uint64 = 4294967296, f_sint64 = -1}",
     "f_int64: 9007199254740992 f_uint64: 4294967296 f_sint64: -1"},
    {"tavrin.legacy.Scalars", "{f_int64 = '0x7fffffffffffffff', f_int32 = '#-5', f_uint64 = '#0'}",
     "f_int64: 9223372036854775807 f_int32: -5 f_uint64: 0"},
    {"tavrin.legacy.Repeats",
     "{id = 7, loose = {1, -1, 300}, tight = {-3, 0, 5}, colors = {'RED', 3}, names = {'a', ''},"
     " points = {{x = 1}, {y = -2}}, reals = {0.5, -1}, fixeds = {1, 2},"
     " origin = {x = 0, y = 0}, level = 'LEVEL_NEG'}",
     "id: 7 loose: [1, -1, 300] tight: [-3, 0, 5] colors: [RED, BLUE] names: ['a', '']"
     " points { x: 1 } points { y: -2 } reals: [0.5, -1] fixeds: [1, 2] origin {} level: "
     "LEVEL_NEG"},
};

TEST_F(PbTest, EncodesProto2AsTheOracleParsesIt) {
    expectOracleParses(legacy, kLegacyEncode);
}

// Zero values split into two groups here. In the last case plain proto3 fields set to zero vanish,
// so the expected text is empty. The members number and maybe keep their 0, because a oneof member
// and an optional field record whether they were set. Empty messages are kept too: inner = {} is
// written, and so are an empty list item and an empty map value.
const EncodeCase kModernEncode[] = {
    {"tavrin.modern.Everything",
     "{f_double = 0.25, f_float = -3, f_int64 = -1, f_uint64 = '#18446744073709551615',"
     " f_int32 = 2147483647, f_fixed64 = 1, f_fixed32 = 2, f_bool = true, f_string = 's',"
     " f_bytes = 'b', f_uint32 = 3, f_enum = 'LEVEL_NEG', f_sfixed32 = -4, f_sfixed64 = -5,"
     " f_sint32 = -6, f_sint64 = '#-9223372036854775808'}",
     "f_double: 0.25 f_float: -3 f_int64: -1 f_uint64: 18446744073709551615 f_int32: 2147483647"
     " f_fixed64: 1 f_fixed32: 2 f_bool: true f_string: 's' f_bytes: 'b' f_uint32: 3"
     " f_enum: LEVEL_NEG f_sfixed32: -4 f_sfixed64: -5 f_sint32: -6"
     " f_sint64: -9223372036854775808"},
    {"tavrin.modern.Everything",
     "{packed_ints = {1, -1, 300}, loose_ints = {4, 5}, tags = {'x', 'y'},"
     " items = {{label = 'a', weight = 1}, {}}, counts = {one = 1, zero = 0},"
     " by_id = {[7] = {label = 'seven'}, [-1] = {}}, levels = {'LEVEL_ONE', 0},"
     " level_by_name = {a = 'LEVEL_ONE'}, big_ids = {'#18446744073709551615', 1}}",
     "packed_ints: [1, -1, 300] loose_ints: [4, 5] tags: ['x', 'y']"
     " items { label: 'a' weight: 1 } items {}"
     " counts { key: 'one' value: 1 } counts { key: 'zero' value: 0 }"
     " by_id { key: 7 value { label: 'seven' } } by_id { key: -1 value {} }"
     " levels: [LEVEL_ONE, LEVEL_ZERO] level_by_name { key: 'a' value: LEVEL_ONE }"
     " big_ids: [18446744073709551615, 1]"},
    {"tavrin.modern.Everything", "{number = 0, maybe = 0, inner = {}, where = {x = 3}}",
     "number: 0 maybe: 0 inner {} where { x: 3 }"},
    {"tavrin.modern.Everything", "{detail = {label = 'd'}}", "detail { label: 'd' }"},
    {"tavrin.modern.Everything",
     "{f_int32 = 0, f_string = '', f_enum = 'LEVEL_ZERO', f_double = 0}", ""},
};

TEST_F(PbTest, EncodesProto3AsTheOracleParsesIt) {
    expectOracleParses(modern, kModernEncode);
}

// The hex dump shows the effect of the option: 28 is 5 * 8 + 0, the tag of field 5 as a varint,
// and 00 is its value. By default the same field gives no bytes at all. Passing the dump as the
// second argument of assert puts the actual bytes into the failure message.
TEST_F(PbTest, Proto3ZeroValuesAreWrittenOnlyWhenAsked) {
    EXPECT_EQ(
        lua.run("local s = pb.encode('tavrin.modern.Everything', {f_int32 = 0, f_string = ''})\n"
                "assert(s == '', pb.tohex(s))\n"
                "pb.option('encode_default_values')\n"
                "s = pb.encode('tavrin.modern.Everything', {f_int32 = 0})\n"
                "assert(pb.tohex(s) == '28 00', pb.tohex(s))\n"
                "pb.option('no_encode_default_values')"),
        "");
}

TEST_F(PbTest, EncodingMatchesTheOracleByteForByte) {
    // Fields in number order, proto3 repeats packed: the same bytes libprotobuf writes.
    const char* text =
        "f_int32: 5 f_string: 'abc' packed_ints: [1, 2, 128] items { label: 'z' }"
        " inner { weight: -2 }";
    // The text avoids map fields, whose entry order on the wire is not fixed, so that a comparison
    // of bytes is meaningful. The value 128 makes one packed element two bytes long: field 20
    // becomes a2 01 04 01 02 80 01, where the length 4 counts bytes and not the three elements.
    auto want = modern.fromText("tavrin.modern.Everything", text);
    ASSERT_EQ(
        lua.run("OUT = pb.encode('.tavrin.modern.Everything', {f_int32 = 5, f_string = 'abc',"
                " packed_ints = {1, 2, 128}, items = {{label = 'z'}}, inner = {weight = -2}})"),
        "");
    // Comparing hex text keeps a failure readable, since the raw strings contain unprintable
    // bytes.
    EXPECT_EQ(hex(lua.getString("OUT")), hex(want->SerializeAsString()));
}

// A message in text format that libprotobuf serializes, with the Lua assertions that must hold
// once pb has decoded those bytes.
struct DecodeCase {
    const char* type;
    const char* text;
    const char* check;  // Lua statements about the decoded table `t`
};

// Decoded 64-bit values are compared as doubles here. The f_int64 value is -2^63 + 1024, which a
// double holds exactly, while 2^64 - 1 and 2^63 - 1 round up to 2^64 and 2^63. As each table is
// encoded again afterwards, the encoder must turn those rounded values back into the largest
// integer of the field. The cases also show that a oneof reports its set member under the oneof's
// own name, as in t.choice == 'name', and that a map entry sent without a value reads as zero.
const DecodeCase kDecode[] = {
    {"tavrin.legacy.Scalars",
     "f_double: -2.5 f_float: 0.5 f_int64: -9223372036854774784 f_uint64: 18446744073709551615"
     " f_int32: -7 f_fixed64: 4294967296 f_fixed32: 4294967295 f_bool: true f_string: 'x'"
     " f_bytes: '\\000' f_uint32: 4294967295 f_enum: GREEN f_sfixed32: -1 f_sfixed64: -2"
     " f_sint32: -2147483648 f_sint64: 9223372036854775807",
     "assert(t.f_double == -2.5 and t.f_float == 0.5 and t.f_int32 == -7)\n"
     "assert(t.f_int64 == -9223372036854774784 and t.f_uint64 == 2^64)\n"
     "assert(t.f_fixed64 == 2^32 and t.f_fixed32 == 4294967295 and t.f_bool == true)\n"
     "assert(t.f_string == 'x' and t.f_bytes == '\\0' and t.f_uint32 == 4294967295)\n"
     "assert(t.f_enum == 'GREEN' and t.f_sfixed32 == -1 and t.f_sfixed64 == -2)\n"
     "assert(t.f_sint32 == -2147483648 and t.f_sint64 == 2^63)"},
    {"tavrin.legacy.Repeats",
     "id: 1 loose: [3, -4] tight: [-1, 1] colors: [BLUE, RED] names: ['p', 'q']"
     " points { x: 5 } points { } reals: [1.25] origin { y: 9 } level: LEVEL_NEG",
     "assert(#t.loose == 2 and t.loose[2] == -4 and t.tight[1] == -1 and t.tight[2] == 1)\n"
     "assert(t.colors[1] == 'BLUE' and t.names[2] == 'q' and t.points[1].x == 5)\n"
     "assert(t.points[2].x == 0, 'proto3 nested messages get zero values')\n"
     "assert(t.reals[1] == 1.25 and t.origin.y == 9 and t.origin.x == 0)\n"
     "assert(t.level == 'LEVEL_NEG' and t.id == 1 and t.fixeds == nil)"},
    {"tavrin.modern.Everything",
     "packed_ints: [1, -1] loose_ints: [2] counts { key: 'a' value: 1 } counts { key: 'b' }"
     " by_id { key: 3 value { label: 'c' } } by_id { key: 4 } name: 'n'"
     " levels: [LEVEL_NEG, LEVEL_ONE] level_by_name { key: 'z' value: LEVEL_ONE }"
     " big_ids: [18446744073709551615]",
     "assert(t.packed_ints[2] == -1 and t.loose_ints[1] == 2)\n"
     "assert(t.counts.a == 1 and t.counts.b == 0 and t.by_id[3].label == 'c')\n"
     "assert(t.by_id[4].label == '' and t.name == 'n' and t.choice == 'name')\n"
     "assert(t.levels[1] == 'LEVEL_NEG' and t.level_by_name.z == 'LEVEL_ONE')\n"
     "assert(t.big_ids[1] == 2^64)\n"
     "assert(t.f_int32 == 0 and t.f_string == '' and t.f_enum == 'LEVEL_ZERO')\n"
     "assert(t.maybe == nil and t.inner == nil and t.number == nil)"},
    {"tavrin.modern.Everything", "detail { label: 'q' } maybe: 0",
     "assert(t.detail.label == 'q' and t.choice == 'detail' and t.maybe == 0)"},
};

TEST_F(PbTest, DecodesWhatTheOracleEncodes) {
    for (const auto& c : kDecode) {
        // The package part of the type name selects the oracle, so a new case needs "legacy" in
        // its type exactly when it belongs to the legacy set.
        Oracle& o = std::string(c.type).find("legacy") != std::string::npos ? legacy : modern;
        auto m = o.fromText(c.type, c.text);
        lua.setString("IN", m->SerializeAsString());
        // t is a global because the next chunk encodes it again. The checks run in the same chunk
        // as the decode, so an error from either one ends up in the same message.
        EXPECT_EQ(lua.run(std::string("t = pb.decode('") + c.type + "', IN)\n" + c.check), "")
            << c.text;
        // And back: what we decoded re-encodes to an equal message.
        ASSERT_EQ(lua.run(std::string("OUT = pb.encode('") + c.type + "', t)"), "");
        auto back = o.parse(c.type, lua.getString("OUT"));
        ASSERT_TRUE(back) << c.text;
        // The decoded table holds extra entries, such as filled-in zeros and the oneof name.
        // Equality here shows that none of them changes the message when it is encoded.
        EXPECT_EQ(diff(*m, *back), "") << c.text;
    }
}

// The format string builds the wire data by hand, with parentheses writing a length-prefixed
// group. Field 21 arrives packed: its tag is 21 * 8 + 2 = 170, then length 3, then 1, 2, 3. Field
// 20 arrives as two separate varints, each after its own tag 20 * 8 = 160. A decoder that trusted
// the declared form over the wire type would misread both.
TEST_F(PbTest, RepeatedScalarsDecodeFromPackedAndUnpackedForms) {
    // Field 21 is declared unpacked, field 20 packed; each arrives in the other form too.
    EXPECT_EQ(lua.run("local b = require('pb.buffer').new()\n"
                      "b:pack('v(vvv)vvvv', 21 * 8 + 2, 1, 2, 3, 20 * 8, 4, 20 * 8, 5)\n"
                      "local t = pb.decode('tavrin.modern.Everything', b:result())\n"
                      "assert(#t.loose_ints == 3 and t.loose_ints[3] == 3)\n"
                      "assert(#t.packed_ints == 2 and t.packed_ints[2] == 5)"),
              "");
}

// Joining encoded messages with .. is valid protobuf and means merging them, so s has items, then
// other fields, then items again. The decoder has to find the list it already began and append to
// it: a, b, then c. With the given table the count starts from the existing entry, which yields z,
// a, b, c. Its f_string stays 'kept' because s carries no such field and a default must not
// overwrite a present value.
TEST_F(PbTest, RepeatedFieldsResumeAfterOtherFields) {
    // Repeated and map fields split by other fields keep every value in order, in a fresh
    // table and in a given one that already holds some; absent scalars still get defaults.
    EXPECT_EQ(
        lua.run(
            "local T = 'tavrin.modern.Everything'\n"
            "local s = pb.encode(T, {items = {{label = 'a'}, {label = 'b'}}, counts = {x = 1}})"
            " .. pb.encode(T, {f_int32 = 7, tags = {'t'}})"
            " .. pb.encode(T, {items = {{label = 'c'}}, counts = {y = 2}, tags = {'u'}})\n"
            "local function labels(t) local out = {}\n"
            "  for i, v in ipairs(t.items) do out[i] = v.label end\n"
            "  return table.concat(out, ',') end\n"
            "local t = pb.decode(T, s)\n"
            "assert(labels(t) == 'a,b,c', labels(t))\n"
            "assert(t.counts.x == 1 and t.counts.y == 2 and t.f_int32 == 7)\n"
            "assert(#t.tags == 2 and t.tags[2] == 'u' and t.f_string == '' and t.f_int64 == 0)\n"
            "local given = {items = {{label = 'z'}}, counts = {w = 3}, f_string = 'kept'}\n"
            "pb.decode(T, s, given)\n"
            "assert(labels(given) == 'z,a,b,c', labels(given))\n"
            "assert(given.counts.w == 3 and given.counts.y == 2 and given.f_string == 'kept')\n"
            // A failed encode leaves the next one whole.
            "assert(not pcall(pb.encode, T, {items = {{label = 'a'}, 5}}))\n"
            "assert(pb.decode(T, pb.encode(T, t)).counts.y == 2)"),
        "");
}

// In the string modes only values too large for plain use become text: 5 stays a number, while
// 2^32 turns into '#4294967296'. The hexadecimal form puts the sign before the prefix, as in
// '#-0x8000000000000000'. Encoding the hexadecimal table must give back the bytes of s, so these
// modes lose no precision. The final number mode checks only powers of two, which a double
// represents exactly.
TEST_F(PbTest, Int64PresentationOptions) {
    EXPECT_EQ(
        lua.run("local s = pb.encode('tavrin.legacy.Scalars', {f_int64 = '#-9223372036854775808',"
                " f_uint64 = '#18446744073709551615', f_sint64 = 5, f_fixed64 = '#4294967296'})\n"
                "pb.option('int64_as_string')\n"
                "local t = pb.decode('tavrin.legacy.Scalars', s)\n"
                "assert(t.f_int64 == '#-9223372036854775808', t.f_int64)\n"
                "assert(t.f_uint64 == '#18446744073709551615', t.f_uint64)\n"
                "assert(t.f_sint64 == 5 and t.f_fixed64 == '#4294967296')\n"
                "pb.option('int64_as_hexstring')\n"
                "t = pb.decode('tavrin.legacy.Scalars', s)\n"
                "assert(t.f_int64 == '#-0x8000000000000000', t.f_int64)\n"
                "assert(t.f_uint64 == '#0xffffffffffffffff', t.f_uint64)\n"
                "assert(pb.encode('tavrin.legacy.Scalars', t) == s)\n"
                "pb.option('int64_as_number')\n"
                "t = pb.decode('tavrin.legacy.Scalars', s)\n"
                "assert(t.f_int64 == -2^63 and t.f_fixed64 == 2^32)"),
        "");
}

// The stages build on each other, since an option holds until another one replaces it. With
// automatic defaults a proto2 message gets none and a proto3 message gets its scalars, but no
// lists, submessages or oneof members. use_default_values then fills proto2 as well, taking
// declared defaults first and otherwise zero or, for an enum, the first value.
TEST_F(PbTest, DefaultValueOptions) {
    // In the metatable stage nothing is copied: the input \8\5 sets field 1 to 5, and other reads
    // fall through __index to the shared table from pb.defaults, so rawget finds no greeting. The
    // array and message options are separate switches on top of the automatic mode, and they are
    // turned off again before the last check.
    EXPECT_EQ(
        lua.run(
            "local D = 'tavrin.legacy.Defaults'\n"
            "local t = pb.decode(D, '')\n"
            "assert(next(t) == nil, 'proto2 gets no defaults automatically')\n"
            "t = pb.decode('tavrin.modern.Everything')\n"
            "assert(t.f_int64 == 0 and t.f_bool == false and t.f_bytes == '' and t.name == nil)\n"
            "assert(t.packed_ints == nil and t.inner == nil)\n"
            "pb.option('use_default_values')\n"
            "t = pb.decode(D, '')\n"
            "assert(t.answer == 42 and t.greeting == 'hi' and t.color == 'GREEN')\n"
            "assert(t.ratio == 1.5 and t.flag == true and t.raw == '\\1x')\n"
            "assert(t.big == -9000000000 and t.plain == 0 and t.first_color == 'RED')\n"
            "pb.option('no_default_values')\n"
            "t = pb.decode('tavrin.modern.Everything', '')\n"
            "assert(next(t) == nil)\n"
            "pb.option('use_default_metatable')\n"
            "t = pb.decode(D, '\\8\\5')\n"
            "assert(rawget(t, 'greeting') == nil and t.greeting == 'hi' and t.answer == 5)\n"
            "assert(getmetatable(t).__index == pb.defaults(D))\n"
            "pb.option('auto_default_values')\n"
            "pb.option('decode_default_array') pb.option('decode_default_message')\n"
            "t = pb.decode('tavrin.modern.Everything', '')\n"
            "assert(type(t.packed_ints) == 'table' and #t.packed_ints == 0)\n"
            "assert(type(t.counts) == 'table' and t.inner.label == '' and t.where.x == 0)\n"
            "t = pb.decode('tavrin.modern.Node', '')\n"
            "assert(type(t.children) == 'table')\n"
            "pb.option('no_decode_default_array') pb.option('no_decode_default_message')\n"
            "local d = pb.defaults(D)\n"
            "assert(d.answer == 42 and d.plain == 0 and d.color == 'GREEN')"),
        "");
}

// An enum number without a name, such as 9, is kept as a number in both directions instead of
// being dropped. pb.enum translates either way depending on its argument, name to number or number
// to name, and gives nil when there is no match.
TEST_F(PbTest, EnumsAsValuesAndUnknownNumbers) {
    EXPECT_EQ(lua.run("local s = pb.encode('tavrin.legacy.Scalars', {f_enum = 9})\n"
                      "assert(pb.decode('tavrin.legacy.Scalars', s).f_enum == 9)\n"
                      "pb.option('enum_as_value')\n"
                      "s = pb.encode('tavrin.legacy.Scalars', {f_enum = 'BLUE'})\n"
                      "assert(pb.decode('tavrin.legacy.Scalars', s).f_enum == 3)\n"
                      "pb.option('enum_as_name')\n"
                      "assert(pb.enum('tavrin.legacy.Color', 2) == 'GREEN')\n"
                      "assert(pb.enum('.tavrin.common.Level', 'LEVEL_NEG') == -2)\n"
                      "assert(pb.enum('tavrin.legacy.Color', 7) == nil)"),
              "");
}

// Decoding into a table returns that same table and leaves unrelated keys such as keep alone. In
// the merge part, inner arrives once with label and once with weight, and the second must add to
// the first instead of replacing it. The tags come out as b, a because twice stands before s in
// the joined input.
TEST_F(PbTest, DecodeIntoAGivenTableAndMergeRepeatedMessages) {
    EXPECT_EQ(
        lua.run("local s = pb.encode('tavrin.modern.Everything', {f_int32 = 1, tags = {'a'}})\n"
                "local t = {keep = true}\n"
                "assert(pb.decode('tavrin.modern.Everything', s, t) == t)\n"
                "assert(t.keep and t.f_int32 == 1 and t.tags[1] == 'a')\n"
                // A message field sent twice merges; a repeated field accumulates.
                "local twice = pb.encode('tavrin.modern.Everything', {inner = {label = 'x'}})"
                " .. pb.encode('tavrin.modern.Everything', {inner = {weight = 2}, tags = {'b'}})\n"
                "local m = pb.decode('tavrin.modern.Everything', twice .. s)\n"
                "assert(m.inner.label == 'x' and m.inner.weight == 2)\n"
                "assert(#m.tags == 2 and m.tags[1] == 'b' and m.tags[2] == 'a')"),
        "");
}

// Registering a hook is not enough: the first decode runs with the hook in place and shows no sum
// until enable_hooks is set. pb.hook returns the hook that was there before, so the first call
// gives nil and the removal gives the function.
TEST_F(PbTest, HooksRunWhenEnabled) {
    // What a hook returns takes the place of the value. On decoding, {sum = 3} replaces the point;
    // on encoding, the list {1, 2} becomes {x = 1, y = 2} before it is written. The nested
    // pb.encode call matters because it happens while the outer message is still half written.
    EXPECT_EQ(
        lua.run(
            "local P = 'tavrin.common.Point'\n"
            "assert(pb.hook(P, function(t) return {sum = t.x + t.y} end) == nil)\n"
            "local s = pb.encode('tavrin.legacy.Repeats', {id = 1, origin = {x = 1, y = 2}})\n"
            "assert(pb.decode('tavrin.legacy.Repeats', s).origin.sum == nil)\n"
            "pb.option('enable_hooks')\n"
            "assert(pb.decode('tavrin.legacy.Repeats', s).origin.sum == 3)\n"
            "pb.option('disable_hooks')\n"
            "assert(type(pb.hook(P, nil)) == 'function' and pb.hook(P) == nil)\n"
            "pb.encode_hook(P, function(v) return {x = v[1], y = v[2]} end)\n"
            "pb.option('enable_enchooks')\n"
            "local e = pb.encode('tavrin.legacy.Repeats', {id = 1, origin = {1, 2}})\n"
            "assert(e == s, pb.tohex(e))\n"
            // A hook may itself encode: the outer encode keeps its bytes.
            "pb.encode_hook(P, function(v) pb.encode('tavrin.modern.Inner', {label = 'zz'}) "
            "return v end)\n"
            "assert(pb.encode('tavrin.legacy.Repeats', {id = 1, origin = {x = 1, y = 2}}) == s)\n"
            "pb.option('disable_enchooks')"),
        "");
}

// The level field is missing from e, since its type was cleared while origin was being encoded,
// hence the check #e < #s. LEGACY is loaded again because the decode that follows needs the type
// back. The decode hook clears every type, yet the values read so far must still reach the caller.
TEST_F(PbTest, HooksMayClearTypesInUse) {
    // Clearing the message being encoded or decoded from its own hook stops at the fields
    // already walked instead of reading freed memory (checked by the sanitizer builds).
    EXPECT_EQ(
        lua.run(
            "local s = pb.encode('tavrin.legacy.Repeats', {id = 1, origin = {x = 1}, level = 1})\n"
            "pb.option('enable_enchooks') pb.option('enable_hooks')\n"
            "pb.encode_hook('tavrin.common.Point', function(v) pb.clear('tavrin.legacy.Repeats') "
            "return v end)\n"
            "local e = pb.encode('tavrin.legacy.Repeats', {id = 1, origin = {x = 1}, level = 1})\n"
            "assert(#e < #s)\n"
            "assert(pb.load(LEGACY))\n"
            "pb.hook('tavrin.common.Point', function(t) pb.clear() return t end)\n"
            "local t = pb.decode('tavrin.legacy.Repeats', s)\n"
            "assert(t.id == 1 and t.origin.x == 1)\n"
            "pb.option('disable_enchooks') pb.option('disable_hooks')"),
        "");
}

// Arguments match fields by ascending number, so 3 goes to x (field 1) and -4 to y (field 2). A
// nil argument skips its field but still uses up a position, which is why nil, 2 sets only y. Note
// that pb.unpack takes the data before the type, the reverse of pb.pack.
TEST_F(PbTest, PackAndUnpackFollowFieldNumbers) {
    EXPECT_EQ(lua.run("local s = pb.pack('tavrin.common.Point', 3, -4)\n"
                      "assert(s == pb.encode('tavrin.common.Point', {x = 3, y = -4}))\n"
                      "local x, y = pb.unpack(s, 'tavrin.common.Point')\n"
                      "assert(x == 3 and y == -4)\n"
                      "assert(pb.pack('tavrin.common.Point', nil, 2) == "
                      "pb.encode('tavrin.common.Point', {y = 2}))"),
              "");
}

// The read-only queries come first because the later statements remove types step by step. Names
// are accepted with or without the leading dot but are reported with it. The type CountsEntry is
// the entry message that protoc generates for the map field counts. The optional field maybe must
// give exactly five results: its descriptor places it in a synthetic oneof, which must not be
// reported as a real one.
TEST_F(PbTest, SchemaQueries) {
    // After field y is cleared, encoding {x = 1, y = 2} gives only \8\1, so keys without a field
    // are ignored. Loading MODERN after the full clear restores Point with both fields, which adds
    // \16\2, where 16 is 2 * 8.
    EXPECT_EQ(
        lua.run(
            "local n, b, k = pb.type('tavrin.modern.Everything')\n"
            "assert(n == '.tavrin.modern.Everything' and b == 'Everything' and k == 'message')\n"
            "assert(select(3, pb.type('.tavrin.common.Level')) == 'enum')\n"
            "assert(select(3, pb.type('.tavrin.modern.Everything.CountsEntry')) == 'map')\n"
            "assert(pb.type('nope') == nil)\n"
            "local name, num, ty, def, label = pb.field('tavrin.legacy.Defaults', 'answer')\n"
            "assert(name == 'answer' and num == 1 and ty == 'int32' and def == 42 and label == "
            "'optional')\n"
            "name, num, ty = pb.field('tavrin.modern.Everything', 31)\n"
            "assert(name == 'where' and ty == '.tavrin.common.Point')\n"
            "assert(select(5, pb.field('tavrin.modern.Everything', 'packed_ints')) == 'packed')\n"
            "assert(select(5, pb.field('tavrin.modern.Everything', 'loose_ints')) == 'repeated')\n"
            "local _, _, _, _, _, oneof, idx = pb.field('tavrin.modern.Everything', 'number')\n"
            "assert(oneof == 'choice' and idx == 0)\n"
            "assert(select('#', pb.field('tavrin.modern.Everything', 'maybe')) == 5)\n"
            "local numbers = {}\n"
            "for fname, fnum in pb.fields('tavrin.common.Point') do numbers[#numbers + 1] = fname "
            ".. fnum end\n"
            "assert(table.concat(numbers, ',') == 'x1,y2')\n"
            "local seen = {}\n"
            "for tname, _, kind in pb.types() do seen[tname] = kind end\n"
            "assert(seen['.tavrin.legacy.Color'] == 'enum' and seen['.tavrin.modern.Node'] == "
            "'message')\n"
            "pb.clear('tavrin.modern.Node')\n"
            "assert(pb.type('tavrin.modern.Node') == nil)\n"
            "pb.clear('tavrin.common.Point', 'y')\n"
            "assert(pb.field('tavrin.common.Point', 'y') == nil)\n"
            "assert(pb.encode('tavrin.common.Point', {x = 1, y = 2}) == '\\8\\1')\n"
            "pb.clear()\n"
            "assert(pb.type('tavrin.common.Point') == nil)\n"
            "assert(not pcall(pb.encode, 'tavrin.common.Point', {}))\n"
            "assert(pb.load(MODERN))\n"
            "assert(pb.encode('tavrin.common.Point', {x = 1, y = 2}) == '\\8\\1\\16\\2')"),
        "");
}

TEST_F(PbTest, FilesLoadInAnyOrderThroughPlaceholders) {
    // A separate state is needed because the fixture has already loaded the complete sets, where
    // no reference is left open.
    Lua fresh;
    fresh.setString("MODERN_ALONE", readFile(fixture("modern_alone")));
    fresh.setString("COMMON_ALONE", readFile(fixture("common_alone")));
    // The modern set refers to Point and Level before they are defined. Until the common set
    // arrives, the placeholder counts as absent for pb.type and makes an encode that needs it
    // fail. Afterwards the same modern types must work without being loaded again, so the earlier
    // references have to lead to the filled-in definition.
    EXPECT_EQ(
        fresh.run("local pb = require 'pb'\n"
                  "assert(pb.load(MODERN_ALONE))\n"
                  "assert(pb.type('tavrin.common.Point') == nil, 'still a placeholder')\n"
                  "assert(not pcall(pb.encode, 'tavrin.modern.Everything', {where = {x = 1}}))\n"
                  "assert(pb.load(COMMON_ALONE))\n"
                  "local s = pb.encode('tavrin.modern.Everything', {where = {x = 1}, f_enum = "
                  "'LEVEL_ONE'})\n"
                  "local t = pb.decode('tavrin.modern.Everything', s)\n"
                  "assert(t.where.x == 1 and t.f_enum == 'LEVEL_ONE')\n"
                  // Loading again merges without duplicating anything.
                  "assert(pb.load(COMMON_ALONE))\n"
                  "assert(pb.encode('tavrin.modern.Everything', t) == s)"),
        "");
}

// Passing nil installs an empty schema state and returns the previous one, whereas a call without
// arguments only returns the current one. The caller has to keep old in order to get its types
// back; putting it in place returns the temporary state, which is why the result differs from old.
TEST_F(PbTest, StatesAreSeparate) {
    EXPECT_EQ(lua.run("local old = pb.state(nil)\n"
                      "assert(pb.type('tavrin.common.Point') == nil)\n"
                      "assert(pb.state(old) ~= old)\n"
                      "assert(pb.type('tavrin.common.Point') ~= nil and pb.state() == old)"),
              "");
}

// The encoded message is 40 AC 02 4A 04 08 01 10 02. Tag 64 and value 300 take the first three
// bytes, then tag 74 announces origin. enter reads the length 4 and narrows the slice to those
// four bytes as level 2; leave returns to level 1 behind them, so nothing remains and the position
// is #s + 1 = 10.
TEST_F(PbTest, SliceReadsNestedViews) {
    // In format strings, @ yields the current one-based position, * jumps to an absolute one and +
    // moves relative to it. In the last slice f and d use up 8 of 12 bytes; stepping back 2 leaves
    // 6, too few for F, so the result is nil and not an error.
    EXPECT_EQ(
        lua.run(
            "local slice = require 'pb.slice'\n"
            "local s = pb.encode('tavrin.legacy.Repeats', {id = 300, origin = {x = 1, y = 2}})\n"
            "local sl = slice.new(s)\n"
            "local tag, v = sl:unpack('vv')\n"
            "assert(tag == 8 * 8 and v == 300)\n"
            "assert(sl:unpack('v') == 9 * 8 + 2)\n"
            "sl:enter()\n"
            "assert(sl:level() == 2 and #sl == 4)\n"
            "local t1, x, t2, y = sl:unpack('vivi')\n"
            "assert(t1 == 8 and x == 1 and t2 == 16 and y == 2)\n"
            "assert(sl:unpack('v') == nil, 'end of the view')\n"
            "sl:leave()\n"
            "assert(sl:level() == 1 and #sl == 0)\n"
            "assert(sl:unpack('@') == #s + 1)\n"
            "sl:unpack('*', 1)\n"
            "assert(sl:unpack('v') == 64 and sl:unpack('@') == 2)\n"
            "assert(sl:result(1, 1) == '\\64' and pb.result(sl) == s)\n"
            "assert(sl:tohex(1, 2) == '40 AC')\n"
            "local f = slice.new(pb.fromhex('0000803F 01000000 00000000'))\n"
            "local a, b = f:unpack('fd') assert(a == 1 and b == 1)\n"
            "assert(f:unpack('+F', -2) == nil)\n"
            "sl:delete() assert(#sl == 0 and sl:unpack('v') == nil)"),
        "");
}

// The parenthesized group is written with its byte length in front, so the hand-made data equals
// the 9 bytes of pb.encode. In the long case s writes 2 length bytes and 200 characters, 202 in
// all. That length needs two varint bytes, \202\1, as 202 = 74 + 1 * 128 and the first byte
// carries the continuation bit. The total is 204, so the prefix can't be assumed to fit in one
// byte.
TEST_F(PbTest, BufferWritesNestedGroups) {
    // reset replaces the content and appends its arguments in order, while pb.encode with a buffer
    // argument appends to what is there, keeps 'pre' and returns that buffer instead of a string.
    EXPECT_EQ(
        lua.run("local buffer = require 'pb.buffer'\n"
                "local b = buffer.new()\n"
                "b:pack('vv v(vivi)', 8 * 8, 300, 9 * 8 + 2, 8, 1, 16, 2)\n"
                "assert(b:result() == pb.encode('tavrin.legacy.Repeats', {id = 300, origin = {x = "
                "1, y = 2}}))\n"
                "assert(#b == 9 and b:tohex(1, 3) == '40 AC 02')\n"
                "b:reset('ab', 'c') assert(b:result() == 'abc')\n"
                "b:reset() b:pack('jJfFdqbsc', -1, -2, 0.5, 0.25, 7, '#-1', true, 'xy', 'z')\n"
                "local sl = require('pb.slice').new(b:result())\n"
                "local j, J, f, F, d, q, bo, s, c = sl:unpack('jJfFdqbsc', 1)\n"
                "assert(j == -1 and J == -2 and f == 0.5 and F == 0.25 and d == 7 and q == -1)\n"
                "assert(bo == true and s == 'xy' and c == 'z')\n"
                "local into = buffer('pre')\n"
                "assert(pb.encode('tavrin.common.Point', {x = 1}, into) == into)\n"
                "assert(into:result() == 'pre\\8\\1')\n"
                "local long = string.rep('x', 200)\n"
                "b:reset() b:pack('(s)', long)\n"
                "assert(#b == 204 and b:result(1, 2) == '\\202\\1')\n"
                "assert(buffer.fromhex('0a 0B'):result() == '\\10\\11')\n"
                "b:delete() assert(#b == 0)"),
        "");
}

TEST_F(PbTest, ConvAndIo) {
    // The file is created beside the fixtures and is not removed afterwards. A repeated run
    // therefore passes only if io.dump replaces the old content.
    std::string path = std::string(CODECS_FIXTURE_DIR) + "/io-test.bin";
    lua.setString("PATH", path);
    // The sint conversions are zigzag coding, which interleaves the signs: 0, -1, 1, -2 become 0,
    // 1, 2, 3, so 3 decodes to -2 and -3 encodes to 5. The zero byte in the dumped data shows that
    // neither writing nor reading stops at it. A missing file gives nil and an error value instead
    // of raising.
    EXPECT_EQ(
        lua.run(
            "local conv = require 'pb.conv'\n"
            "assert(conv.encode_sint32(-1) == 1 and conv.decode_sint32(3) == -2)\n"
            "assert(conv.encode_sint64(-3) == 5 and conv.decode_sint64(5) == -3)\n"
            "assert(conv.decode_int32(4294967295) == -1 and conv.encode_uint32(-1) == 4294967295)\n"
            "assert(conv.encode_float(1) == 0x3f800000 and conv.decode_float(0x3f800000) == 1)\n"
            "assert(conv.decode_double(conv.encode_double(0.5)) == 0.5)\n"
            "local io = require 'pb.io'\n"
            "assert(io.dump(PATH, 'ab', '\\0c'))\n"
            "assert(io.read(PATH) == 'ab\\0c')\n"
            "local v, err = io.read(PATH .. '.missing')\n"
            "assert(v == nil and err)"),
        "");
}

TEST_F(PbTest, LoadReportsMalformedDescriptorSets) {
    // Each is rejected without changing what is loaded.
    const char* bad[] = {"\x0a\x05\x0a\x01",         "\x0a\x80",
                         "\x0a\x03\x22\x01\x0a",     "\x0a\xff\xff\xff\xff\x0f",
                         "\x0a\x04\x22\x02\x12\x00", "\x0b"};
    // Byte 0a is field 1 with a length, one file of the set. The first input promises 5 bytes and
    // has 2, the second breaks off inside the length, and the fourth claims 2^32 - 1 bytes. The
    // last one, 0b, opens a group where a length is required.
    for (const char* b : bad) {
        lua.setString("BAD", b);
        // pb.load reports bad data through its results, false and a position, and does not raise.
        // The type lookup at the end proves that the earlier schemas survived.
        EXPECT_EQ(lua.run("local ok, pos = pb.load(BAD)\n"
                          "assert(ok == false and type(pos) == 'number')\n"
                          "assert(pb.type('tavrin.common.Point'))"),
                  "")
            << hex(b);
    }
    // A prefix of a good set must fail too, wherever the cut falls inside a file. On success the
    // position equals the input length, and an empty string is a valid set with no files.
    EXPECT_EQ(lua.run("local ok, pos = pb.load(MODERN:sub(1, 100))\n"
                      "assert(not ok)\n"
                      "ok, pos = pb.load(MODERN) assert(ok and pos == #MODERN)\n"
                      "assert(pb.load('') == true)"),
              "");
}

// Wire bytes as hex text, with the piece of the error message that tells which check rejected
// them.
struct HostileCase {
    const char* hex;
    const char* error;  // expected part of the error message; nullptr: decodes fine
};

// A tag is the field number times 8 plus the wire type: 28 is field 5 as a varint and 4a is field
// 9 with a length. Tags above 127 take two bytes, so f2 01 is 242, field 30 with a length. A
// 64-bit varint needs at most 10 bytes, which makes an eleventh an error. The huge length equals
// 2^63 - 1, so a bounds check that adds it to the position must not overflow.
const HostileCase kHostile[] = {
    {"28", "truncated"},                                   // varint missing
    {"28 ff ff ff ff ff ff ff ff ff ff 01", "truncated"},  // 11-byte varint
    {"4a 05 61", "bad length"},                            // string longer than the data
    {"4a ff ff ff ff ff ff ff ff 7f", "bad length"},       // huge length
    {"00 01", "bad tag"},                                  // field number 0
    {"f2 01 03 0a 01", "bad length"},                      // nested message runs past its end
    {"28 05 0c", "bad field"},                             // stray end-group
    {"2d 01 02 03 04", nullptr},     // known field with another wire type: skipped
    {"98 07 01 a2 06 00", nullptr},  // unknown fields skipped
    {"1b 08 01 1c", nullptr},        // unknown group skipped
    {"a2 01 01 80", "truncated"},    // packed run cut inside a varint
};

TEST_F(PbTest, HostileWireDataFailsCleanly) {
    for (const auto& c : kHostile) {
        lua.setString("BAD", unhex(c.hex));
        std::string err = lua.run("T = pb.decode('tavrin.modern.Everything', BAD)");
        if (!c.error) {
            EXPECT_EQ(err, "") << c.hex;
        } else {
            // find also returns npos for an empty err, so data that decodes when it should be
            // rejected fails this check as well.
            EXPECT_NE(err.find(c.error), std::string::npos) << c.hex << " -> " << err;
        }
    }
}

TEST_F(PbTest, DeepNestingIsCapped) {
    // 200 nested Node.children levels.
    lua.setString("DEEP", nestedNodes(200));
    // The input itself is well formed, so the depth limit is the only reason for the decoder to
    // refuse it.
    std::string err = lua.run("pb.decode('tavrin.modern.Node', DEEP)");
    EXPECT_NE(err.find("too deep"), std::string::npos) << err;
    // The table contains itself as its own child. Without a limit the encoder would recurse until
    // the stack ran out.
    err = lua.run("local t = {} t.children = {t}\n pb.encode('tavrin.modern.Node', t)");
    EXPECT_NE(err.find("too deep"), std::string::npos) << err;
    // The state is still usable afterwards.
    EXPECT_EQ(lua.run("assert(pb.encode('tavrin.common.Point', {x = 1}) == '\\8\\1')"), "");
}

// A complete Lua statement that must raise, and a part of the message it must raise with.
struct BadValue {
    const char* lua;
    const char* error;
};

// The first case looks for the field name, which tells the user where the bad value sits; the
// others look for the expected kind or the reason. 2^70 and the NaN from 0/0 have no 64-bit
// integer form, so they must be refused, not converted. A string is allowed for an integer field
// only if it holds integer text, which 'b' does not.
const BadValue kBadValues[] = {
    {"pb.encode('tavrin.legacy.Scalars', {f_int32 = 'abc'})", "f_int32"},
    {"pb.encode('tavrin.legacy.Scalars', {f_int32 = {}})", "number expected"},
    {"pb.encode('tavrin.legacy.Scalars', {f_bool = 1})", "boolean expected"},
    {"pb.encode('tavrin.legacy.Scalars', {f_string = {}})", "string expected"},
    {"pb.encode('tavrin.legacy.Scalars', {f_enum = 'PURPLE'})", "unknown enum name 'PURPLE'"},
    {"pb.encode('tavrin.legacy.Scalars', {f_double = 'x'})", "number expected"},
    {"pb.encode('tavrin.legacy.Scalars', {f_int64 = 2^70})", "out of the 64-bit"},
    {"pb.encode('tavrin.legacy.Scalars', {f_int64 = 0/0})", "out of the 64-bit"},
    {"pb.encode('tavrin.legacy.Repeats', {loose = 5})", "table expected"},
    {"pb.encode('tavrin.legacy.Repeats', {points = {1}})", "table expected"},
    {"pb.encode('tavrin.legacy.Repeats', {origin = 'x'})", "table expected"},
    {"pb.encode('tavrin.modern.Everything', {counts = {a = 'b'}})", "integer text expected"},
    {"pb.encode('tavrin.nothing', {})", "does not exist"},
    {"pb.encode('tavrin.legacy.Scalars', 5)", "table expected"},
    {"pb.decode('tavrin.legacy.Scalars', {})", "string expected"},
    {"pb.option('no_such_option')", "invalid option"},
};

TEST_F(PbTest, WrongValueKindsRaiseClearErrors) {
    for (const auto& c : kBadValues) {
        std::string err = lua.run(c.lua);
        // As an empty err contains none of the expected parts, a statement that wrongly succeeds
        // is reported here too.
        EXPECT_NE(err.find(c.error), std::string::npos) << c.lua << " -> " << err;
    }
    // After all those errors the scratch buffer still works.
    EXPECT_EQ(lua.run("assert(pb.encode('tavrin.common.Point', {y = 1}) == '\\16\\1')"), "");
}

}  // namespace
}  // namespace codecs::test
