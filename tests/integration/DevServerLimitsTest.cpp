// The dev server under idle connections, oversized request bodies and responses nobody reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <httplib.h>
#include <asio.hpp>

#include "UpdateServer.h"

namespace devserver {
namespace {

using asio::ip::tcp;
using namespace std::chrono_literals;

// The second number in statm is the resident size in pages, so the first is read just to get past
// it. With 4096-byte pages, 2560 pages give 10 MiB; the division drops any fraction. The server
// runs in this same process, so what it buffers shows up here.
long residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE) / (1 << 20);
}

// The process id in the folder name keeps test processes that run at the same time from deleting
// each other's files in TearDown.
struct DevServerLimits : ::testing::Test {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("tavrin-devserver-limits-" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::create_directories(root / "update");
        std::filesystem::create_directories(root / "scripts");
        std::ofstream(root / "update/small.bytes") << "0123456789";
        std::ofstream(root / "scripts/A.lua") << "return 1";
        std::ofstream big(root / "update/big.bytes", std::ios::binary);
        const std::string mib(1 << 20, 'b');
        // 64 writes of 1 MiB make the 64 MiB file that the unread-response test asks for.
        for (int i = 0; i < 64; ++i) big << mib;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Port 0 lets the system pick a free port, read back through port(). The loop asks for the
    // small file up to 100 times, 10 ms apart, so a test does not start measuring before the
    // server answers.
    std::unique_ptr<UpdateServer> start() {
        auto s = std::make_unique<UpdateServer>(
            UpdateServerOptions{root / "update", root / "scripts", "/lua/", 0},
            [](const std::string&) {});
        s->start();
        httplib::Client warm("127.0.0.1", s->port());
        for (int i = 0; i < 100 && !warm.Get("/small.bytes"); ++i)
            std::this_thread::sleep_for(10ms);
        return s;
    }
    // The sockets made in the tests refer to this context; as a fixture member it outlives them.
    asio::io_context io;
};

TEST_F(DevServerLimits, TwoThousandIdleConnectionsDelayAGetByUnder100Ms) {
    constexpr int kIdle = 2000;
    auto server = start();
    const tcp::endpoint ep(asio::ip::address_v4::loopback(), server->port());
    std::vector<std::unique_ptr<tcp::socket>> idle;
    for (int i = 0; i < kIdle; ++i) {
        auto s = std::make_unique<tcp::socket>(io);
        s->connect(ep);
        // Odd connections send a request and leave its reply unread, even ones send nothing, so
        // both kinds of idling are covered with 1000 each.
        if (i % 2) {  // half of them after one request, kept alive
            const std::string get = "GET /small.bytes HTTP/1.1\r\nHost: x\r\n\r\n";
            asio::write(*s, asio::buffer(get));
        }
        idle.push_back(std::move(s));
    }
    std::this_thread::sleep_for(200ms);
    // The median of five GETs, each on a connection of its own (the machine is shared).
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        httplib::Client client("127.0.0.1", server->port());
        const auto begin = std::chrono::steady_clock::now();
        auto res = client.Get("/small.bytes");
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, "0123456789");
    }
    // Sorting puts the median of the five at index 2 and the extremes at 0 and 4.
    std::sort(ms.begin(), ms.end());
    std::printf("GET with 2000 idle connections open: median %.1f ms (%.1f to %.1f)\n", ms[2],
                ms[0], ms[4]);
    EXPECT_LT(ms[2], 100.0);
    // The server lets the idle ones go within a few seconds.
    std::this_thread::sleep_for(3500ms);
    int closed = 0;
    for (auto& s : idle) {
        // Without blocking, reads first drain any reply still waiting and then end in an error:
        // eof when the server has closed, would_block when it still holds the connection open.
        s->non_blocking(true);
        char buf[4096];
        asio::error_code ec;
        while (!ec) s->read_some(asio::buffer(buf), ec);
        closed += ec == asio::error::eof;
    }
    EXPECT_EQ(closed, kIdle);
}

TEST_F(DevServerLimits, OversizedRequestBodiesAreRefusedUnread) {
    auto server = start();
    httplib::Client client("127.0.0.1", server->port());
    const std::string body(std::size_t{32} << 20, 'p');
    // Refused from its declared length: a 413, or the connection closed while the client
    // was still sending the body it was told not to.
    auto res = client.Post("/lua/A.lua", body, "text/plain");
    if (res) {
        EXPECT_EQ(res->status, 413);
    }
    // The same route with an empty body must still answer, so the refusal has not harmed the
    // server.
    auto fine = client.Post("/lua/A.lua", "", "text/plain");
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->body, "return 1");
}

TEST_F(DevServerLimits, UnreadResponsesHoldAChunkNotTheFile) {
    auto server = start();
    const long before = residentMiB();
    const tcp::endpoint ep(asio::ip::address_v4::loopback(), server->port());
    std::vector<std::unique_ptr<tcp::socket>> readers;
    for (int i = 0; i < 20; ++i) {  // 20 x 64 MiB asked for, none of it read
        auto s = std::make_unique<tcp::socket>(io);
        s->connect(ep);
        // A small receive buffer leaves little room on the client side, so the bulk of each
        // response has to wait at the server.
        s->set_option(asio::socket_base::receive_buffer_size(4096));
        const std::string get = "GET /big.bytes HTTP/1.1\r\nHost: x\r\n\r\n";
        asio::write(*s, asio::buffer(get));
        readers.push_back(std::move(s));
    }
    std::this_thread::sleep_for(500ms);
    const long grown = residentMiB() - before;
    std::printf("20 unread 64 MiB responses: resident memory grew by %ld MiB\n", grown);
    // Together the responses come to 1280 MiB; growth below 64 MiB means that not even one whole
    // file is held for all 20 connections.
    EXPECT_LT(grown, 64);
    // A reader that does read gets the whole file.
    httplib::Client client("127.0.0.1", server->port());
    auto res = client.Get("/big.bytes");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.size(), std::size_t{64} << 20);
}

}  // namespace
}  // namespace devserver
