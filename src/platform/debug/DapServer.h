// The debug-adapter-protocol server: a client on 127.0.0.1 attaches to the running game and
// debugs its scripts. Messages are read on the server's thread and handled on the main thread,
// between frames or, while the VM is stopped, inside the stopped hook.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/debug/DebugSession.h"
#include "platform/debug/LoopbackServer.h"

namespace dbg {

class DapServer : public DebugSession::FrontEnd {
public:
    DapServer() = default;
    ~DapServer() override;
    DapServer(const DapServer&) = delete;
    DapServer& operator=(const DapServer&) = delete;

    // Listens on 127.0.0.1:port (0 picks one); throws std::runtime_error when it cannot.
    void start(int port);
    void stop();
    int port() const { return server_.port(); }

    // The VM to debug; requests wait until it is set.
    void setState(lua_State* L) { L_ = L; }
    // Main thread, between frames: handles the requests that arrived.
    void poll();

private:
    void session(Connection& connection);
    // Handles one message; true when it resumed a stopped VM.
    bool handle(const nlohmann::json& message);
    nlohmann::json answer(const std::string& command, const nlohmann::json& args, bool& resumed);
    void send(nlohmann::json message);
    void respond(const nlohmann::json& request, bool success, nlohmann::json body,
                 const std::string& error = {});
    void event(const std::string& name, nlohmann::json body = nlohmann::json::object());
    bool next(nlohmann::json& message, bool wait);

    void stopped(const std::string& reason, const std::string& text) override;
    void output(const std::string& text) override;
    void serveWhileStopped() override;

    LoopbackServer server_;
    lua_State* L_ = nullptr;
    std::unique_ptr<DebugSession> debug_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<nlohmann::json> queue_;
    Connection* connection_ = nullptr;  // guarded by mutex_
    std::atomic<long> seq_{1};
    bool stopping_ = false;
    bool dropSession_ = false;  // a disconnect came while stopped: end the session after
};

}  // namespace dbg
