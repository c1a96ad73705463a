// The network thread: one asio context that completes every socket operation of the process.
#pragma once

#include <memory>
#include <thread>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

namespace engine {
class Engine;
}

namespace net {

// Runs an io context on a thread of its own until destroyed. Socket completions (connect
// time-outs, reads with frame cutting, writes) all run here, one at a time.
class NetIo {
public:
    NetIo();
    ~NetIo();
    NetIo(const NetIo&) = delete;
    NetIo& operator=(const NetIo&) = delete;

    asio::io_context& context() { return io_; }
    bool onThisThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    // The engine's network thread, made on first use; it ends once the engine and every
    // socket that shares it are gone.
    static std::shared_ptr<NetIo> of(engine::Engine& engine);

private:
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::thread thread_;
};

}  // namespace net
