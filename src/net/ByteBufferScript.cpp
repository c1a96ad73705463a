/*
 * Exposes the binary message buffer to scripts by registering one class with the script registry.
 * Most script calls go straight to the ByteBuffer member functions; WriteBytes and ToBytes pass
 * through small wrappers that check the buffer pointer first. How a script calls New decides the
 * mode the buffer starts in, and so whether the Write or the Read half of the methods will work on
 * it. Misuse raises ByteBufferError.
 */
#include "net/ByteBuffer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/NetScript.h"
#include "platform/script/Registry.h"

namespace net {

namespace {

using Bytes = std::vector<uint8_t>;

// New() and New(nil) build a write-mode buffer; New(byteString) a read-mode one over it.
std::unique_ptr<ByteBuffer> newBuffer(std::optional<std::string> data) {
    // The test is for presence, not content: an empty byte string still gives a read-mode buffer,
    // one with nothing to read, and only nil gives a buffer to write.
    return data ? std::make_unique<ByteBuffer>(std::string_view(*data))
                : std::make_unique<ByteBuffer>();
}

// The vector parameter owns the bytes for the length of the call, which matters because the member
// function sees them only through a span.
void writeBytes(ByteBuffer* b, const Bytes& v) {
    if (!b) throw ByteBufferError("ByteBuffer.WriteBytes: no buffer");
    b->WriteBytes(v);
}

// A null buffer raises instead of yielding an empty array, which would look the same as a buffer
// with nothing written yet.
Bytes toBytes(ByteBuffer* b) {
    if (!b) throw ByteBufferError("ByteBuffer.ToBytes: no buffer");
    return b->ToBytes();
}

}  // namespace

void registerByteBuffer(script::Registry& registry) {
    // Scripts see only the quoted names, so a C++ method can be renamed freely while its string
    // must stay. Members left out of the chain, such as clone, size and position, cannot be
    // reached through this registration.
    registry.cls<ByteBuffer>("Tavrin.ByteBuffer", "A message body: written in order, or read back")
        .function<&ByteBuffer::setMsgType>("setMsgType", "b:setMsgType(n): the message type")
        .function<&ByteBuffer::getMsgType>("getMsgType", "b:getMsgType(): the message type")
        .function<&ByteBuffer::Close>("Close", "b:Close(): frees the contents; later use fails")
        .function<&ByteBuffer::WriteByte>("WriteByte", "b:WriteByte(n): one byte")
        .function<&ByteBuffer::WriteInt>("WriteInt", "b:WriteInt(n): a 32-bit integer")
        .function<&ByteBuffer::WriteShort>("WriteShort", "b:WriteShort(n): a 16-bit integer")
        .function<&ByteBuffer::WriteLong>("WriteLong", "b:WriteLong(n): a 64-bit integer")
        .function<&ByteBuffer::WriteFloat>("WriteFloat", "b:WriteFloat(x): a 32-bit float")
        .function<&ByteBuffer::WriteDouble>("WriteDouble", "b:WriteDouble(x): a 64-bit float")
        .function<&ByteBuffer::WriteString>("WriteString",
                                            "b:WriteString(text): length-prefixed UTF-8 text")
        .function<&writeBytes>("WriteBytes", "b:WriteBytes(bytes): length-prefixed raw bytes")
        .function<&ByteBuffer::WriteBuffer>("WriteBuffer",
                                            "b:WriteBuffer(bytes): length-prefixed bytes")
        .function<&ByteBuffer::ReadByte>("ReadByte", "b:ReadByte(): one byte")
        .function<&ByteBuffer::ReadInt>("ReadInt", "b:ReadInt(): a 32-bit integer")
        .function<&ByteBuffer::ReadShort>("ReadShort", "b:ReadShort(): a 16-bit integer")
        .function<&ByteBuffer::ReadLong>("ReadLong", "b:ReadLong(): a 64-bit integer (int64)")
        .function<&ByteBuffer::ReadFloat>("ReadFloat", "b:ReadFloat(): a 32-bit float")
        .function<&ByteBuffer::ReadDouble>("ReadDouble", "b:ReadDouble(): a 64-bit float")
        .function<&ByteBuffer::ReadString>("ReadString", "b:ReadString(): length-prefixed text")
        .function<&ByteBuffer::ReadBytes>("ReadBytes", "b:ReadBytes(): length-prefixed bytes")
        .function<&ByteBuffer::ReadBuffer>("ReadBuffer", "b:ReadBuffer(): length-prefixed bytes")
        .function<&toBytes>("ToBytes", "b:ToBytes(): everything written, as a byte string")
        .function<&ByteBuffer::Flush>("Flush",
                                      "b:Flush(): checks the buffer is still open for writing")
        .function<&ByteBuffer::ToLuaBuffer>(
            "ToLuaBuffer", "b:ToLuaBuffer(): the unread rest, as a byte string (read mode)")
        .constructor<>("ByteBuffer.New(): an empty buffer to write")
        .factory<&newBuffer>("ByteBuffer.New(bytes): a buffer reading bytes (nil: to write)")
        .end();
}

}  // namespace net
