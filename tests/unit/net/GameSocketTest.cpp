// Game socket against real loopback servers: connect outcomes, frame cutting, sends and Close.
#include "net/GameSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "SocketTestSupport.h"
#include "net/NetIo.h"

namespace net::test {
namespace {

constexpr int kHandle = 7;

Bytes payloadOf(const Recorder::Event& e) {
    auto d = e.buffer->data();
    return Bytes(d.begin(), d.end());
}

// Runs one socket against a loopback listener. Members are destroyed in reverse order, so the
// socket goes before the recorder its hooks report to; keep `io` and `rec` declared above `sock`,
// whose initializer uses both.
class GameSocketTest : public ::testing::Test {
protected:
    std::shared_ptr<NetIo> io = std::make_shared<NetIo>();
    Recorder rec;
    std::unique_ptr<GameSocket> sock = std::make_unique<GameSocket>(kHandle, rec.hooks(), io);
    LoopbackServer server;

    // Connects and accepts; returns the server's side once Connected arrived.
    tcp::socket connect() {
        // The listening side completes the handshake on its own, so the accept can follow in the
        // same thread. These are EXPECTs because an ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(sock->ConnectServer("127.0.0.1", server.port(), 2000));
        tcp::socket peer = server.accept();
        // Waits count events from the start of the test, so Connected is number 1 and a test that
        // calls connect() waits for 2 to see its own first event.
        EXPECT_TRUE(rec.waitFor(1));
        EXPECT_EQ(rec.codes(), std::vector<int32_t>{GameSocket::Connected});
        return peer;
    }

    // Payloads of the received frames in arrival order; connect and disconnect events are left
    // out.
    std::vector<Bytes> received() {
        std::vector<Bytes> out;
        for (auto& e : rec.events())
            if (e.code == GameSocket::RecvMsg) out.push_back(payloadOf(e));
        return out;
    }
};

// Before the first request the getters report built-in values, which ConnectServer later replaces
// with its arguments.
TEST_F(GameSocketTest, StartsIdleWithItsDefaults) {
    EXPECT_EQ(sock->nSokcetIndex, kHandle);
    EXPECT_FALSE(sock->connected());
    EXPECT_EQ(sock->serverUrl(), "0.0.0.0");
    EXPECT_EQ(sock->port(), 10086);
    EXPECT_EQ(sock->timeOut(), 5000);
    EXPECT_EQ(GameSocket::MAX_BUFF_READ, 10240);
}

TEST_F(GameSocketTest, ConnectsAndRemembersTheRequest) {
    auto peer = connect();
    EXPECT_TRUE(sock->connected());
    EXPECT_EQ(sock->serverUrl(), "127.0.0.1");
    EXPECT_EQ(sock->port(), server.port());
    EXPECT_EQ(sock->timeOut(), 2000);
    const auto events = rec.events();
    EXPECT_EQ(events[0].handle, kHandle);
    // Connected carries no data, yet its buffer is not null: it is an empty one in write mode,
    // whereas received frames come in read mode.
    EXPECT_TRUE(events[0].buffer->isWriteMode());
    EXPECT_EQ(events[0].buffer->size(), 0u);
    EXPECT_TRUE(rec.errors().empty());
}

TEST_F(GameSocketTest, TwoFramesInOneReadAreTwoEventsInOrder) {
    auto peer = connect();
    Bytes both = frame({1, 2});
    const Bytes second = frame({3});
    // Joined into one 11-byte send (6 + 5), so both frames can reach the client in a single read.
    both.insert(both.end(), second.begin(), second.end());
    sendAll(peer, both);
    // Connected plus one event per frame; merging the two frames would leave the count at 2.
    ASSERT_TRUE(rec.waitFor(3));
    EXPECT_EQ(received(), (std::vector<Bytes>{{1, 2}, {3}}));
    for (auto& e : rec.events())
        if (e.code == GameSocket::RecvMsg) {
            EXPECT_TRUE(e.buffer->isReadMode());
        }
}

TEST_F(GameSocketTest, SplitFramesWaitForTheirLastByte) {
    auto peer = connect();
    const Bytes f = frame({9, 8, 7, 6});
    // 4 + payload
    sendAll(peer, Bytes(f.begin(), f.begin() + 4));
    // Passes only if no second event shows up within 50 ms: a complete header without its payload
    // must not be reported.
    EXPECT_FALSE(rec.waitFor(2, 50ms));
    sendAll(peer, Bytes(f.begin() + 4, f.end()));
    ASSERT_TRUE(rec.waitFor(2));
    // header 2 + 2, then the payload
    sendAll(peer, Bytes(f.begin(), f.begin() + 2));
    EXPECT_FALSE(rec.waitFor(3, 30ms));
    sendAll(peer, Bytes(f.begin() + 2, f.begin() + 4));
    EXPECT_FALSE(rec.waitFor(3, 30ms));
    sendAll(peer, Bytes(f.begin() + 4, f.end()));
    ASSERT_TRUE(rec.waitFor(3));
    EXPECT_EQ(received(), (std::vector<Bytes>{{9, 8, 7, 6}, {9, 8, 7, 6}}));
}

TEST_F(GameSocketTest, EmptyPayloadFrameIsDeliveredAtOnce) {
    auto peer = connect();
    sendAll(peer, Bytes{0, 0, 0, 0});
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_EQ(received(), std::vector<Bytes>{Bytes{}});
}

TEST_F(GameSocketTest, DrippedMegabyteFrameArrivesWhole) {
    auto peer = connect();
    // 1 MiB is about a hundred times MAX_BUFF_READ (10240), so the frame has to be assembled from
    // many reads.
    Bytes payload(1 << 20);
    // The pattern changes from byte to byte, so lost, repeated or swapped pieces show up in the
    // final comparison, which a constant fill would hide.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 31 + 7);
    const Bytes f = frame(payload);
    // Single bytes around both ends and the first read-buffer boundaries, small irregular
    // pieces in between: the client sees reads of every size, and the test stays quick.
    std::thread dripper([&] {
        size_t at = 0;
        uint32_t seed = 1;
        while (at < f.size()) {
            // A fixed seed gives the same piece sizes on every run; only the timing differs.
            seed = seed * 1103515245 + 12345;
            const bool single = at < 24 * 1024 || f.size() - at < 8 * 1024;
            // Pieces are 1 to 200 bytes long, or a single byte near the ends; the min keeps the
            // last one from running past the frame.
            const size_t n = std::min<size_t>(single ? 1 : 1 + (seed >> 16) % 200, f.size() - at);
            asio::write(peer, asio::buffer(f.data() + at, n));
            at += n;
        }
    });
    // The thread uses `peer` and `f` by reference, so it must end before either goes out of scope.
    dripper.join();
    ASSERT_TRUE(rec.waitFor(2));
    const auto got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0] == payload);
}

// Send takes the bare payload and puts the 4-byte length in front itself. An empty payload is
// still sent, as a header of four zeros.
TEST_F(GameSocketTest, SendFramesThePayloadOnTheWire) {
    auto peer = connect();
    sock->Send(Bytes{0xAA, 0xBB, 0xCC});
    EXPECT_EQ(receive(peer, 7), (Bytes{3, 0, 0, 0, 0xAA, 0xBB, 0xCC}));
    sock->Send(Bytes{});
    EXPECT_EQ(receive(peer, 4), (Bytes{0, 0, 0, 0}));
}

TEST_F(GameSocketTest, BurstOfSendsKeepsCallOrder) {
    auto peer = connect();
    constexpr int kCount = 5000;
    Bytes expected;
    for (int i = 0; i < kCount; ++i) {
        // The first two bytes hold the low 16 bits of `i`. With 5000 sends no two payloads are
        // equal, so any reordering changes the stream.
        const Bytes p{uint8_t(i), uint8_t(i >> 8), uint8_t(i % 7)};
        sock->Send(p);
        const Bytes f = frame(p);
        expected.insert(expected.end(), f.begin(), f.end());
    }
    // 5000 frames of 7 bytes make 35000 bytes, which must arrive exactly in call order.
    EXPECT_TRUE(receive(peer, expected.size()) == expected);
}

TEST_F(GameSocketTest, CloseInTheMiddleOfASendBurst) {
    auto peer = connect();
    // Drains the connection so the sends can make progress. It ends on the first read error, which
    // the client's Close brings about, so the join below returns.
    std::thread reader([&] {
        Bytes sink(1 << 16);
        asio::error_code ec;
        while (!ec) peer.read_some(asio::buffer(sink), ec);
    });
    const Bytes p(64, 0x33);
    // 20000 frames of 68 bytes are about 1.3 MB, queued faster than they are likely to leave, so
    // Close can meet unfinished writes.
    for (int i = 0; i < 20000; ++i) sock->Send(p);
    sock->Close(1);
    sock->Send(p);  // after Close: refused like any send while not connected
    reader.join();
    ASSERT_TRUE(rec.waitFor(2));
    // However many writes were cut short, the script side sees a single Disconnect.
    EXPECT_EQ(rec.codes(), (std::vector<int32_t>{GameSocket::Connected, GameSocket::Disconnect}));
    // Once for the refused send; the aborted write of the burst may report it too.
    EXPECT_GE(rec.countErrors("发送数据时连接已断开"), 1u);
}

TEST_F(GameSocketTest, ConnectWhileConnectedIsRefusedQuietly) {
    auto peer = connect();
    // The refusal shows in the return value and one error line. No event is posted, and the
    // existing connection stays up.
    EXPECT_FALSE(sock->ConnectServer("127.0.0.1", server.port(), 1000));
    EXPECT_EQ(rec.errors(), std::vector<std::string>{"请求连接的时候当前已经是成功连接状态了"});
    EXPECT_FALSE(rec.waitFor(2, 30ms));
    EXPECT_TRUE(sock->connected());
}

TEST_F(GameSocketTest, RefusedConnectPostsConnectFaild) {
    // The port is read first because the listener is closed on the next line; after that nothing
    // accepts on it and the system refuses the connect.
    const uint16_t port = server.port();
    server.close();
    // True only means that the attempt was started. The refusal arrives later as an event.
    EXPECT_TRUE(sock->ConnectServer("127.0.0.1", port, 2000));
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_FALSE(rec.waitFor(2, 30ms));
    EXPECT_EQ(rec.codes(), std::vector<int32_t>{GameSocket::ConnectFaild});
    EXPECT_EQ(rec.countErrors("OnConnect 连接失败"), 1u);
    // Beside the fixed line: where it tried to go and what the system said.
    EXPECT_EQ(rec.countErrors("connect to 127.0.0.1:" + std::to_string(port) +
                              " failed: Connection refused"),
              1u);
    EXPECT_FALSE(sock->connected());
}

TEST_F(GameSocketTest, UnresolvableHostFailsAtOnce) {
    // Unlike a refused connect, a failed name lookup is reported before the call returns: the
    // result is false and the event is already recorded, so no wait is needed.
    EXPECT_FALSE(sock->ConnectServer("no-such-host.invalid", 80, 1000));
    EXPECT_EQ(rec.codes(), std::vector<int32_t>{GameSocket::ConnectFaild});
    const auto errors = rec.errors();
    ASSERT_EQ(errors.size(), 2u);
    // rfind with position 0 is a starts-with test. The rest of both lines is the system's own
    // wording, which may differ between machines.
    EXPECT_EQ(errors[0].rfind("ConnectServer 连接发生错误 Exception msg:", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("connect to no-such-host.invalid:80 failed: ", 0), 0u) << errors[1];
}

// A listener with a full accept queue ignores new handshakes, so a connect hangs.
struct SilentServer {
    LoopbackServer listener{0};
    std::vector<int> fillers;
    SilentServer() {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(listener.port());
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, so connect returns at once even when the handshake cannot finish. Its
            // result is ignored: these sockets only have to occupy the queue.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            fillers.push_back(fd);
        }
        // Gives the handshakes time to fill the queue before a test starts its own attempt.
        std::this_thread::sleep_for(20ms);
    }
    ~SilentServer() {
        // The fillers must stay open for the whole test, since they are what keeps the queue full.
        for (int fd : fillers) ::close(fd);
    }
};

TEST_F(GameSocketTest, ConnectTimeOutPostsExactlyOneConnectFaild) {
    SilentServer silent;
    EXPECT_TRUE(sock->ConnectServer("127.0.0.1", silent.listener.port(), 100));
    // The limit is 100 ms; the 3 s wait only leaves room for a slow machine.
    ASSERT_TRUE(rec.waitFor(1, 3s));
    EXPECT_EQ(rec.codes(), std::vector<int32_t>{GameSocket::ConnectFaild});
    // The error line's number names the path that ended the connection: 4 for the connect
    // time-out, against 1 for DisConnect, 12 for a close by the server and 14 for a read failure
    // in the tests below.
    EXPECT_EQ(rec.countErrors("GameSocket连接异常，客户端主动断开连接, from=4"), 1u);
    // The abandoned attempt's completion arrives later and must post nothing.
    EXPECT_FALSE(rec.waitFor(2, 150ms));
    // Nor may it disturb a new attempt on the same socket.
    auto peer = [&] {
        EXPECT_TRUE(sock->ConnectServer("127.0.0.1", server.port(), 2000));
        return server.accept();
    }();
    // The count goes on from the failed attempt: ConnectFaild was event 1, Connected is event 2.
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_FALSE(rec.waitFor(3, 50ms));
    EXPECT_EQ(rec.codes(), (std::vector<int32_t>{GameSocket::ConnectFaild, GameSocket::Connected}));
}

TEST_F(GameSocketTest, NewRequestAbandonsAPendingAttempt) {
    SilentServer silent;
    // Its 150 ms limit is shorter than the 250 ms watched below, so a timer that survived the
    // second request would be noticed.
    EXPECT_TRUE(sock->ConnectServer("127.0.0.1", silent.listener.port(), 150));
    // A pending attempt does not block a new request, whereas an established connection does:
    // there ConnectServer returns false.
    EXPECT_TRUE(sock->ConnectServer("127.0.0.1", server.port(), 2000));
    auto peer = server.accept();
    ASSERT_TRUE(rec.waitFor(1));
    // The first attempt's time-out would fire now if it still counted.
    EXPECT_FALSE(rec.waitFor(2, 250ms));
    EXPECT_EQ(rec.codes(), std::vector<int32_t>{GameSocket::Connected});
    EXPECT_TRUE(sock->connected());
}

TEST_F(GameSocketTest, ServerCloseGivesOneDisconnectAndNoConnectError) {
    auto peer = connect();
    peer.close();
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_FALSE(rec.waitFor(3, 50ms));
    // An orderly close by the server is not a read failure, so no ConnectError follows the
    // Disconnect.
    EXPECT_EQ(rec.codes(), (std::vector<int32_t>{GameSocket::Connected, GameSocket::Disconnect}));
    EXPECT_EQ(rec.countErrors("GameSocket连接异常，客户端主动断开连接, from=12"), 1u);
    EXPECT_FALSE(sock->connected());
}

TEST_F(GameSocketTest, HugeHeaderEndsAsReadError) {
    auto peer = connect();
    // The header reads as 0x80000000, above the largest legal length of 2^31 - 1, so the cutter
    // fails at once and the two bytes after it are never taken as payload.
    sendAll(peer, Bytes{0, 0, 0, 0x80, 1, 2});
    ASSERT_TRUE(rec.waitFor(3));
    // A bad header gives two events after Connected, in this order: Disconnect first, then
    // ConnectError. Code that reacts to ConnectError can rely on the connection being reported as
    // gone.
    EXPECT_EQ(rec.codes(), (std::vector<int32_t>{GameSocket::Connected, GameSocket::Disconnect,
                                                 GameSocket::ConnectError}));
    EXPECT_EQ(rec.countErrors("GameSocket连接异常，客户端主动断开连接, from=14"), 1u);
    const auto errors = rec.errors();
    EXPECT_EQ(errors[0].rfind("读取数据异常：", 0), 0u) << errors[0];
}

TEST_F(GameSocketTest, FramesBeforeABadHeaderAreStillDelivered) {
    auto peer = connect();
    Bytes bytes = frame({5});
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    // The good frame and the bad header travel in one send, so the failure can occur while the
    // same read is being processed. The frame {5} must still be reported, and before the
    // Disconnect.
    sendAll(peer, bytes);
    ASSERT_TRUE(rec.waitFor(4));
    EXPECT_EQ(rec.codes(),
              (std::vector<int32_t>{GameSocket::Connected, GameSocket::RecvMsg,
                                    GameSocket::Disconnect, GameSocket::ConnectError}));
}

TEST_F(GameSocketTest, DisConnectClosesOnceAndPostsOneDisconnect) {
    auto peer = connect();
    EXPECT_TRUE(sock->DisConnect());
    EXPECT_FALSE(sock->connected());
    // Disconnecting again still returns true but changes nothing: neither this call nor the Close
    // after it may add an event or another error line.
    EXPECT_TRUE(sock->DisConnect());
    sock->Close(1);
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_FALSE(rec.waitFor(3, 50ms));
    EXPECT_EQ(rec.codes(), (std::vector<int32_t>{GameSocket::Connected, GameSocket::Disconnect}));
    EXPECT_EQ(rec.countErrors("GameSocket连接异常，客户端主动断开连接, from=1"), 1u);
    // The server sees the connection end.
    asio::error_code ec;
    Bytes one(1);
    peer.read_some(asio::buffer(one), ec);
    // eof means the connection was shut down in order; a reset would give a different error code.
    EXPECT_EQ(ec, asio::error::eof);
}

TEST_F(GameSocketTest, SendWhileIdleIsDropped) {
    sock->Send(Bytes{1});
    // The payload is discarded, not queued for a later connection, and the caller learns of it
    // only through this error line, not through an event.
    EXPECT_EQ(rec.errors(), std::vector<std::string>{"发送数据时连接已断开"});
    EXPECT_FALSE(rec.waitFor(1, 20ms));
}

TEST_F(GameSocketTest, ReconnectsUnderTheSameHandle) {
    {
        // The inner scope closes the server's side of the first connection before the second
        // attempt begins.
        auto peer = connect();
        sock->DisConnect();
    }
    EXPECT_TRUE(sock->ConnectServer("127.0.0.1", server.port(), 2000));
    auto peer = server.accept();
    // Events keep counting across connections: Connected, Disconnect and the second Connected make
    // 3. The frame that follows shows the socket also reads again after a reconnect.
    ASSERT_TRUE(rec.waitFor(3));
    sendAll(peer, frame({42}));
    ASSERT_TRUE(rec.waitFor(4));
    EXPECT_EQ(rec.codes(), (std::vector<int32_t>{GameSocket::Connected, GameSocket::Disconnect,
                                                 GameSocket::Connected, GameSocket::RecvMsg}));
}

TEST_F(GameSocketTest, CloseRacingIncomingFramesPostsOneDisconnectLast) {
    auto peer = connect();
    std::thread flood([&] {
        const Bytes f = frame(Bytes(16, 1));
        Bytes many;
        for (int i = 0; i < 200; ++i) many.insert(many.end(), f.begin(), f.end());
        asio::error_code ec;
        // Up to 50 writes of 200 frames at 20 bytes each, 200000 bytes in all. The loop stops at
        // the first error, since writes may fail once the client has closed.
        for (int i = 0; i < 50 && !ec; ++i) asio::write(peer, asio::buffer(many), ec);
    });
    // A short head start, so that Close is likely to land while frames are being delivered.
    std::this_thread::sleep_for(2ms);
    sock->Close(1);
    flood.join();
    // Leaves time for a late frame event to show up; one arriving after the Disconnect would break
    // the check on the last code.
    std::this_thread::sleep_for(20ms);
    const auto codes = rec.codes();
    // How many frames got through depends on timing and may be none; only Connected and Disconnect
    // are certain.
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes.back(), GameSocket::Disconnect);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), GameSocket::Disconnect), 1);
}

TEST_F(GameSocketTest, DestroyingAConnectedSocketPostsNothing) {
    auto peer = connect();
    // Destruction is silent, unlike Close: no Disconnect may reach the hooks while the owner is
    // taking the socket down.
    sock.reset();
    EXPECT_FALSE(rec.waitFor(2, 30ms));
}

TEST(GameSocketIpv6Test, ConnectsOverIpv6WhenTheAddressIsIpv6) {
    asio::io_context io;
    tcp::acceptor acceptor(io);
    asio::error_code ec;
    // Port 0 lets the system pick a free one, which is read back from the acceptor below.
    const tcp::endpoint ep(asio::ip::address_v6::loopback(), 0);
    acceptor.open(ep.protocol(), ec);
    if (!ec) acceptor.bind(ep, ec);
    // A machine without IPv6 fails at open or bind; that says nothing about the socket, so the
    // test is skipped instead of failing.
    if (ec) GTEST_SKIP() << "no IPv6 loopback here";
    acceptor.listen();
    Recorder rec;
    GameSocket sock(1, rec.hooks(), std::make_shared<NetIo>());
    EXPECT_TRUE(sock.ConnectServer("::1", acceptor.local_endpoint().port(), 2000));
    tcp::socket peer(io);
    acceptor.accept(peer);
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(rec.codes(), std::vector<int32_t>{GameSocket::Connected});
    // Confirms from the server's side that the connection really runs over IPv6.
    EXPECT_TRUE(peer.remote_endpoint().address().is_v6());
}

}  // namespace
}  // namespace net::test
