// Loopback servers and an event recorder for the game socket tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include "net/ByteBuffer.h"
#include "net/GameSocket.h"

namespace net::test {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using asio::ip::tcp;

// Plays the remote end of a game socket and records what the socket reports. A test listens with
// LoopbackServer, accepts the client, and exchanges bytes through blocking helpers; frame() puts a
// four-byte little-endian length before a payload, so 300 bytes start with 44, 1, 0, 0. Recorder
// supplies the hooks a socket calls, and one mutex guards both its lists because posts and reads
// may come from different threads.
inline Bytes frame(const Bytes& payload) {
    const auto n = static_cast<uint32_t>(payload.size());
    Bytes f{uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

// A blocking server on 127.0.0.1: the test thread accepts and talks to one client at a time.
class LoopbackServer {
public:
    explicit LoopbackServer(int backlog = asio::socket_base::max_listen_connections)
        : acceptor_(io_) {
        // Port 0 lets the system pick a free port, which port() reads back; tests therefore don't
        // collide on a fixed number.
        const tcp::endpoint ep(asio::ip::address_v4::loopback(), 0);
        acceptor_.open(ep.protocol());
        acceptor_.bind(ep);
        // Listening starts in the constructor, so a client can connect before the test reaches
        // accept().
        acceptor_.listen(backlog);
    }
    uint16_t port() const { return acceptor_.local_endpoint().port(); }
    tcp::socket accept() {
        tcp::socket s(io_);
        acceptor_.accept(s);
        s.set_option(tcp::no_delay(true));
        return s;
    }
    asio::io_context& io() { return io_; }
    void close() { acceptor_.close(); }

private:
    // Declared before acceptor_, which is built on it and must be destroyed first.
    asio::io_context io_;
    tcp::acceptor acceptor_;
};

inline void sendAll(tcp::socket& s, const Bytes& b) {
    asio::write(s, asio::buffer(b));
}

inline Bytes receive(tcp::socket& s, size_t n) {
    Bytes b(n);
    // Blocks until all n bytes are in, and throws if the peer closes earlier.
    asio::read(s, asio::buffer(b));
    return b;
}

// Collects the events and error lines a socket reports, from any thread.
class Recorder {
public:
    struct Event {
        int32_t handle;
        int32_t code;
        ByteBufferPtr buffer;
    };

    // The hooks capture this, so the recorder must outlive whatever may still call them.
    GameSocket::Hooks hooks() {
        GameSocket::Hooks h;
        h.post = [this](int32_t handle, ByteBufferPtr b) {
            std::lock_guard lock(mutex_);
            // Braced initialisers are evaluated left to right, so the type is read from b before b
            // is moved away.
            events_.push_back({handle, b->getMsgType(), std::move(b)});
            cv_.notify_all();
        };
        h.logError = [this](std::string_view line) {
            std::lock_guard lock(mutex_);
            errors_.emplace_back(line);
        };
        return h;
    }

    // Waits until at least n events are in; false on time-out.
    bool waitFor(size_t n, std::chrono::milliseconds limit = 5s) {
        std::unique_lock lock(mutex_);
        // The predicate is checked under the lock before waiting, so events posted before this
        // call count too.
        return cv_.wait_for(lock, limit, [&] { return events_.size() >= n; });
    }
    std::vector<int32_t> codes() {
        std::lock_guard lock(mutex_);
        std::vector<int32_t> out;
        for (auto& e : events_) out.push_back(e.code);
        return out;
    }
    std::vector<Event> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::string> errors() {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    size_t countErrors(std::string_view text) {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        // Only whole-line matches count; each true comparison adds one.
        for (auto& e : errors_) n += e == text;
        return n;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Event> events_;
    std::vector<std::string> errors_;
};

}  // namespace net::test
