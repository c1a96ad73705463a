// A loopback TCP game server speaking 4-byte little-endian length frames.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>

namespace devserver {

class GameSession;

/// Accepts connections on 127.0.0.1 and answers the demo protocol (GameProtocol.h). A frame
/// that breaks the rules closes its own connection only.
class GameServer {
public:
    using LogFn = std::function<void(const std::string&)>;

    /// Binds at once (port 0 picks a free port); `maxFrame` bounds a frame's payload.
    GameServer(uint16_t port, uint32_t maxFrame, LogFn log);
    ~GameServer();

    uint16_t port() const { return port_; }
    void start();  ///< Serves on a thread of its own until stop().
    void stop();

    /// Counters for the account printed at the end of a run.
    uint64_t connectionsAccepted() const { return accepted_; }
    uint64_t framesHandled() const { return frames_; }

private:
    friend class GameSession;
    void accept();
    void broadcast(const std::string& payload);

    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    uint16_t port_ = 0;
    uint32_t maxFrame_;
    LogFn log_;
    std::thread thread_;
    std::vector<std::weak_ptr<GameSession>> sessions_;  // touched on the io thread only
    uint64_t nextId_ = 1;
    std::atomic<uint64_t> accepted_{0};
    std::atomic<uint64_t> frames_{0};
};

}  // namespace devserver
