// Registration tables of the networking classes, in the order of their script API listing.
#include "net/NetScript.h"

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/GameSocket.h"
#include "net/NetIo.h"
#include "net/NetMgr.h"
#include "platform/script/Box.h"
#include "platform/script/Error.h"
#include "platform/script/Registry.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"

namespace net {

namespace {

using Bytes = std::vector<uint8_t>;

// New() and New(nil) build a write-mode buffer; New(byteString) a read-mode one over it.
std::unique_ptr<ByteBuffer> newBuffer(std::optional<std::string> data) {
    return data ? std::make_unique<ByteBuffer>(std::string_view(*data))
                : std::make_unique<ByteBuffer>();
}

// A socket made by a script runs on the engine's network thread; without a network manager
// (whose engine that is, and which would deliver its events) it gets a thread of its own.
std::unique_ptr<GameSocket> newSocket(int32_t nIndex) {
    NetMgr* mgr = NetMgr::Instance();
    std::shared_ptr<NetIo> io = mgr ? NetIo::of(mgr->engine()) : std::make_shared<NetIo>();
    return std::make_unique<GameSocket>(nIndex, std::move(io));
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

#ifdef TAVRIN_LUAJIT
// The send entry for compiled script code: called through the JIT's foreign-function
// interface, it costs a few instructions instead of a trip through the C API, which is most
// of the price of a small send. It makes the same checks as the bound TcpSend (a number
// handle, converted the same way, and one of our boxes holding a ByteBuffer) and never touches
// the Lua state, so it may not raise: 0 sent, 1 arguments that do not fit (nothing done; the
// bound entry is called to report them), 2 a C++ exception whose text is in pendingError().
int tcpSendDirect(double handle, void* userdata) noexcept {
    if (!userdata || !script::BoxSet::contains(userdata)) return 1;
    auto* box = static_cast<script::Box*>(userdata);
    void* p = box->address();
    static const script::ClassInfo* const target = &script::classInfoOf<ByteBuffer>();
    if (p && box->cls != target) p = box->cls->castTo(p, target);
    if (!p) return 1;
    try {
        NetMgr::TcpSend(script::detail::numberTo<int32_t>(handle), *static_cast<ByteBuffer*>(p));
        return 0;
    } catch (const std::exception& e) {
        script::setPendingError(e.what());
    } catch (...) {
        script::setPendingError("unknown C++ exception");
    }
    return 2;
}

int raisePendingError(lua_State* L) {
    lua_pushlstring(L, script::pendingError().data(), script::pendingError().size());
    return lua_error(L);
}

// Wraps the bound entry: numbers and userdata go the direct way, anything else (and any
// argument the direct way rejects) to the bound entry, so errors read exactly as before.
constexpr const char* kDirectSend = R"lua(
local ffi, bound, direct, raise = ...
local send = ffi.cast("int (*)(double, void *)", direct)
local type = type
return function(handle, buffer)
    if type(handle) == "number" and type(buffer) == "userdata" then
        local status = send(handle, buffer)
        if status == 0 then return end
        if status == 2 then return raise() end
    end
    return bound(handle, buffer)
end
)lua";

// Replaces Tavrin.NetMgr.TcpSend by the wrapper; keeps the bound entry when the interface is
// not there (a state without the ffi library).
void installDirectSend(lua_State* L) {
    script::StackGuard guard(L);
    script::pushPathTable(L, "Tavrin.NetMgr");
    const int cls = lua_gettop(L);
    lua_getglobal(L, "require");
    lua_pushliteral(L, "ffi");
    if (lua_pcall(L, 1, 1, 0) != 0 || !lua_istable(L, -1)) {
        lua_settop(L, cls - 1);
        return;
    }
    if (luaL_loadbuffer(L, kDirectSend, std::strlen(kDirectSend), "=NetMgr.TcpSend") != 0) {
        lua_settop(L, cls - 1);
        return;
    }
    lua_insert(L, -2);  // chunk, ffi
    lua_pushliteral(L, "TcpSend");
    lua_rawget(L, cls);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(&tcpSendDirect));
    lua_pushcfunction(L, &raisePendingError);
    if (lua_pcall(L, 4, 1, 0) != 0 || !lua_isfunction(L, -1)) {
        lua_settop(L, cls - 1);
        return;
    }
    lua_pushliteral(L, "TcpSend");
    lua_insert(L, -2);
    lua_rawset(L, cls);
    lua_settop(L, cls - 1);
}
#endif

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
        .factory<&newSocket>()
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
#ifdef TAVRIN_LUAJIT
    installDirectSend(registry.state().L());
#endif
}

}  // namespace net
