// ByteBuffer as scripts see it: byte strings in and out, 64-bit values, errors as Lua errors.
#include <gtest/gtest.h>

#include "NetMgrTestSupport.h"

namespace net::test {
namespace {

using ByteBufferScriptTest = NetMgrFixture;

// Each value goes through Lua into a write buffer, then out of a second buffer built from the
// resulting byte string. The number 300.7 loses its fraction and then its high bits: 300 & 0xFF =
// 44, the byte 0x2C.
TEST_F(ByteBufferScriptTest, WritesAndReadsThroughByteStrings) {
    lua.doString(R"(
        local B = Tavrin.ByteBuffer
        local w = B.New()
        w:WriteByte(300.7)
        w:WriteInt(-2)
        w:WriteShort(0x1234)
        w:WriteFloat(1.0)
        w:WriteDouble(1.0)
        w:WriteString("hé")
        w:WriteBytes("\0\1")
        w:WriteBuffer("xyz")
        w:WriteLong(1)
        wire = w:ToBytes()
        local r = B.New(wire)
        got = { r:ReadByte(), r:ReadInt(), r:ReadShort(), r:ReadFloat(), r:ReadDouble(),
                r:ReadString(), r:ReadBytes(), r:ReadBuffer(), tostring(r:ReadLong()) }
        rest = r:ToLuaBuffer()
        empty = B.New(nil):ToBytes()
    )");
    const std::string wire = luaText("wire");
    // Integers and length prefixes are little-endian, while float and double are big-endian.
    // Explicit lengths are needed because a plain literal would stop at its first zero byte.
    const std::string expected =
        std::string("\x2C", 1) + std::string("\xFE\xFF\xFF\xFF", 4) + "\x34\x12" +
        std::string("\x3F\x80\0\0", 4) + std::string("\x3F\xF0\0\0\0\0\0\0", 8) +
        std::string("\x03\0h\xC3\xA9", 5) + std::string("\x02\0\0\0\0\x01", 6) +
        std::string("\x03\0\0\0xyz", 7) + std::string("\x01\0\0\0\0\0\0\0", 8);
    EXPECT_EQ(wire, expected);
    EXPECT_EQ(luaText("table.concat({got[1], got[2], got[3], got[4], got[5]}, ',')"),
              "44,-2,4660,1,1");
    EXPECT_EQ(luaText("got[6]"), "h\xC3\xA9");
    EXPECT_EQ(luaText("got[7]"), std::string("\0\1", 2));
    EXPECT_EQ(luaText("got[8]"), "xyz");
    EXPECT_EQ(luaText("got[9]"), "1");
    // The nine reads mirror the nine writes, so nothing may be left over; a wrong width in one of
    // them would leave bytes here or raise earlier.
    EXPECT_EQ(luaText("rest"), "");
    EXPECT_EQ(luaText("#empty"), "0");
}

TEST_F(ByteBufferScriptTest, MisuseRaisesLuaErrors) {
    // The cases cover the wrong mode, too few bytes, a count of -1, a string one byte above the
    // 16-bit limit, and use after Close. The doubled backslashes let Lua, not C++, decode \255.
    const char* failing[] = {
        "Tavrin.ByteBuffer.New():ReadInt()",
        "Tavrin.ByteBuffer.New('ab'):WriteInt(1)",
        "Tavrin.ByteBuffer.New('ab'):ToBytes()",
        "Tavrin.ByteBuffer.New('abc'):ReadInt()",
        "Tavrin.ByteBuffer.New('\\255\\255\\255\\255'):ReadBytes()",
        "Tavrin.ByteBuffer.New():WriteString(string.rep('x', 65536))",
        "local b = Tavrin.ByteBuffer.New(); b:Close(); b:WriteInt(1)",
    };
    for (const char* code : failing) {
        SCOPED_TRACE(code);
        // The outer parentheses cut pcall's results down to the first, the success flag, so the
        // error message is dropped.
        EXPECT_FALSE(luaBool(std::string("(pcall(function() ") + code + " end))"));
    }
    EXPECT_TRUE(logs->lines().empty());  // misuse raises; nothing is logged
}

TEST_F(ByteBufferScriptTest, MessageTypeTag) {
    EXPECT_EQ(luaNumber("(function() local b = Tavrin.ByteBuffer.New(); b:setMsgType(105); "
                        "return b:getMsgType() end)()"),
              105);
    // A buffer that was never tagged reports 0.
    EXPECT_EQ(luaNumber("Tavrin.ByteBuffer.New():getMsgType()"), 0);
}

}  // namespace
}  // namespace net::test
