// The network thread belongs to its engine: one per engine, made on first use, kept running
// for the sockets that still share it once the engine is gone.
#include "net/NetIo.h"

#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <future>
#include <memory>

#include "platform/engine/Engine.h"

namespace {

bool runsOnItsThread(net::NetIo& io) {
    std::promise<bool> done;
    asio::post(io.context(), [&] { done.set_value(io.onThisThread()); });
    return done.get_future().get();
}

TEST(NetIo, OnePerEngineMadeOnFirstUse) {
    engine::Engine a, b;
    EXPECT_EQ(a.service<net::NetIo>(), nullptr);
    std::shared_ptr<net::NetIo> first = net::NetIo::of(a);
    EXPECT_EQ(net::NetIo::of(a), first);
    EXPECT_EQ(a.service<net::NetIo>(), first.get());
    EXPECT_NE(net::NetIo::of(b), first);
    EXPECT_FALSE(first->onThisThread());
    EXPECT_TRUE(runsOnItsThread(*first));
}

TEST(NetIo, OutlivesItsEngineWhileShared) {
    std::shared_ptr<net::NetIo> held;
    {
        engine::Engine e;
        held = net::NetIo::of(e);
    }
    EXPECT_TRUE(runsOnItsThread(*held));
}

}  // namespace
