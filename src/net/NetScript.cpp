// Registration tables of the networking classes, in the order of their script API listing.
#include "net/NetScript.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/GameSocket.h"
#include "net/NetMgr.h"
#include "platform/script/Registry.h"

namespace net {

namespace {

using Bytes = std::vector<uint8_t>;

// New() and New(nil) build a write-mode buffer; New(byteString) a read-mode one over it.
std::unique_ptr<ByteBuffer> newBuffer(std::optional<std::string> data) {
    return data ? std::make_unique<ByteBuffer>(std::string_view(*data))
                : std::make_unique<ByteBuffer>();
}

void writeBytes(ByteBuffer* b, const Bytes& v) {
    if (!b) throw ByteBufferError("ByteBuffer.WriteBytes: no buffer");
    b->WriteBytes(v);
}

Bytes toBytes(ByteBuffer* b) {
    if (!b) throw ByteBufferError("ByteBuffer.ToBytes: no buffer");
    return b->ToBytes();
}

void socketSend(GameSocket* s, const Bytes& bytes) {
    if (!s) throw std::invalid_argument("GameSocket.Send: no socket");
    s->Send(bytes);
}

void tcpSend(int32_t handle, ByteBuffer* buffer) {
    if (!buffer) throw std::invalid_argument("NetMgr.TcpSend: no buffer");
    NetMgr::TcpSend(handle, *buffer);
}

// A script's buffer lives in its own userdata; the queue gets an equal copy of it.
void tcpAddMsg(int32_t handle, ByteBuffer* buffer) {
    if (!buffer) throw std::invalid_argument("NetMgr.TcpAddMsg: no buffer");
    NetMgr::TcpAddMsg(handle, buffer->clone());
}

NetMgr* instance() {
    return NetMgr::Instance();
}
void setInstance(NetMgr* m) {
    NetMgr::gInstance.store(m);
}

}  // namespace

void registerScriptClasses(script::Registry& registry) {
    registry.cls<ByteBuffer>("Tavrin.ByteBuffer")
        .function<&ByteBuffer::setMsgType>("setMsgType")
        .function<&ByteBuffer::getMsgType>("getMsgType")
        .function<&ByteBuffer::Close>("Close")
        .function<&ByteBuffer::WriteByte>("WriteByte")
        .function<&ByteBuffer::WriteInt>("WriteInt")
        .function<&ByteBuffer::WriteShort>("WriteShort")
        .function<&ByteBuffer::WriteLong>("WriteLong")
        .function<&ByteBuffer::WriteFloat>("WriteFloat")
        .function<&ByteBuffer::WriteDouble>("WriteDouble")
        .function<&ByteBuffer::WriteString>("WriteString")
        .function<&writeBytes>("WriteBytes")
        .function<&ByteBuffer::WriteBuffer>("WriteBuffer")
        .function<&ByteBuffer::ReadByte>("ReadByte")
        .function<&ByteBuffer::ReadInt>("ReadInt")
        .function<&ByteBuffer::ReadShort>("ReadShort")
        .function<&ByteBuffer::ReadLong>("ReadLong")
        .function<&ByteBuffer::ReadFloat>("ReadFloat")
        .function<&ByteBuffer::ReadDouble>("ReadDouble")
        .function<&ByteBuffer::ReadString>("ReadString")
        .function<&ByteBuffer::ReadBytes>("ReadBytes")
        .function<&ByteBuffer::ReadBuffer>("ReadBuffer")
        .function<&toBytes>("ToBytes")
        .function<&ByteBuffer::Flush>("Flush")
        .function<&ByteBuffer::ToLuaBuffer>("ToLuaBuffer")
        .constructor<>()
        .factory<&newBuffer>()
        .end();

    registry.cls<GameSocket>("Tavrin.GameSocket")
        .function<&GameSocket::setCallFun>("setCallFun")
        .function<&GameSocket::getCallFun>("getCallFun")
        .function<&GameSocket::DisConnect>("DisConnect")
        .function<&GameSocket::ConnectServer>("ConnectServer")
        .function<&socketSend>("Send")
        .constructor<int32_t>()
        .end();

    // Component is registered by the engine bindings, which run first.
    registry.cls<NetMgr>("Tavrin.NetMgr")
        .base<engine::Component>()
        .component()
        .function<&NetMgr::NewTcpSocket>("NewTcpSocket")
        .function<&NetMgr::SetTcpCall>("SetTcpCall")
        .function<&NetMgr::TcpConnect>("TcpConnect")
        .function<&NetMgr::TcpShutDown>("TcpShutDown")
        .function<&tcpSend>("TcpSend")
        .function<&tcpAddMsg>("TcpAddMsg")
        .function<&NetMgr::TcpDelete>("TcpDelete")
        .function<&NetMgr::GetAbContentByUrl>("GetAbContentByUrl")
        .function<&NetMgr::GetContentByUrl>("GetContentByUrl")
        .function<&NetMgr::PostContentByUrl>("PostContentByUrl")
        .function<&NetMgr::GetTextByUrl>("GetTextByUrl")
        .function<&NetMgr::DownLoadFileToUpdateByUrl>("DownLoadFileToUpdateByUrl")
        .staticProperty<&instance, &setInstance>("gInstance")
        .staticReadOnly<&instance>("Instance")
        .end();
}

}  // namespace net
