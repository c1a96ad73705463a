// Loopback HTTP: the update-server directory (GET, with ranges) and the network script source.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace devserver {

struct UpdateServerOptions {
    std::filesystem::path updateDir;  ///< served for GET; empty = none
    std::filesystem::path scriptDir;  ///< loose scripts for POST <scriptBase><file>; empty = none
    std::string scriptBase = "/lua/";
    uint16_t port = 0;  ///< 0 picks a free port
};

class UpdateServer {
public:
    using LogFn = std::function<void(const std::string&)>;

    /// Binds at once; throws std::runtime_error when the port cannot be bound.
    UpdateServer(UpdateServerOptions options, LogFn log);
    ~UpdateServer();

    uint16_t port() const { return port_; }
    void start();
    void stop();

    uint64_t filesServed() const { return filesServed_; }
    uint64_t scriptsServed() const { return scriptsServed_; }

private:
    void routeFiles();
    void routeScripts();

    UpdateServerOptions options_;
    LogFn log_;
    std::unique_ptr<httplib::Server> server_;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<uint64_t> filesServed_{0};
    std::atomic<uint64_t> scriptsServed_{0};
};

}  // namespace devserver
