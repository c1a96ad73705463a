// Byte buffer: the wire encoding of every value and the failure rules of both modes.
#include "net/ByteBuffer.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace net {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs the writes on a fresh buffer, so the result holds their bytes and nothing from an earlier
// case.
Bytes written(const std::function<void(ByteBuffer&)>& write) {
    ByteBuffer b;
    write(b);
    return b.ToBytes();
}

// A row ties a write and a read to the same literal bytes. Checking both against `wire`, not
// against each other, exposes a byte-order mistake made the same way on both sides.
struct EncodingCase {
    const char* name;
    std::function<void(ByteBuffer&)> write;
    Bytes wire;
    std::function<void(ByteBuffer&)> readBack;  // asserts the value read from `wire`
};

TEST(ByteBufferTest, EncodesEachValueExactly) {
    // Two characters but six bytes, so the string case can tell a byte count from a character
    // count: its prefix must be 6, 0.
    const std::string twoChars = "\xE4\xBD\xA0\xE5\xA5\xBD";  // two 3-byte characters
    // Rows with oversized input pin the truncation: 0x1FE is written as 0xFE, 0x51234 as 0x1234,
    // and -1 as a short reads back as 65535. Strings carry a 2-byte count, byte arrays and script
    // byte strings a 4-byte one.
    const EncodingCase cases[] = {
        {"byte",
         [](ByteBuffer& b) { b.WriteByte(0x1FE); },
         {0xFE},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadByte(), 0xFE); }},
        {"int 1",
         [](ByteBuffer& b) { b.WriteInt(1); },
         {1, 0, 0, 0},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadInt(), 1); }},
        {"int -2",
         [](ByteBuffer& b) { b.WriteInt(-2); },
         {0xFE, 0xFF, 0xFF, 0xFF},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadInt(), -2); }},
        {"short",
         [](ByteBuffer& b) { b.WriteShort(0x1234); },
         {0x34, 0x12},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadShort(), 0x1234); }},
        {"short keeps low bits",
         [](ByteBuffer& b) { b.WriteShort(0x51234); },
         {0x34, 0x12},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadShort(), 0x1234); }},
        {"short is unsigned",
         [](ByteBuffer& b) { b.WriteShort(-1); },
         {0xFF, 0xFF},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadShort(), 65535); }},
        {"long 1",
         [](ByteBuffer& b) { b.WriteLong(1); },
         {1, 0, 0, 0, 0, 0, 0, 0},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadLong(), 1); }},
        {"long min",
         [](ByteBuffer& b) { b.WriteLong(std::numeric_limits<int64_t>::min()); },
         {0, 0, 0, 0, 0, 0, 0, 0x80},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadLong(), std::numeric_limits<int64_t>::min()); }},
        {"float 1.0 big-endian",
         [](ByteBuffer& b) { b.WriteFloat(1.0f); },
         {0x3F, 0x80, 0, 0},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadFloat(), 1.0f); }},
        {"float -2.5",
         [](ByteBuffer& b) { b.WriteFloat(-2.5f); },
         {0xC0, 0x20, 0, 0},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadFloat(), -2.5f); }},
        {"double 1.0 big-endian",
         [](ByteBuffer& b) { b.WriteDouble(1.0); },
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadDouble(), 1.0); }},
        {"double pattern",
         [](ByteBuffer& b) { b.WriteDouble(0.1); },
         {0x3F, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadDouble(), 0.1); }},
        {"empty string",
         [](ByteBuffer& b) { b.WriteString(""); },
         {0, 0},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadString(), ""); }},
        {"string counts UTF-8 bytes",
         [&](ByteBuffer& b) { b.WriteString(twoChars); },
         {6, 0, 0xE4, 0xBD, 0xA0, 0xE5, 0xA5, 0xBD},
         [&](ByteBuffer& b) { EXPECT_EQ(b.ReadString(), twoChars); }},
        {"empty bytes",
         [](ByteBuffer& b) { b.WriteBytes({}); },
         {0, 0, 0, 0},
         [](ByteBuffer& b) { EXPECT_TRUE(b.ReadBytes().empty()); }},
        {"bytes",
         [](ByteBuffer& b) {
             b.WriteBytes(Bytes{0, 0xFF, 7});
         },
         {3, 0, 0, 0, 0, 0xFF, 7},
         [](ByteBuffer& b) {
             // The parentheses around the braced list keep the macro from taking its commas as
             // argument separators.
             EXPECT_EQ(b.ReadBytes(), (Bytes{0, 0xFF, 7}));
         }},
        {"script byte string",
         [](ByteBuffer& b) { b.WriteBuffer(std::string("a\0b", 3)); },
         {3, 0, 0, 0, 'a', 0, 'b'},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadBuffer(), std::string("a\0b", 3)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.write), c.wire);
        // The reader gets the literal bytes, not the writer's output, so a failed encoding check
        // does not affect the decoding check.
        ByteBuffer r(c.wire);
        c.readBack(r);
        // A read must consume its whole encoding, prefix included. A right value with a wrong
        // position would shift every value after it.
        EXPECT_EQ(r.position(), c.wire.size());
    }
}

TEST(ByteBufferTest, ValuesFollowOneAnotherWithoutPadding) {
    ByteBuffer w;
    w.WriteByte(9);
    w.WriteFloat(1.0f);
    w.WriteShort(2);
    w.WriteString("ok");
    w.WriteLong(-1);
    const Bytes wire = w.ToBytes();
    // One byte, a float, a short, a string of 2 prefix bytes plus 2 characters, and a long: 19
    // bytes in total. Any alignment padding would make this larger.
    ASSERT_EQ(wire.size(), 1u + 4 + 2 + 4 + 8);
    ByteBuffer r(wire);
    EXPECT_EQ(r.ReadByte(), 9);
    EXPECT_EQ(r.ReadFloat(), 1.0f);
    EXPECT_EQ(r.ReadShort(), 2);
    EXPECT_EQ(r.ReadString(), "ok");
    EXPECT_EQ(r.ReadLong(), -1);
    // All 19 bytes are used up, so even the smallest read must fail.
    EXPECT_THROW(r.ReadByte(), ByteBufferError);
}

TEST(ByteBufferTest, FloatSpecialValuesKeepTheirBits) {
    for (float v : {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::denorm_min(), 3.4e38f}) {
        ByteBuffer w;
        w.WriteFloat(v);
        ByteBuffer r(w.ToBytes());
        const float back = r.ReadFloat();
        // 0.0f and -0.0f compare equal, so the sign is checked on its own; the value check below
        // would miss a lost sign bit.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
        EXPECT_EQ(back, v);
    }
    ByteBuffer w;
    w.WriteDouble(std::nan(""));
    ByteBuffer r(w.ToBytes());
    // NaN is unequal to itself, so isnan is the only usable check here; its payload bits are not
    // compared.
    EXPECT_TRUE(std::isnan(r.ReadDouble()));
}

TEST(ByteBufferTest, WriteModeStartsEmptyAndToBytesIsRepeatable) {
    ByteBuffer b;
    EXPECT_TRUE(b.isWriteMode());
    EXPECT_TRUE(b.ToBytes().empty());
    EXPECT_EQ(b.getMsgType(), 0);
    b.WriteInt(5);
    // ToBytes must neither drain the buffer nor end write mode; two calls in a row give the same
    // bytes.
    EXPECT_EQ(b.ToBytes(), b.ToBytes());
    b.Flush();
    // Flush leaves the written bytes in place, and ToByteString returns the same encoding as a
    // string: 5 as four little-endian bytes.
    EXPECT_EQ(b.ToByteString(), std::string("\x05\0\0\0", 4));
    b.setMsgType(103);
    EXPECT_EQ(b.getMsgType(), 103);
}

// A count larger than the rest of the buffer is not an error: the read returns what is there. The
// string announces 5 bytes and yields the 2 present; the byte reads announce 9 and yield 2 and 1.
// Only an incomplete prefix or a negative count raises, as the tests below show.
TEST(ByteBufferTest, ShortCountsReturnWhatRemains) {
    ByteBuffer s(Bytes{5, 0, 'a', 'b'});
    EXPECT_EQ(s.ReadString(), "ab");
    ByteBuffer b(Bytes{9, 0, 0, 0, 1, 2});
    EXPECT_EQ(b.ReadBytes(), (Bytes{1, 2}));
    ByteBuffer l(Bytes{9, 0, 0, 0, 1});
    EXPECT_EQ(l.ReadBuffer(), "\x01");
}

TEST(ByteBufferTest, ToLuaBufferReturnsTheRestFromThePosition) {
    ByteBuffer fresh(Bytes{1, 2, 3});
    EXPECT_EQ(fresh.ToLuaBuffer(), "\x01\x02\x03");
    ByteBuffer b(Bytes{1, 2, 3});
    b.ReadByte();
    EXPECT_EQ(b.ToLuaBuffer(), "\x02\x03");
    // The first call moved the position to the end, so a second one finds nothing left and returns
    // an empty string instead of raising.
    EXPECT_EQ(b.ToLuaBuffer(), "");
}

// Every operation is tried in the mode it does not belong to and again on a closed buffer in its
// own mode. A new operation should be added to the matching table so that both rules cover it.
TEST(ByteBufferTest, MisuseRaises) {
    using Op = std::function<void(ByteBuffer&)>;
    const std::pair<const char*, Op> writes[] = {
        {"WriteByte", [](ByteBuffer& b) { b.WriteByte(1); }},
        {"WriteInt", [](ByteBuffer& b) { b.WriteInt(1); }},
        {"WriteShort", [](ByteBuffer& b) { b.WriteShort(1); }},
        {"WriteLong", [](ByteBuffer& b) { b.WriteLong(1); }},
        {"WriteFloat", [](ByteBuffer& b) { b.WriteFloat(1); }},
        {"WriteDouble", [](ByteBuffer& b) { b.WriteDouble(1); }},
        {"WriteString", [](ByteBuffer& b) { b.WriteString("x"); }},
        {"WriteBytes", [](ByteBuffer& b) { b.WriteBytes(Bytes{1}); }},
        {"WriteBuffer", [](ByteBuffer& b) { b.WriteBuffer("x"); }},
        {"ToBytes", [](ByteBuffer& b) { b.ToBytes(); }},
        {"Flush", [](ByteBuffer& b) { b.Flush(); }},
    };
    const std::pair<const char*, Op> reads[] = {
        {"ReadByte", [](ByteBuffer& b) { b.ReadByte(); }},
        {"ReadInt", [](ByteBuffer& b) { b.ReadInt(); }},
        {"ReadShort", [](ByteBuffer& b) { b.ReadShort(); }},
        {"ReadLong", [](ByteBuffer& b) { b.ReadLong(); }},
        {"ReadFloat", [](ByteBuffer& b) { b.ReadFloat(); }},
        {"ReadDouble", [](ByteBuffer& b) { b.ReadDouble(); }},
        {"ReadString", [](ByteBuffer& b) { b.ReadString(); }},
        {"ReadBytes", [](ByteBuffer& b) { b.ReadBytes(); }},
        {"ReadBuffer", [](ByteBuffer& b) { b.ReadBuffer(); }},
        {"ToLuaBuffer", [](ByteBuffer& b) { b.ToLuaBuffer(); }},
    };
    for (const auto& [name, op] : writes) {
        SCOPED_TRACE(name);
        // Sixteen zero bytes are enough for any fixed-width value.
        ByteBuffer readMode(Bytes(16, 0));
        EXPECT_THROW(op(readMode), ByteBufferError);
        // A refused write must not move the read position, so the buffer stays usable for reading.
        EXPECT_EQ(readMode.position(), 0u);
        ByteBuffer closed;
        closed.Close();
        EXPECT_THROW(op(closed), ByteBufferError);
    }
    for (const auto& [name, op] : reads) {
        SCOPED_TRACE(name);
        ByteBuffer writeMode;
        EXPECT_THROW(op(writeMode), ByteBufferError);
        // With 16 bytes present, a raise can only come from Close, not from running out of data.
        ByteBuffer closed(Bytes(16, 0));
        closed.Close();
        EXPECT_THROW(op(closed), ByteBufferError);
    }
    ByteBuffer twice;
    twice.Close();
    // Close is not idempotent: the second call raises like any other use of a closed buffer.
    EXPECT_THROW(twice.Close(), ByteBufferError);
}

TEST(ByteBufferTest, FixedWidthReadsPastTheEndRaise) {
    using Op = std::function<void(ByteBuffer&)>;
    // Each size is one byte less than the operation needs first: 3 for a 4-byte int, 7 for a long
    // or double. For ReadString that is the 2-byte count, for ReadBytes and ReadBuffer the 4-byte
    // count, so these fail before any content is read.
    const std::pair<size_t, Op> cases[] = {
        {0, [](ByteBuffer& b) { b.ReadByte(); }},   {3, [](ByteBuffer& b) { b.ReadInt(); }},
        {1, [](ByteBuffer& b) { b.ReadShort(); }},  {7, [](ByteBuffer& b) { b.ReadLong(); }},
        {3, [](ByteBuffer& b) { b.ReadFloat(); }},  {7, [](ByteBuffer& b) { b.ReadDouble(); }},
        {1, [](ByteBuffer& b) { b.ReadString(); }}, {3, [](ByteBuffer& b) { b.ReadBytes(); }},
        {3, [](ByteBuffer& b) { b.ReadBuffer(); }},
    };
    for (const auto& [have, op] : cases) {
        ByteBuffer b(Bytes(have, 0x11));
        EXPECT_THROW(op(b), ByteBufferError) << have;
    }
}

TEST(ByteBufferTest, NegativeByteCountRaises) {
    // FF FF FF FF is -1 when read as a signed count, and FE FF FF FF below is -2. Neither may be
    // treated as a huge unsigned count, which would return the remaining bytes as a short read
    // does.
    ByteBuffer b(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 2});
    EXPECT_THROW(b.ReadBytes(), ByteBufferError);
    ByteBuffer s(Bytes{0xFE, 0xFF, 0xFF, 0xFF});
    EXPECT_THROW(s.ReadBuffer(), ByteBufferError);
}

TEST(ByteBufferTest, OverlongStringRaisesAndWritesNothing) {
    ByteBuffer b;
    b.WriteByte(1);
    // 65536 does not fit the 16-bit count; cut to its low 16 bits it would be written as 0.
    EXPECT_THROW(b.WriteString(std::string(65536, 'x')), ByteBufferError);
    // The length check has to come before the prefix is written. Only the earlier byte may remain,
    // or the buffer would hold a count without its string.
    EXPECT_EQ(b.ToBytes(), Bytes{1});
    b.WriteString(std::string(65535, 'y'));
    // 65535 is the longest legal string, and the buffer still accepts it after the failed call: 1
    // earlier byte + 2 prefix bytes + 65535.
    EXPECT_EQ(b.size(), 1u + 2 + 65535);
}

// Copies of a handle refer to one buffer, which lives until the last handle lets go. The steps
// follow the ownership through copy, self-assignment, move, reset and reassignment.
TEST(ByteBufferTest, HandlesShareOneBuffer) {
    ByteBufferPtr a = ByteBufferPtr::make();
    ByteBufferPtr b = a;
    b->WriteInt(7);
    // The write went through `b` yet shows through `a`, so copying a handle does not copy the
    // bytes.
    EXPECT_EQ(a->size(), 4u);
    EXPECT_TRUE(a == b);
    ByteBufferPtr& same = a;
    // An assignment that released its old buffer before taking the new one would destroy the
    // buffer here if this were the last handle.
    a = same;  // self-assignment keeps the buffer
    ASSERT_TRUE(a);
    ByteBufferPtr moved = std::move(a);
    // A move leaves the source empty, so it no longer counts as an owner.
    EXPECT_FALSE(a);
    EXPECT_TRUE(a == nullptr);
    b.reset();
    // `a` was moved from and `b` was reset, so `moved` is the last owner and must still see the
    // int written through `b`.
    EXPECT_EQ(moved->ToBytes(), (Bytes{7, 0, 0, 0}));
    ByteBufferPtr read = ByteBufferPtr::make(std::string_view("\x01\x02"));
    // A buffer made from bytes starts in read mode; 01 02 is little-endian, hence 0x0201.
    EXPECT_EQ(read->ReadShort(), 0x0201);
    read = moved;  // assignment lets go of the old buffer and shares the other
    EXPECT_EQ(read.get(), moved.get());
}

// All four functions are identities, so passing data through them changes neither bytes nor
// length.
TEST(ByteBufferTest, CipherHookReturnsItsArgument) {
    EXPECT_EQ(encrypt::EncryptString("abc"), "abc");
    EXPECT_EQ(encrypt::DecryptString("abc"), "abc");
    EXPECT_EQ(encrypt::EncryptByte(Bytes{1, 2}), (Bytes{1, 2}));
    EXPECT_EQ(encrypt::DecryptByte(Bytes{3}), Bytes{3});
}

}  // namespace
}  // namespace net
