// The network thread.
#include "net/NetIo.h"

#include "platform/engine/Engine.h"

namespace net {

NetIo::NetIo() : work_(asio::make_work_guard(io_)), thread_([this] { io_.run(); }) {}

NetIo::~NetIo() {
    work_.reset();
    io_.stop();
    // Only sockets (main thread) and the engine's services own this; completions never do, so
    // the destructor never runs on the thread it joins.
    thread_.join();
}

std::shared_ptr<NetIo> NetIo::of(engine::Engine& engine) {
    engine::ServiceSlots& services = engine.services();
    if (std::shared_ptr<NetIo> io = services.shared<NetIo>()) return io;
    services.emplace<NetIo>();
    return services.shared<NetIo>();
}

}  // namespace net
