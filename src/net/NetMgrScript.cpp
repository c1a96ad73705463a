#include "net/NetMgr.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/NetScript.h"
#include "platform/script/Error.h"
#include "platform/script/Registry.h"
#include "platform/script/Objects.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"

namespace net {

namespace {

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
    ByteBuffer* buffer = script::fromUserdata<ByteBuffer>(userdata);
    if (!buffer) return 1;
    try {
        NetMgr::TcpSend(script::numberTo<int32_t>(handle), *buffer);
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

void registerNetMgr(script::Registry& registry) {
    // Component is registered by the engine bindings, which run first.
    registry.cls<NetMgr>("Tavrin.NetMgr", "The network manager: TCP sockets and HTTP requests")
        .base<engine::Component>()
        .component()
        .function<&NetMgr::NewTcpSocket>("NewTcpSocket",
                                         "NetMgr.NewTcpSocket(): a new socket's handle, or -1")
        .function<&NetMgr::SetTcpCall>("SetTcpCall",
                                       "NetMgr.SetTcpCall(h, f): the function told of h's events")
        .function<&NetMgr::TcpConnect>(
            "TcpConnect", "NetMgr.TcpConnect(h, host, port, timeout): starts connecting socket h")
        .function<&NetMgr::TcpShutDown>("TcpShutDown", "NetMgr.TcpShutDown(h): closes socket h")
        .function<&tcpSend>("TcpSend", "NetMgr.TcpSend(h, buffer): sends a message now")
        .function<&tcpAddMsg>("TcpAddMsg", "NetMgr.TcpAddMsg(h, buffer): queues a copy to send")
        .function<&NetMgr::TcpDelete>("TcpDelete", "NetMgr.TcpDelete(h): closes and forgets h")
        .function<&NetMgr::GetAbContentByUrl>(
            "GetAbContentByUrl", "NetMgr.GetAbContentByUrl(url, ab, f, md5, timeout): a bundle")
        .function<&NetMgr::GetContentByUrl>("GetContentByUrl",
                                            "NetMgr.GetContentByUrl(url, f, timeout): HTTP GET")
        .function<&NetMgr::PostContentByUrl>(
            "PostContentByUrl", "NetMgr.PostContentByUrl(url, f, timeout): the query as a POST")
        .function<&NetMgr::GetTextByUrl>("GetTextByUrl",
                                         "NetMgr.GetTextByUrl(method, url): the body, or nil")
        .function<&NetMgr::DownLoadFileToUpdateByUrl>(
            "DownLoadFileToUpdateByUrl",
            "NetMgr.DownLoadFileToUpdateByUrl(url, name, dir, md5, f, timeout): a verified file")
        .staticProperty<&instance, &setInstance>("gInstance", "The manager in use (settable)")
        .staticReadOnly<&instance>("Instance", "The manager in use")
        .end();
#ifdef TAVRIN_LUAJIT
    installDirectSend(registry.state().L());
#endif
}

}  // namespace net
