// The development server against real loopback clients: protocol, bad frames, scripts, files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <asio.hpp>

#include "GameProtocol.h"
#include "GameServer.h"
#include "UpdateServer.h"

namespace {

using asio::ip::tcp;
using namespace devserver;
using namespace std::chrono_literals;

// Puts a 4-byte length, lowest byte first, before the payload; the length does not count itself. A
// payload of 300 bytes gets the header 2C 01 00 00.
std::string frame(const std::string& payload) {
    std::string out(4, '\0');
    auto n = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return out + payload;
}

// A blocking client good enough for tests.
struct Client {
    // Must stay above the socket, which is constructed from it and has to be destroyed before it.
    asio::io_context io;
    tcp::socket socket{io};
    explicit Client(uint16_t port) { socket.connect({asio::ip::address_v4::loopback(), port}); }
    void send(const std::string& bytes) { asio::write(socket, asio::buffer(bytes)); }
    // Blocks until the whole header and then the whole payload have arrived; asio::read throws if
    // the connection ends first, which fails the test.
    std::string readFrame() {
        uint8_t header[4];
        asio::read(socket, asio::buffer(header));
        // The top byte is widened to unsigned before the shift, since a value of 128 or more
        // shifted by 24 does not fit a signed int.
        uint32_t n = header[0] | header[1] << 8 | header[2] << 16 | uint32_t(header[3]) << 24;
        std::string payload(n, '\0');
        asio::read(socket, asio::buffer(payload));
        return payload;
    }
    // Waits for one byte or an error. A reset counts as closed too, because a peer that closes
    // with unread input may send one instead of an orderly end. If a byte does arrive it is
    // consumed and the answer is false, so don't read frames from the connection afterwards.
    bool closedByPeer() {
        char c;
        asio::error_code ec;
        socket.read_some(asio::buffer(&c, 1), ec);
        return ec == asio::error::eof || ec == asio::error::connection_reset;
    }
};

struct GameServerTest : ::testing::Test {
    // The log lines and their lock are declared before the server, so they are destroyed after it
    // and its log callback does not outlive what it writes to.
    std::vector<std::string> lines;
    std::mutex linesLock;
    GameServer server{0, 1024, [this](const std::string& l) {
                          std::lock_guard g(linesLock);
                          lines.push_back(l);
                      }};
    void SetUp() override { server.start(); }
    // Takes the same lock as the log callback, since the server may add a line while a test
    // searches.
    bool logged(const std::string& piece) {
        std::lock_guard g(linesLock);
        for (auto& l : lines)
            if (l.find(piece) != std::string::npos) return true;
        return false;
    }
};

TEST_F(GameServerTest, LoginEchoAndChatAnswer) {
    Client c(server.port());
    // Three frames go out in a single write, so the server has to split them by their lengths and
    // answer in order.
    c.send(
        frame(
            PayloadWriter().writeInt(kLoginRequest).writeString("ann").writeString("pw").bytes()) +
        frame(PayloadWriter().writeInt(kEcho).writeString("hello").bytes()) +
        frame(PayloadWriter().writeInt(kChatSend).writeString("hi all").bytes()));
    std::string loginBytes = c.readFrame();
    PayloadReader login(loginBytes);
    EXPECT_EQ(kLoginReply, login.readInt());
    EXPECT_EQ(0, login.readInt());
    EXPECT_NE(0, login.readLong());
    EXPECT_EQ("ann", login.readString());
    std::string echoBytes = c.readFrame();
    PayloadReader echo(echoBytes);
    EXPECT_EQ(kEcho, echo.readInt());
    EXPECT_EQ("hello", echo.readString());
    std::string chatBytes = c.readFrame();
    PayloadReader chat(chatBytes);
    EXPECT_EQ(kChatNotify, chat.readInt());
    // The chat frame carried just the text; the name comes from the login sent earlier on the same
    // connection.
    EXPECT_EQ("ann", chat.readString());
    EXPECT_EQ("hi all", chat.readString());
}

TEST_F(GameServerTest, EmptyPasswordIsRefused) {
    Client c(server.port());
    c.send(
        frame(PayloadWriter().writeInt(kLoginRequest).writeString("ann").writeString("").bytes()));
    std::string replyBytes = c.readFrame();
    PayloadReader reply(replyBytes);
    EXPECT_EQ(kLoginReply, reply.readInt());
    // The second field is 1 here, where an accepted login has 0.
    EXPECT_EQ(1, reply.readInt());
}

TEST_F(GameServerTest, BadFramesCloseOnlyTheirConnection) {
    // Connected before the bad clients and used after them, so its echo shows that their failures
    // stayed their own.
    Client good(server.port());
    {
        Client huge(server.port());
        // Four FF bytes read as a length of 4294967295, the number looked for in the log below.
        huge.send(std::string(4, '\xFF'));
        EXPECT_TRUE(huge.closedByPeer());
    }
    {
        Client truncated(server.port());
        truncated.send(frame(std::string("\x01\x00\x00\x00\x05\x00ab", 8)));  // string runs short
        EXPECT_TRUE(truncated.closedByPeer());
    }
    {
        Client quitter(server.port());
        // Six bytes are the 4-byte header and 2 bytes of the payload it announces; leaving the
        // block then closes the socket with the frame unfinished.
        quitter.send(frame(PayloadWriter().writeInt(kEcho).writeString("x").bytes()).substr(0, 6));
    }  // disconnects mid-frame
    good.send(frame(PayloadWriter().writeInt(kEcho).writeString("still here").bytes()));
    std::string echoBytes = good.readFrame();
    PayloadReader echo(echoBytes);
    EXPECT_EQ(kEcho, echo.readInt());
    EXPECT_EQ("still here", echo.readString());
    EXPECT_TRUE(logged("frame header announces 4294967295 bytes"));
    EXPECT_TRUE(logged("malformed message"));
}

TEST_F(GameServerTest, ManyConnectionsAreServed) {
    std::vector<std::unique_ptr<Client>> clients;
    // All 32 connections are open before the first ping goes out, and each ping carries its own
    // index, so a reply sent to the wrong client would show.
    for (int i = 0; i < 32; ++i) clients.push_back(std::make_unique<Client>(server.port()));
    for (int i = 0; i < 32; ++i)
        clients[i]->send(frame(PayloadWriter().writeInt(kPing).writeLong(i).bytes()));
    for (int i = 0; i < 32; ++i) {
        std::string bytes = clients[i]->readFrame();
        PayloadReader pong(bytes);
        EXPECT_EQ(kPong, pong.readInt());
        EXPECT_EQ(i, pong.readLong());
    }
}

struct UpdateServerTest : ::testing::Test {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("tavrin-devserver-" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::create_directories(root / "update");
        std::filesystem::create_directories(root / "scripts/App");
        std::ofstream(root / "update/0123.bytes") << "0123456789";
        std::ofstream(root / "scripts/App/Hero.lua") << "return 7";
        // Lies beside the two served folders, within reach of a path that climbs one level up; the
        // requests with ".." below aim at it.
        std::ofstream(root / "secret.txt") << "outside";
    }
    void TearDown() override { std::filesystem::remove_all(root); }
};

TEST_F(UpdateServerTest, ServesFilesRangesAndScripts) {
    UpdateServer server({root / "update", root / "scripts", "/lua/", 0}, [](const std::string&) {});
    server.start();
    httplib::Client client("127.0.0.1", server.port());
    auto whole = client.Get("/0123.bytes");
    ASSERT_TRUE(whole);
    EXPECT_EQ(200, whole->status);
    EXPECT_EQ("0123456789", whole->body);
    // Both ends of a byte range are included, so 2-4 means three bytes, and the status is 206
    // instead of 200.
    auto part = client.Get("/0123.bytes", {{"Range", "bytes=2-4"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(206, part->status);
    EXPECT_EQ("234", part->body);
    // The number after "?" is a query and must not become part of the file name.
    auto script = client.Post("/lua/App/Hero.lua?1700000000", "", "text/plain");
    ASSERT_TRUE(script);
    EXPECT_EQ(200, script->status);
    EXPECT_EQ("return 7", script->body);
    auto bare = client.Post("/lua/App/Hero?1700000000", "", "text/plain");  // ".lua" is implied
    ASSERT_TRUE(bare);
    EXPECT_EQ(200, bare->status);
    EXPECT_EQ("return 7", bare->body);
    // The parent folder is written plainly and percent-encoded, then come an absolute path behind
    // a double slash and a file that does not exist. Any status but 200 passes.
    for (const char* hostile : {"/lua/../secret.txt", "/lua/%2e%2e/secret.txt", "/lua//etc/passwd",
                                "/lua/App/Missing.lua"}) {
        auto res = client.Post(hostile, "", "text/plain");
        ASSERT_TRUE(res) << hostile;
        EXPECT_NE(200, res->status) << hostile;
    }
    auto escape = client.Get("/../secret.txt");
    ASSERT_TRUE(escape);
    EXPECT_NE(200, escape->status);
    server.stop();
}

TEST_F(UpdateServerTest, EveryNotFoundIsLoggedWithItsPath) {
    std::mutex m;
    std::vector<std::string> lines;
    UpdateServer server({root / "update", root / "scripts", "/lua/", 0},
                        [&](const std::string& line) {
                            std::lock_guard lock(m);
                            lines.push_back(line);
                        });
    server.start();
    httplib::Client client("127.0.0.1", server.port());
    // A missing file, a missing script, and a request no route takes.
    ASSERT_TRUE(client.Get("/nothing.bytes"));
    ASSERT_TRUE(client.Post("/lua/App/Missing.lua?1", "", "text/plain"));
    ASSERT_TRUE(client.Post("/elsewhere", "", "text/plain"));
    // Stopping the server first lets its log settle before the lines are compared.
    server.stop();
    std::lock_guard lock(m);
    std::vector<std::string> notFound;
    for (const auto& l : lines)
        if (l.find(" 404") != std::string::npos) notFound.push_back(l);
    // The list is compared whole, so order and number count as well as text: one line per request,
    // the path without its "?1", and a line even for the path outside "/lua/".
    EXPECT_EQ(notFound, (std::vector<std::string>{"[http] GET /nothing.bytes 404",
                                                  "[http] POST /lua/App/Missing.lua 404",
                                                  "[http] POST /elsewhere 404"}));
}

}  // namespace
