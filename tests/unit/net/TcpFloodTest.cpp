// A peer flooding a connection with frames faster than the scripts take them: the socket stops
// reading past GameSocket::kMaxUndelivered bytes of undelivered frames, reads again as they are
// delivered, and every frame still arrives once, in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "NetMgrTestSupport.h"
#include "SocketTestSupport.h"

namespace net::test {
namespace {

class TcpFlood : public NetMgrFixture {
protected:
    LoopbackServer server;
};

TEST_F(TcpFlood, UndeliveredFramesAreBoundedAndAllArriveAfterDelivery) {
    // Empty frames cost the most per byte: 4 bytes on the wire each. TAVRIN_TCP_FLOOD_MB sets
    // the flood's size for measuring.
    const char* mb = std::getenv("TAVRIN_TCP_FLOOD_MB");
    const std::size_t frames =
        (mb ? std::strtoul(mb, nullptr, 10) : 4) * (std::size_t{1} << 20) / 4;
    lua.doString(R"(
        N = Tavrin.NetMgr
        n, bad = 0, 0
        h = N.NewTcpSocket()
        N.SetTcpCall(h, function(buf, code)
            if code == 103 then
                n = n + 1
                if buf:ToLuaBuffer() ~= "" then bad = bad + 1 end
            end
        end)
    )");
    ASSERT_TRUE(
        luaBool("N.TcpConnect(h, '127.0.0.1', " + std::to_string(server.port()) + ", 2000)"));
    tcp::socket peer = server.accept();
    eng.runFrame();
    GameSocket* s = mgr->socket(static_cast<int32_t>(luaNumber("h")));
    ASSERT_NE(s, nullptr);
    const long before = peakRssMiB();
    std::thread writer([&] {
        const Bytes chunk(1 << 16, 0);  // 16384 empty frames
        asio::error_code ec;
        for (std::size_t sent = 0; sent < frames * 4 && !ec; sent += chunk.size())
            asio::write(peer, asio::buffer(chunk), ec);
        asio::write(peer, asio::buffer(Bytes{7}), ec);  // completes the last empty frame
    });
    // No frame runs, so nothing is delivered: the socket must stop reading on its own.
    for (int i = 0; i < 2000 && !s->readPaused(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(s->readPaused());
    std::this_thread::sleep_for(50ms);
    const std::size_t oneRead = GameSocket::MAX_BUFF_READ / 4 * GameSocket::kFrameCost;
    EXPECT_LE(s->undelivered(), GameSocket::kMaxUndelivered + oneRead);
    // Delivery brings the rest, all of it.
    ASSERT_TRUE(framesUntil("n == " + std::to_string(frames), std::chrono::seconds(120)));
    writer.join();
    EXPECT_EQ(luaNumber("bad"), 0);
    EXPECT_EQ(s->undelivered(), 0u);
    EXPECT_FALSE(s->readPaused());
    std::printf("%zu empty frames: peak RSS %ld MiB before, %ld MiB after\n", frames, before,
                peakRssMiB());
}

}  // namespace
}  // namespace net::test
