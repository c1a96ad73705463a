#include "net/GameSocket.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "net/NetIo.h"
#include "net/NetMgr.h"
#include "net/NetScript.h"
#include "platform/script/Registry.h"

namespace net {

namespace {

// A socket made by a script runs on the engine's network thread; without a network manager
// (whose engine that is, and which would deliver its events) it gets a thread of its own.
std::unique_ptr<GameSocket> newSocket(int32_t nIndex) {
    NetMgr* mgr = NetMgr::Instance();
    std::shared_ptr<NetIo> io = mgr ? NetIo::of(mgr->engine()) : std::make_shared<NetIo>();
    return std::make_unique<GameSocket>(nIndex, std::move(io));
}

void socketSend(GameSocket* s, const std::vector<uint8_t>& bytes) {
    if (!s) throw std::invalid_argument("GameSocket.Send: no socket");
    s->Send(bytes);
}

}  // namespace

void registerGameSocket(script::Registry& registry) {
    registry.cls<GameSocket>("Tavrin.GameSocket", "One TCP connection to a game server")
        .function<&GameSocket::setCallFun>("setCallFun",
                                           "s:setCallFun(f): the function told of its events")
        .function<&GameSocket::getCallFun>("getCallFun", "s:getCallFun(): that function")
        .function<&GameSocket::DisConnect>("DisConnect", "s:DisConnect(): closes the connection")
        .function<&GameSocket::ConnectServer>(
            "ConnectServer",
            "s:ConnectServer(host, port, timeout): starts connecting; false at once")
        .function<&socketSend>("Send", "s:Send(bytes): queues a framed message")
        .factory<&newSocket>("GameSocket.New(index): a socket with its handle number")
        .end();
}

}  // namespace net
