#include "net/GameSocket.h"

#include <stdexcept>
#include <vector>

#include "net/NetScript.h"
#include "platform/script/Registry.h"

namespace net {

namespace {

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
        .constructor<int32_t>("GameSocket.New(index): a socket with its handle number")
        .end();
}

}  // namespace net
