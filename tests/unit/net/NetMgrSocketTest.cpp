// Network manager sockets through scripts: handles, queued delivery, callbacks, error lines.
#include <gtest/gtest.h>

#include "NetMgrTestSupport.h"
#include "SocketTestSupport.h"

namespace net::test {
namespace {

// Drives the manager's sockets from Lua against a loopback peer held by the test. Scripts refer to
// a socket by an integer handle; what happens on it is queued and reaches the script's callback
// only when the test runs a frame. The callback record collects codes and data in the Lua table
// events, and the tests compare that table, the log or the raw bytes the peer receives. In these
// tests 102 follows a connect, 103 carries received data and 105 follows the peer's close. Some
// tests queue events by hand and need no connection.
class NetMgrSocketTest : public NetMgrFixture {
protected:
    void SetUp() override {
        NetMgrFixture::SetUp();
        // Only a 103 event has its buffer read; for other codes data stays empty. codes() joins
        // the codes in order of arrival, so one comparison checks number and order together.
        lua.doString(R"(
            N = Tavrin.NetMgr
            events = {}
            function record(buf, code)
                local data = ""
                if code == 103 then data = buf:ToLuaBuffer() end
                events[#events + 1] = { code = code, data = data }
            end
            function codes()
                local t = {}
                for i, e in ipairs(events) do t[i] = tostring(e.code) end
                return table.concat(t, ",")
            end
        )");
    }

    // A socket with `record` as its callback, connected to the loopback server.
    tcp::socket connectScriptSocket() {
        // The callback is set before connecting so that the connect event finds a receiver. The
        // handle stays in the Lua global h, which the tests go on using.
        lua.doString("h = N.NewTcpSocket(); N.SetTcpCall(h, record)");
        EXPECT_TRUE(
            luaBool("N.TcpConnect(h, '127.0.0.1', " + std::to_string(server.port()) + ", 2000)"));
        tcp::socket peer = server.accept();
        // The 102 is consumed here, so in the tests that use record it is events[1] and their own
        // events start at index 2.
        EXPECT_TRUE(framesUntil("#events == 1"));
        EXPECT_EQ(luaText("codes()"), "102");
        return peer;
    }

    LoopbackServer server;
};

TEST_F(NetMgrSocketTest, HandlesCountUpAndAreNeverReused) {
    EXPECT_EQ(luaNumber("N.NewTcpSocket()"), 1);
    EXPECT_EQ(luaNumber("N.NewTcpSocket()"), 2);
    lua.doString("N.TcpDelete(2)");
    EXPECT_EQ(luaNumber("N.NewTcpSocket()"), 3);
    // Handles 1 and 3 are left. The deleted 2 is not given out again, so a script holding an old
    // handle cannot reach a newer socket by accident.
    EXPECT_EQ(mgr->socketsDict.size(), 2u);
    EXPECT_TRUE(luaBool("N.Instance ~= nil and N.Instance == N.gInstance"));
    EXPECT_TRUE(luaBool("N.Instance.enabled == true"));  // a component to scripts
}

// Each call uses its own number, from 99 down to 95, so a log line can only come from the call
// just before it.
TEST_F(NetMgrSocketTest, UnknownHandlesAreLoggedAndRefused) {
    EXPECT_FALSE(luaBool("N.TcpConnect(99, '127.0.0.1', 1, 100)"));
    EXPECT_TRUE(logged("socketConnect not found socket 99"));
    EXPECT_FALSE(luaBool("N.TcpShutDown(98)"));
    EXPECT_TRUE(logged("socketDisConnct not found socket 98"));
    lua.doString("N.SetTcpCall(97, record)");
    EXPECT_TRUE(logged("setSocketCall not found socket 97"));
    lua.doString("local b = Tavrin.ByteBuffer.New(); b:WriteInt(1); N.TcpSend(96, b)");
    EXPECT_TRUE(logged("socketSend not found socket 96"));
    lua.doString("N.TcpDelete(95)");
    EXPECT_TRUE(logged("socketDestory not found socket 95"));
}

TEST_F(NetMgrSocketTest, ThreeFramesInOneReadReachTheCallbackInOrder) {
    auto peer = connectScriptSocket();
    Bytes all;
    // The middle frame has an empty payload and must still produce its own event, which gives the
    // "a||bc" below. Sending all three in one write makes the receiver split them by their length
    // fields.
    for (const Bytes& p : {Bytes{'a'}, Bytes{}, Bytes{'b', 'c'}}) {
        const Bytes f = frame(p);
        all.insert(all.end(), f.begin(), f.end());
    }
    sendAll(peer, all);
    ASSERT_TRUE(framesUntil("#events == 4"));
    EXPECT_EQ(luaText("codes()"), "102,103,103,103");
    EXPECT_EQ(luaText("events[2].data .. '|' .. events[3].data .. '|' .. events[4].data"), "a||bc");
}

// Received buffers a script keeps share memory blocks with later frames: neither the frames
// that follow nor the ones collected meanwhile may touch their bytes.
TEST_F(NetMgrSocketTest, BuffersAScriptKeepsStayIntactAcrossLaterFrames) {
    auto peer = connectScriptSocket();
    // Frame k carries 300 bytes of the value k % 256, so each kept buffer can be checked from its
    // index alone. firstSpoilt returns the index of a buffer that no longer matches, or 0 if all
    // do.
    lua.doString(R"(
        kept, n = {}, 0
        N.SetTcpCall(h, function(buf, code) if code == 103 then n = n + 1; kept[n] = buf end end)
        function firstSpoilt()
            for k, b in pairs(kept) do
                if b:ToLuaBuffer() ~= string.rep(string.char(k % 256), 300) then return k end
            end
            return 0
        end
    )");
    auto sendRound = [&](int from) {
        Bytes all;
        for (int k = from; k < from + 100; ++k) {
            const Bytes f = frame(Bytes(300, uint8_t(k % 256)));
            all.insert(all.end(), f.begin(), f.end());
        }
        sendAll(peer, all);
    };
    sendRound(1);
    ASSERT_TRUE(framesUntil("n == 100"));
    // Drops the odd-numbered buffers of the first round and collects them, so their memory can be
    // used again. The second round then arrives while the even ones are still held, and the final
    // check covers those 50 together with the 100 new ones.
    lua.doString("for k = 1, 100, 2 do kept[k] = nil end collectgarbage() collectgarbage()");
    sendRound(101);
    ASSERT_TRUE(framesUntil("n == 200"));
    EXPECT_EQ(luaNumber("firstSpoilt()"), 0);
}

TEST_F(NetMgrSocketTest, ScriptSendsAreFramedOnTheWire) {
    auto peer = connectScriptSocket();
    lua.doString(R"(
        local b = Tavrin.ByteBuffer.New()
        b:WriteShort(0x1234)
        b:WriteFloat(1.0)
        N.TcpSend(h, b)
    )");
    // The first four bytes are the payload length 6, lowest byte first. The short 0x1234 follows
    // as 34 12, also lowest byte first, while the float 1.0 goes out highest byte first as 3F 80
    // 00 00.
    EXPECT_EQ(receive(peer, 10), (Bytes{6, 0, 0, 0, 0x34, 0x12, 0x3F, 0x80, 0, 0}));
}

// A hot loop of script sends (compiled under LuaJIT) keeps call order on the wire.
TEST_F(NetMgrSocketTest, ScriptSendBurstKeepsOrder) {
    auto peer = connectScriptSocket();
    // The buffer is never cleared, so send i carries all the shorts written so far: 2 bytes in the
    // first frame, 4 in the second, 1200 in the last. Each frame must hold the contents as they
    // were at its send, although the script goes on writing to the same buffer. With the length
    // fields this makes 363000 bytes.
    lua.doString(R"(
        local send, b = N.TcpSend, Tavrin.ByteBuffer.New()
        for i = 1, 600 do b:WriteShort(i % 65536); send(h, b) end
    )");
    Bytes expected;
    for (int i = 1; i <= 600; ++i) {
        Bytes payload;
        for (int k = 1; k <= i; ++k) payload.insert(payload.end(), {uint8_t(k), uint8_t(k >> 8)});
        const Bytes f = frame(payload);
        expected.insert(expected.end(), f.begin(), f.end());
    }
    EXPECT_EQ(receive(peer, expected.size()), expected);
}

// Whatever way a send is dispatched, arguments that do not fit are reported as before and
// nothing reaches the wire; a numeric string or a whole float is still a handle.
TEST_F(NetMgrSocketTest, ScriptSendArgumentsAreChecked) {
    auto peer = connectScriptSocket();
    // pcall turns a raised error into text, so a refused send can be compared like any other
    // result.
    lua.doString(R"(
        sendError = function(...)
            local ok, e = pcall(N.TcpSend, ...)
            return ok and "ok" or tostring(e)
        end
        buf = Tavrin.ByteBuffer.New(); buf:WriteByte(7)
    )");
    const struct {
        const char* args;
        bool sends;
    } cases[] = {
        {"h, nil", false},          {"h, 'bytes'", false},
        {"h, {}", false},           {"h, Tavrin.GameSocket.New(5)", false},
        {"h, newproxy()", false},   {"nil, buf", false},
        {"{}, buf", false},         {"h, buf", true},
        {"tostring(h), buf", true}, {"h + 0.0, buf", true},
    };
    int sent = 0;
    for (const auto& c : cases) {
        const std::string result = luaText(std::string("sendError(") + c.args + ")");
        if (c.sends) {
            EXPECT_EQ(result, "ok") << c.args;
            ++sent;
        } else {
            // Only the function's name is looked for in the message, as the rest depends on which
            // argument is wrong.
            EXPECT_NE(result.find("TcpSend"), std::string::npos) << c.args << ": " << result;
        }
    }
    Bytes expected;
    // Each accepted send is one frame: length 1, then the byte 7. The three good rows therefore
    // give 15 bytes, and a frame from a refused row would break the match or be left over for the
    // read below.
    for (int i = 0; i < sent; ++i) expected.insert(expected.end(), {1, 0, 0, 0, 7});
    EXPECT_EQ(receive(peer, expected.size()), expected);
    // Nothing more than the good sends was written.
    lua.doString("N.TcpShutDown(h)");
    asio::error_code ec;
    uint8_t extra;
    // A leftover byte would make this return 1. At the end of the stream it returns 0 and sets ec.
    EXPECT_EQ(peer.read_some(asio::buffer(&extra, 1), ec), 0u);
    EXPECT_TRUE(ec);
}

TEST_F(NetMgrSocketTest, ServerCloseGivesOneDisconnect) {
    auto peer = connectScriptSocket();
    peer.close();
    ASSERT_TRUE(framesUntil("#events == 2"));
    // Ten further frames would bring out a second disconnect if one were queued.
    for (int i = 0; i < 10; ++i) eng.runFrame();
    EXPECT_EQ(luaText("codes()"), "102,105");
}

TEST_F(NetMgrSocketTest, DeletingAConnectedSocketDropsItsDisconnect) {
    auto peer = connectScriptSocket();
    // Counted after connecting, when the callback is already held. The count must fall by one in
    // the delete itself, before any frame runs.
    const long held = lua.liveReferences();
    lua.doString("N.TcpDelete(h)");
    EXPECT_EQ(lua.liveReferences(), held - 1);  // the callback was let go
    eng.runFrame();
    // No code follows the 102: once the handle is deleted, the script hears nothing more about
    // that socket.
    EXPECT_EQ(luaText("codes()"), "102");
    EXPECT_TRUE(logged("setSocketCall not found socket 1"));
    EXPECT_TRUE(mgr->socketsDict.empty());
}

TEST_F(NetMgrSocketTest, EventsWithoutACallbackAreDroppedOthersDelivered) {
    // The same buffer is queued for both sockets, first for the one without a callback. Dropping
    // that event, with a log line naming handle 1, must not hold up or spoil the delivery to b.
    lua.doString(R"(
        a = N.NewTcpSocket()
        b = N.NewTcpSocket()
        N.SetTcpCall(b, record)
        local m = Tavrin.ByteBuffer.New("p"); m:setMsgType(103)
        N.TcpAddMsg(a, m)
        N.TcpAddMsg(b, m)
    )");
    eng.runFrame();
    EXPECT_EQ(luaText("codes()"), "103");
    EXPECT_EQ(luaText("events[1].data"), "p");
    EXPECT_TRUE(logged("socket 1 has no callback, event 103 dropped"));
}

TEST_F(NetMgrSocketTest, ScriptErrorInACallbackSparesTheRestOfTheFrame) {
    // The first call raises its error before record is reached, so calls counts 3 while only 102
    // and 103 are recorded.
    lua.doString(R"(
        s = N.NewTcpSocket()
        calls = 0
        N.SetTcpCall(s, function(buf, code)
            calls = calls + 1
            if calls == 1 then error("boom in callback") end
            record(buf, code)
        end)
        for i = 1, 3 do
            local m = Tavrin.ByteBuffer.New("m" .. i); m:setMsgType(100 + i)
            N.TcpAddMsg(s, m)
        end
    )");
    eng.runFrame();
    eng.runFrame();
    EXPECT_EQ(luaNumber("calls"), 3);
    EXPECT_EQ(luaText("codes()"), "102,103");
    bool reported = false;
    // "in function" is part of a Lua stack trace, so the report must say where the error arose as
    // well as its message.
    for (const auto& line : logs->lines())
        reported = reported || (line.find("boom in callback") != std::string::npos &&
                                line.find("in function") != std::string::npos);
    EXPECT_TRUE(reported);
}

TEST_F(NetMgrSocketTest, EventsQueuedDuringDeliveryWaitForTheNextFrame) {
    // The callback for 101 queues a 102 on its own socket. Were that delivered in the same frame,
    // a callback that keeps queuing could hold the frame forever.
    lua.doString(R"(
        s = N.NewTcpSocket()
        N.SetTcpCall(s, function(buf, code)
            record(buf, code)
            if code == 101 then
                local m = Tavrin.ByteBuffer.New(); m:setMsgType(102)
                N.TcpAddMsg(s, m)
            end
        end)
        local m = Tavrin.ByteBuffer.New(); m:setMsgType(101)
        N.TcpAddMsg(s, m)
    )");
    eng.runFrame();
    EXPECT_EQ(luaText("codes()"), "101");
    eng.runFrame();
    EXPECT_EQ(luaText("codes()"), "101,102");
}

TEST_F(NetMgrSocketTest, ScriptFacingSocketClass) {
    // This socket is created directly with the id 42, not through NewTcpSocket. Disconnecting
    // reports true although it was never connected, and creating one without an id raises an
    // error.
    lua.doString(R"(
        gs = Tavrin.GameSocket.New(42)
        gs:setCallFun(record)
        sameFun = gs:getCallFun() == record
    )");
    EXPECT_TRUE(luaBool("sameFun"));
    EXPECT_TRUE(luaBool("gs:DisConnect()"));
    EXPECT_FALSE(luaBool("pcall(Tavrin.GameSocket.New)"));
}

TEST_F(NetMgrSocketTest, WithoutAManagerStaticsDoNothing) {
    // With the manager gone, the static calls return a plain failure value: -1, false or nil.
    eng.destroyImmediate(*mgr);
    EXPECT_EQ(luaNumber("N.NewTcpSocket()"), -1);
    EXPECT_FALSE(luaBool("N.TcpConnect(1, '127.0.0.1', 1, 10)"));
    EXPECT_FALSE(luaBool("N.TcpShutDown(1)"));
    EXPECT_TRUE(luaBool("N.GetTextByUrl('GET', 'http://127.0.0.1:1/') == nil"));
    EXPECT_TRUE(luaBool("N.Instance == nil"));
    lua.doString("N.TcpDelete(1); N.SetTcpCall(1, record)");
    // An unknown handle is logged while a manager exists; without one, the calls must stay silent,
    // the blocking request included.
    EXPECT_TRUE(logs->lines().empty());
}

}  // namespace
}  // namespace net::test
