// Script-side costs: one million 16-byte frames from a loopback server delivered to a Lua
// callback against a bare lua_pcall with a fresh buffer userdata and a number; and 100,000
// 16-byte sends from Lua in one burst (compare with BM_BatchingSender).
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include "net/ByteBuffer.h"
#include "net/NetMgr.h"
#include "net/NetScript.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Objects.h"
#include "platform/script/State.h"
#include "platform/script/Value.h"

namespace {

using asio::ip::tcp;
constexpr int kFrames = 1000000;
constexpr size_t kPayload = 16;

// Engine and Lua state wired together: NetMgr delivers messages while the engine runs frames, and
// the script's cb adds one to the global n for each call, whatever its code.
struct ScriptWorld {
    engine::Engine eng;
    script::State lua;
    net::NetMgr* mgr;
    ScriptWorld() {
        eng.log().clearSinks();
        script::bindEngine(lua, eng);
        auto reg = lua.registry();
        net::registerScriptClasses(reg);
        mgr = &eng.createObject("Main").addComponent<net::NetMgr>();
        lua.doString("N = Tavrin.NetMgr; n = 0; function cb(buf, code) n = n + 1 end");
    }
    // Reads n back through doString, so each poll costs a small script compile.
    double count() { return lua.doString("return n")[0].number(); }
};

// Pays only for the call itself: no engine, socket or frame loop, but the same kFrames calls per
// iteration as the loopback run, so the two times compare directly.
void BM_BareLuaCall(benchmark::State& state) {
    script::State lua;
    auto reg = lua.registry();
    net::registerScriptClasses(reg);
    lua.doString("n = 0; function cb(buf, code) n = n + 1 end");
    lua_State* L = lua.L();
    const std::vector<uint8_t> payload(kPayload, 1);
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            lua_getglobal(L, "cb");
            // The payload is copied into a new vector each time, so the baseline also pays for a
            // fresh buffer per call.
            script::pushNew<net::ByteBuffer>(L, std::vector<uint8_t>(payload));
            lua_pushinteger(L, 103);
            lua_pcall(L, 2, 0, 0);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void BM_LoopbackDeliveryToLua(benchmark::State& state) {
    ScriptWorld w;
    asio::io_context io;
    // Port 0 lets the system choose a free port, which the script is told below.
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    w.lua.doString("h = N.NewTcpSocket(); N.SetTcpCall(h, cb)");
    w.lua.doString("N.TcpConnect(h, '127.0.0.1', " +
                   std::to_string(acceptor.local_endpoint().port()) + ", 2000)");
    tcp::socket peer(io);
    acceptor.accept(peer);
    while (w.count() < 1) w.eng.runFrame();  // Connected
    std::vector<uint8_t> burst;
    burst.reserve(kFrames * (kPayload + 4));
    for (int i = 0; i < kFrames; ++i) {
        const uint8_t h[4] = {uint8_t(kPayload), 0, 0, 0};
        burst.insert(burst.end(), h, h + 4);
        burst.insert(burst.end(), kPayload, uint8_t(i));
    }
    // Starts at 1 because the connect callback has already raised n; each iteration then waits for
    // a further 1,000,000.
    double expected = 1;
    for (auto _ : state) {
        expected += kFrames;
        // asio::write returns only when all 20,000,000 bytes are handed over, so it runs on its
        // own thread while this one keeps delivering frames.
        std::thread sender([&] { asio::write(peer, asio::buffer(burst)); });
        while (w.count() < expected) w.eng.runFrame();
        sender.join();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

// Accepts one client and counts the bytes it receives.
struct Drain {
    asio::io_context io;
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::address_v4::loopback(), 0)};
    std::thread thread;
    std::mutex mutex;
    std::condition_variable cv;
    size_t received = 0;
    Drain() {
        // Started in the constructor body, when the mutex, cv and received declared after the
        // thread member already exist.
        thread = std::thread([this] {
            tcp::socket s(io);
            acceptor.accept(s);
            std::vector<uint8_t> buf(1 << 16);
            asio::error_code ec;
            while (true) {
                const size_t n = s.read_some(asio::buffer(buf), ec);
                // End of stream arrives as an error too, so the client's close is what ends this
                // thread.
                if (ec) break;
                std::lock_guard lock(mutex);
                received += n;
                cv.notify_all();
            }
        });
    }
    // Blocks until the client has closed, so the client must be shut down or destroyed before this
    // object.
    ~Drain() { thread.join(); }
    void waitFor(size_t total) {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return received >= total; });
    }
};

void BM_LuaSendBurst(benchmark::State& state) {
    constexpr int kSends = 100000;
    Drain drain;
    ScriptWorld w;
    w.lua.doString("h = N.NewTcpSocket(); N.SetTcpCall(h, cb)");
    w.lua.doString("N.TcpConnect(h, '127.0.0.1', " +
                   std::to_string(drain.acceptor.local_endpoint().port()) + ", 2000)");
    while (w.count() < 1) w.eng.runFrame();
    // Four ints make the 16-byte payload, and the literal 100000 must match kSends: a smaller
    // burst would leave waitFor waiting for bytes that never come.
    w.lua.doString(R"(
        msg = Tavrin.ByteBuffer.New()
        for i = 1, 4 do msg:WriteInt(i) end
        function burst() local send, b = N.TcpSend, msg for i = 1, 100000 do send(h, b) end end
    )");
    auto burst = w.lua.getFunction("burst");
    size_t total = 0;
    for (auto _ : state) {
        burst.invoke<void>();
        total += kSends * (kPayload + 4);
        drain.waitFor(total);
    }
    w.lua.doString("N.TcpShutDown(h)");
    state.SetItemsProcessed(int64_t(state.iterations()) * kSends);
}

}  // namespace

BENCHMARK(BM_BareLuaCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopbackDeliveryToLua)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LuaSendBurst)->Unit(benchmark::kMillisecond)->UseRealTime();
