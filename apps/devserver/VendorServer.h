// The simulated vendor services on loopback HTTP: accounts, payment orders, push aliases, a
// share log and a voice-message store, for playing the SDK flows on a PC.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace devserver {

struct VendorServerOptions {
    uint16_t port = 0;               ///< 0 picks a free port
    std::filesystem::path voiceDir;  ///< where voice uploads are kept; empty: a temporary one
    std::size_t maxUpload = 8u << 20;
};

// Outcomes the next requests get, switched by POST /vendor/control (see the protocol doc).
struct VendorControl {
    std::string login = "accept";       ///< accept | refuse
    std::string pay = "success";        ///< success | cancel | deny
    std::string share = "success";      ///< success | fail | cancel
    std::string voiceLogin = "accept";  ///< accept | refuse
};

class VendorServer {
public:
    using LogFn = std::function<void(const std::string&)>;

    /// Binds at once; throws std::runtime_error when the port cannot be bound.
    VendorServer(VendorServerOptions options, LogFn log);
    ~VendorServer();

    uint16_t port() const { return port_; }
    void start();
    void stop();

    uint64_t requestsHandled() const { return requests_; }

private:
    void routeAccounts();
    void routeOrders();
    void routePush();
    void routeShare();
    void routeVoice();
    void routeControl();
    std::string voiceUrl(uint64_t id) const;

    VendorServerOptions options_;
    LogFn log_;
    std::unique_ptr<httplib::Server> server_;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<uint64_t> requests_{0};
    bool ownVoiceDir_ = false;

    std::mutex mutex_;  // guards everything below
    VendorControl control_;
    std::map<std::string, std::string> tokens_;   // token -> account
    std::vector<std::string> orders_;             // JSON texts, in order
    std::map<std::string, std::string> aliases_;  // device -> alias
    std::vector<std::string> shares_;             // JSON texts, in order
    uint64_t nextVoiceId_ = 1;
};

}  // namespace devserver
