// Game socket: background connect with time-out, framed sends, chained reads and frame cutting.
#include "net/GameSocket.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

#include "net/FrameCutter.h"
#include "net/NetIo.h"
#include "net/SendQueue.h"

namespace net {

using asio::ip::tcp;

namespace {

// One connect attempt and, once connected, the connection it became. Completions hold it by
// shared pointer; the socket compares it with its current attempt before acting.
struct Connection {
    Connection(asio::io_context& io) : socket(io), timer(io) {}

    tcp::socket socket;
    asio::steady_timer timer;
    std::vector<tcp::endpoint> endpoints;  // of the first resolved address's family
    size_t nextEndpoint = 0;
    std::array<uint8_t, GameSocket::MAX_BUFF_READ> byteReadBuffer;
    FrameCutter cutter;                   // receive stream; network thread only
    std::vector<ByteBufferPtr> received;  // frames of the current read; network thread only
    // Frames queued by Send and written out from here without a lock (see SendQueue); the
    // ranges of the write in flight live in writeBuffers. Network thread, except for pushes.
    SendQueue sendQueue;
    std::vector<asio::const_buffer> writeBuffers;
    // Set once by Close; read by every Send, so kept off the line of writeBuffers, which
    // every write rewrites.
    alignas(64) std::atomic<bool> closed{false};
};

using ConnectionPtr = std::shared_ptr<Connection>;

void setSocketTimeouts(tcp::socket& s, int32_t ms) {
    if (ms <= 0) return;
    timeval tv{ms / 1000, static_cast<suseconds_t>((ms % 1000) * 1000)};
    ::setsockopt(s.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    ::setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

void openSocket(tcp::socket& s, const tcp::endpoint& ep, int32_t timeOut) {
    s.open(ep.protocol());
    s.set_option(tcp::no_delay(true));
    setSocketTimeouts(s, timeOut);
}

}  // namespace

struct GameSocket::Core : std::enable_shared_from_this<Core> {
    Core(int32_t index, Hooks h, asio::io_context& ctx)
        : nSokcetIndex(index), hooks(std::move(h)), io(ctx) {}

    const int32_t nSokcetIndex;
    const Hooks hooks;
    asio::io_context& io;

    mutable std::mutex mutex;
    ConnectionPtr clientSocket;  // the current attempt or connection
    bool bConnected = false;
    bool detached = false;  // the owning GameSocket is gone: stay silent
    std::string strServerUrl = "0.0.0.0";
    int32_t nPort = 10086;
    int32_t nTimeOut = 5000;
    // Received and posted, not yet delivered (see kMaxUndelivered); any thread.
    std::atomic<std::size_t> undelivered{0};
    ConnectionPtr pausedRead;         // under the lock: the connection whose next read waits
    std::atomic<bool> paused{false};  // pausedRead is set; written under the lock

    using Lock = std::unique_lock<std::mutex>;

    void logError(std::string_view line) {
        if (!detached && hooks.logError) hooks.logError(line);
    }

    // OnMsgEvent for the events without a payload: an empty write-mode buffer. (Received
    // frames are posted as read-mode buffers by onRead.)
    void post(int32_t type) {
        if (detached || !hooks.post) return;
        ByteBufferPtr buffer = ByteBufferPtr::make();
        buffer->setMsgType(type);
        hooks.post(nSokcetIndex, std::move(buffer));
    }

    bool isCurrent(const ConnectionPtr& c) const { return clientSocket && clientSocket == c; }

    // Close(from) with the lock held. Posts at most one Disconnect per connection, since the
    // flag is tested and cleared under the lock.
    void closeLocked(int32_t from) {
        pausedRead = nullptr;
        paused.store(false);
        if (ConnectionPtr c = std::exchange(clientSocket, nullptr)) {
            c->closed.store(true, std::memory_order_release);
            asio::post(io, [c] {
                asio::error_code ec;
                c->timer.cancel();
                c->socket.close(ec);
            });
            logError("GameSocket连接异常，客户端主动断开连接, from=" + std::to_string(from));
        }
        if (bConnected) {
            post(Disconnect);
            bConnected = false;
        }
    }

    // Network thread, with the lock held: the next endpoint, or false when none is left.
    void beginConnect(const ConnectionPtr& c) {
        const tcp::endpoint ep = c->endpoints[c->nextEndpoint++];
        c->socket.async_connect(ep, [self = shared_from_this(), c](const asio::error_code& ec) {
            self->onConnect(c, ec);
        });
    }

    void startAttempt(const ConnectionPtr& c, int32_t timeOut) {
        c->timer.expires_after(std::chrono::milliseconds(std::max(timeOut, 0)));
        c->timer.async_wait([self = shared_from_this(), c](const asio::error_code& ec) {
            if (!ec) self->onConnectTimeout(c);
        });
        beginConnect(c);
    }

    void onConnectTimeout(const ConnectionPtr& c) {
        Lock lock(mutex);
        if (!isCurrent(c) || bConnected) return;
        logError("connect to " + strServerUrl + ":" + std::to_string(nPort) + " timed out after " +
                 std::to_string(nTimeOut) + " ms");
        closeLocked(4);
        post(ConnectFaild);
    }

    void onConnect(const ConnectionPtr& c, const asio::error_code& ec) {
        Lock lock(mutex);
        // Closed meanwhile (time-out, DisConnect) or superseded by a newer request: an old
        // attempt must neither close nor report on the current one.
        if (!isCurrent(c)) return;
        try {
            if (ec && c->nextEndpoint < c->endpoints.size()) {
                asio::error_code ignored;
                c->socket.close(ignored);
                openSocket(c->socket, c->endpoints[c->nextEndpoint], nTimeOut);
                beginConnect(c);
                return;
            }
            if (ec || !c->socket.is_open()) {
                logError("OnConnect 连接失败");
                logError("connect to " + strServerUrl + ":" + std::to_string(nPort) +
                         " failed: " + (ec ? ec.message() : std::string("socket closed")));
                closeLocked(5);
                post(ConnectFaild);
                return;
            }
            c->timer.cancel();
            bConnected = true;
            post(Connected);
            readLocked(c);
        } catch (const std::exception& e) {
            logError(std::string("连接发生错误ConnCallBack.......:") + e.what());
            closeLocked(6);
            post(ConnectFaild);
        }
    }

    // Read(), lock held, network thread: exactly one read outstanding per connection.
    void readLocked(const ConnectionPtr& c) {
        if (!isCurrent(c) || !bConnected) {
            logError("请求读取数据时连接已断开");
            return;
        }
        try {
            c->socket.async_read_some(
                asio::buffer(c->byteReadBuffer),
                [self = shared_from_this(), c](const asio::error_code& ec, size_t n) {
                    self->onRead(c, ec, n);
                });
        } catch (const std::exception& e) {
            logError(std::string("请求读取数据异常：") + e.what());
            closeLocked(11);
            post(ConnectError);
        }
    }

    void onRead(const ConnectionPtr& c, const asio::error_code& ec, size_t n) {
        {
            Lock lock(mutex);
            if (!isCurrent(c) || !bConnected) {
                // Only this attempt's own state may be closed: if it is not current any more
                // it is closed already, and a newer attempt is not ours to end.
                logError("读取数据时连接已断开");
                return;
            }
            if (ec == asio::error::eof || (!ec && n == 0)) {
                closeLocked(12);
                return;
            }
            if (ec) {
                logError("读取数据异常：" + ec.message());
                closeLocked(14);
                post(ConnectError);
                return;
            }
        }
        // Frame cutting runs outside the lock: the receive stream belongs to this read chain.
        // The event buffers are made here too; the lock is held only to post them.
        std::vector<ByteBufferPtr>& frames = c->received;
        frames.clear();
        std::string failure;
        try {
            c->cutter.feed(c->byteReadBuffer.data(), n, [&frames](ByteBufferPtr&& b) {
                b->setMsgType(RecvMsg);
                frames.push_back(std::move(b));
            });
            std::size_t cost = 0;
            for (const auto& b : frames) cost += receiveCost(*b);
            undelivered.fetch_add(cost, std::memory_order_relaxed);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        Lock lock(mutex);
        if (!isCurrent(c) || !bConnected) return;  // closed while cutting: Disconnect is out
        if (!detached && hooks.postFrames && !frames.empty())
            hooks.postFrames(nSokcetIndex, frames);
        else if (!detached && hooks.post)
            for (auto& b : frames) hooks.post(nSokcetIndex, std::move(b));
        frames.clear();
        if (!failure.empty()) {
            logError("读取数据异常：" + failure);
            closeLocked(14);
            post(ConnectError);
            return;
        }
        // A peer sending faster than the scripts take its frames waits in its own socket
        // buffers (and, past them, in TCP's flow control), not in the client's memory.
        if (undelivered.load(std::memory_order_relaxed) > kMaxUndelivered) {
            pausedRead = c;
            // Delivery looks at `paused` only after lowering the count, and this looks at the
            // count only after raising `paused` (both sequentially consistent): either
            // delivery sees the pause, or this sees the count it left, and reads on itself.
            paused.store(true);
            if (undelivered.load() > kMaxUndelivered / 2) return;
            pausedRead = nullptr;
            paused.store(false);
        }
        readLocked(c);
    }

    // Main thread, after delivery: reads again once under half the bound. Takes the lock only
    // while a read waits, so delivering a frame does not contend with the reading thread.
    void delivered(std::size_t cost) {
        std::size_t now = undelivered.load(std::memory_order_relaxed), next;
        do {
            next = now > cost ? now - cost : 0;  // frames queued by scripts were never counted
        } while (!undelivered.compare_exchange_weak(now, next));
        if (next > kMaxUndelivered / 2 || !paused.load()) return;
        Lock lock(mutex);
        paused.store(false);
        ConnectionPtr c = std::exchange(pausedRead, nullptr);
        if (!c) return;
        asio::post(io, [self = shared_from_this(), c] {
            Lock l(self->mutex);
            if (self->isCurrent(c) && self->bConnected) self->readLocked(c);
        });
    }

    // Main thread. The connection Send last wrote to, kept so that the common case (still
    // connected) takes no lock at all.
    ConnectionPtr sendTarget;

    // The common case inline: still connected, the frame fits the queue's current block.
    void send(std::span<const uint8_t> bytes) {
        // Close marks the connection before letting go of it, so an unmarked target is still
        // the current connection.
        Connection* c = sendTarget.get();
        if (!c || c->closed.load(std::memory_order_acquire)) [[unlikely]]
            return sendRetarget(bytes);
        bool startDrain;
        try {
            startDrain = c->sendQueue.push(bytes);
        } catch (const std::exception& e) {
            return sendFailed(c, e);
        }
        // Otherwise a write is in flight or about to start, and takes these bytes with it.
        if (startDrain) [[unlikely]]
            postWrite(sendTarget);
    }

    [[gnu::noinline]] void sendRetarget(std::span<const uint8_t> bytes) {
        {
            Lock lock(mutex);
            sendTarget = bConnected ? clientSocket : nullptr;
            if (!sendTarget) {
                closeLocked(7);
                logError("发送数据时连接已断开");
                return;
            }
        }
        send(bytes);
    }

    [[gnu::noinline]] void sendFailed(Connection* c, const std::exception& e) {
        Lock lock(mutex);
        logError(std::string("发送数据异常：") + e.what());
        if (clientSocket.get() == c) {
            closeLocked(8);
            post(ConnectError);
        }
    }

    [[gnu::noinline]] void postWrite(const ConnectionPtr& c) {
        asio::post(io, [self = shared_from_this(), c] { self->startWrite(c); });
    }

    // Network thread: writes everything queued so far in one gathered write. Only this chain
    // of writes reads the queue, so Send is never held up by it or by the kernel.
    void startWrite(const ConnectionPtr& c) {
        {
            Lock lock(mutex);
            if (!isCurrent(c) || !bConnected) return;
        }
        if (c->sendQueue.collect(c->writeBuffers) == 0) {
            // Every caller saw frames published, so this does not happen; but an empty write
            // must never be issued, and the turn must not be lost either.
            if (c->sendQueue.goIdle())
                asio::post(io, [self = shared_from_this(), c] { self->startWrite(c); });
            return;
        }
        try {
            asio::async_write(c->socket, c->writeBuffers,
                              [self = shared_from_this(), c](const asio::error_code& ec, size_t) {
                                  self->onSend(c, ec);
                              });
        } catch (const std::exception& e) {
            Lock lock(mutex);
            if (!isCurrent(c)) return;
            logError(std::string("发送数据异常：") + e.what());
            closeLocked(8);
            post(ConnectError);
        }
    }

    void onSend(const ConnectionPtr& c, const asio::error_code& ec) {
        Lock lock(mutex);
        if (!isCurrent(c) || !bConnected) {
            logError("发送数据时连接已断开");
            return;
        }
        if (ec) {
            logError("发送完数据异常：" + ec.message());
            closeLocked(10);
            post(ConnectError);
            return;
        }
        lock.unlock();
        c->sendQueue.written();
        drainOrIdle(c, kLingerChecks);
    }

    // After a write: the next one if anything was queued meanwhile. An empty queue is looked
    // at a few more times from this thread's own run queue before going idle, so a burst of
    // sends keeps feeding writes without waking this thread once per write.
    static constexpr int kLingerChecks = 64;

    void drainOrIdle(const ConnectionPtr& c, int checksLeft) {
        if (c->sendQueue.hasPublished()) return startWrite(c);
        if (checksLeft > 0) {
            asio::post(io, [self = shared_from_this(), c, checksLeft] {
                self->drainOrIdle(c, checksLeft - 1);
            });
            return;
        }
        if (c->sendQueue.goIdle()) startWrite(c);
    }
};

GameSocket::GameSocket(int32_t nIndex, std::shared_ptr<NetIo> io)
    : GameSocket(nIndex, defaultHooks(), std::move(io)) {}

GameSocket::GameSocket(int32_t nIndex, Hooks hooks, std::shared_ptr<NetIo> io)
    : nSokcetIndex(nIndex),
      io_(std::move(io)),
      core_(std::make_shared<Core>(nIndex, std::move(hooks), io_->context())) {}

GameSocket::~GameSocket() {
    std::lock_guard lock(core_->mutex);
    core_->detached = true;
    core_->closeLocked(1);
}

bool GameSocket::ConnectServer(std::string_view strSerUrl, int32_t port, int32_t timeOut) {
    Core& k = *core_;
    {
        std::lock_guard lock(k.mutex);
        if (k.bConnected) {
            k.logError("请求连接的时候当前已经是成功连接状态了");
            return false;
        }
    }
    try {
        Close(2);
        {
            std::lock_guard lock(k.mutex);
            k.strServerUrl = std::string(strSerUrl);
            k.nPort = port;
            k.nTimeOut = timeOut;
        }
        // Name resolution blocks the caller, as the request is expected to.
        asio::io_context resolveContext;
        tcp::resolver resolver(resolveContext);
        const auto results = resolver.resolve(std::string(strSerUrl), std::to_string(port));
        if (results.empty()) throw std::runtime_error("host has no address");
        auto c = std::make_shared<Connection>(k.io);
        const auto family = results.begin()->endpoint().protocol();
        for (const auto& r : results)
            if (r.endpoint().protocol() == family) c->endpoints.push_back(r.endpoint());
        openSocket(c->socket, c->endpoints.front(), timeOut);

        std::lock_guard lock(k.mutex);
        k.clientSocket = c;
        asio::post(k.io, [self = core_, c, timeOut] {
            std::lock_guard attemptLock(self->mutex);
            if (self->isCurrent(c)) self->startAttempt(c, timeOut);
        });
        return true;
    } catch (const std::exception& e) {
        std::lock_guard lock(k.mutex);
        k.closeLocked(3);
        k.post(ConnectFaild);
        k.logError(std::string("ConnectServer 连接发生错误 Exception msg:") + e.what());
        k.logError("connect to " + std::string(strSerUrl) + ":" + std::to_string(port) +
                   " failed: " + e.what());
        return false;
    }
}

bool GameSocket::DisConnect() {
    Close(1);
    return true;
}

void GameSocket::Send(std::span<const uint8_t> bytes) {
    core_->send(bytes);
}

void GameSocket::Close(int32_t from) {
    std::lock_guard lock(core_->mutex);
    core_->closeLocked(from);
}

void GameSocket::delivered(std::size_t cost) {
    core_->delivered(cost);
}

std::size_t GameSocket::undelivered() const {
    return core_->undelivered.load(std::memory_order_relaxed);
}

bool GameSocket::readPaused() const {
    std::lock_guard lock(core_->mutex);
    return core_->pausedRead != nullptr;
}

bool GameSocket::connected() const {
    std::lock_guard lock(core_->mutex);
    return core_->bConnected;
}

std::string GameSocket::serverUrl() const {
    std::lock_guard lock(core_->mutex);
    return core_->strServerUrl;
}

int32_t GameSocket::port() const {
    std::lock_guard lock(core_->mutex);
    return core_->nPort;
}

int32_t GameSocket::timeOut() const {
    std::lock_guard lock(core_->mutex);
    return core_->nTimeOut;
}

}  // namespace net
