// The network thread.
#include "net/NetIo.h"

#include <mutex>

namespace net {

NetIo::NetIo() : work_(asio::make_work_guard(io_)), thread_([this] { io_.run(); }) {}

NetIo::~NetIo() {
    work_.reset();
    io_.stop();
    // Only sockets (main thread) and the shared instance own this; completions never do, so
    // the destructor never runs on the thread it joins.
    thread_.join();
}

std::shared_ptr<NetIo> NetIo::shared() {
    static std::mutex mutex;
    static std::shared_ptr<NetIo> instance;
    std::lock_guard lock(mutex);
    if (!instance) instance = std::make_shared<NetIo>();
    return instance;
}

}  // namespace net
