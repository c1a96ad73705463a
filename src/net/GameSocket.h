// One TCP connection to the game server, carrying length-framed payloads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/ByteBuffer.h"
#include "platform/script/Reference.h"

namespace net {

class NetIo;

// Connects in the background with a time-out, reads into a fixed buffer, cuts the stream into
// frames and reports everything as events (byte buffers tagged with an event code) through its
// hooks; it never calls scripts. Every public operation is for the main thread; completions run
// on the network thread. The connection state sits behind one lock, and each connect attempt is
// an object of its own, so a completion of an abandoned attempt is recognised and ignored; sends
// go through a lock-free queue of their own (SendQueue).
class GameSocket {
public:
    static constexpr int32_t MAX_BUFF_READ = 10240;

    enum NetMsgType : int32_t {
        ConnectFaild = 101,
        Connected = 102,
        RecvMsg = 103,
        ConnectError = 104,
        Disconnect = 105,
    };

    // Where events and error lines go. Both are called from any thread, possibly under the
    // socket's lock: they must be thread-safe and must not call back into the socket.
    struct Hooks {
        std::function<void(int32_t handle, ByteBufferPtr buffer)> post;
        std::function<void(std::string_view line)> logError;
        // Optional: the frames of one read in one call, in stream order (else one post each).
        std::function<void(int32_t handle, std::span<ByteBufferPtr> frames)> postFrames;
    };

    // Uses the network manager's queue and the engine log (defaultHooks) and the engine's
    // network thread `io`.
    GameSocket(int32_t nIndex, std::shared_ptr<NetIo> io);
    GameSocket(int32_t nIndex, Hooks hooks, std::shared_ptr<NetIo> io);
    // Drops the connection without posting anything.
    ~GameSocket();
    GameSocket(const GameSocket&) = delete;
    GameSocket& operator=(const GameSocket&) = delete;

    // Returns false without any event when already connected; false with ConnectFaild when
    // the request fails at once; true when the outcome will arrive as Connected/ConnectFaild.
    // The script function the network manager calls with this socket's events (main thread).
    void setCallFun(script::FunctionRef callfun) { mCallFun = std::move(callfun); }
    script::FunctionRef& getCallFun() { return mCallFun; }

    bool ConnectServer(std::string_view strSerUrl, int32_t port, int32_t timeOut);
    bool DisConnect();
    // Frames and queues the bytes; sends issued while a write is in flight go out together
    // with the next write, in call order.
    void Send(std::span<const uint8_t> bytes);
    void Close(int32_t from);

    const int32_t nSokcetIndex;
    script::FunctionRef mCallFun;

    // Received frames posted but not yet delivered are bounded: past kMaxUndelivered bytes
    // (payloads plus kFrameCost per frame) the socket stops reading, and it reads again once
    // delivery has brought them under half of that. The network manager reports each
    // delivered RecvMsg buffer here.
    static constexpr std::size_t kMaxUndelivered = std::size_t{8} << 20;
    static constexpr std::size_t kFrameCost = 128;  // the buffer, its handle and queue slot
    static std::size_t receiveCost(const ByteBuffer& frame) { return kFrameCost + frame.size(); }
    void delivered(std::size_t cost);
    // Bytes of received frames not yet delivered, and whether reading stopped for them.
    std::size_t undelivered() const;
    bool readPaused() const;

    bool connected() const;
    std::string serverUrl() const;
    int32_t port() const;
    int32_t timeOut() const;

    // Hooks bound to the network manager (its queue and the engine log).
    static Hooks defaultHooks();

private:
    struct Core;
    std::shared_ptr<NetIo> io_;  // outlives core_: sockets die before their context
    std::shared_ptr<Core> core_;
};

}  // namespace net
