// A burst of 100,000 framed 16-byte sends through GameSocket against a C++ sender that frames
// the same burst into one buffer and writes it in one go; a loopback server drains both.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include "net/GameSocket.h"
#include "net/NetIo.h"

namespace {

using asio::ip::tcp;
constexpr int kSends = 100000;
constexpr size_t kPayload = 16;
// 100,000 sends of 16 + 4 header bytes make 2,000,000 bytes, the amount each iteration waits for.
constexpr size_t kBurstBytes = kSends * (kPayload + 4);

// Accepts one client and counts the bytes it receives.
class DrainServer {
public:
    DrainServer() : acceptor_(io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
        // Runs until read_some reports an error, which includes the client closing its end.
        thread_ = std::thread([this] {
            tcp::socket s(io_);
            acceptor_.accept(s);
            std::vector<uint8_t> buf(1 << 16);
            asio::error_code ec;
            while (true) {
                const size_t n = s.read_some(asio::buffer(buf), ec);
                if (ec) break;
                std::lock_guard lock(mutex_);
                received_ += n;
                cv_.notify_all();
            }
        });
    }
    // Joins a thread that ends only with the connection, so both benchmarks close their socket
    // before the server goes out of scope.
    ~DrainServer() { thread_.join(); }
    uint16_t port() const { return acceptor_.local_endpoint().port(); }
    // total counts from the start of the connection, not of the burst; the predicate is checked
    // before sleeping, so bytes that arrived early are not missed.
    void waitFor(size_t total) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return received_ >= total; });
    }

private:
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    size_t received_ = 0;
};

void BM_BatchingSender(benchmark::State& state) {
    DrainServer server;
    asio::io_context io;
    tcp::socket s(io);
    s.connect({asio::ip::address_v4::loopback(), server.port()});
    s.set_option(tcp::no_delay(true));
    const std::vector<uint8_t> payload(kPayload, 0x5A);
    std::vector<uint8_t> out;
    size_t total = 0;
    for (auto _ : state) {
        // Keeps its capacity, so later iterations time framing and writing without regrowing the
        // buffer.
        out.clear();
        for (int i = 0; i < kSends; ++i) {
            // 16 fits in the low byte of the little-endian length, so the other three stay zero.
            const uint8_t h[4] = {uint8_t(kPayload), 0, 0, 0};
            out.insert(out.end(), h, h + 4);
            out.insert(out.end(), payload.begin(), payload.end());
        }
        asio::write(s, asio::buffer(out));
        total += kBurstBytes;
        server.waitFor(total);
    }
    s.close();
    state.SetItemsProcessed(int64_t(state.iterations()) * kSends);
}

void BM_GameSocketSends(benchmark::State& state) {
    DrainServer server;
    std::mutex m;
    std::condition_variable cv;
    bool connected = false;
    net::GameSocket::Hooks hooks;
    // The flag is shared with the waiting code under m, so the hook may run on another thread. The
    // OR keeps connected set when later messages arrive.
    hooks.post = [&](int32_t, net::ByteBufferPtr b) {
        std::lock_guard lock(m);
        connected = connected || b->getMsgType() == net::GameSocket::Connected;
        cv.notify_all();
    };
    net::GameSocket sock(1, hooks, std::make_shared<net::NetIo>());
    sock.ConnectServer("127.0.0.1", server.port(), 2000);
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return connected; });
    }
    const std::vector<uint8_t> payload(kPayload, 0x5A);
    size_t total = 0;
    for (auto _ : state) {
        // One Send per payload leaves the framing to the socket; the total still counts 20 bytes
        // for each.
        for (int i = 0; i < kSends; ++i) sock.Send(payload);
        total += kBurstBytes;
        server.waitFor(total);
    }
    sock.Close(1);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSends);
}

}  // namespace

// Wall-clock time, because the receiving thread's work would not show in this thread's CPU time.
BENCHMARK(BM_BatchingSender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameSocketSends)->Unit(benchmark::kMillisecond)->UseRealTime();
