// A TCP listener on 127.0.0.1 that serves one connection at a time on its own thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace dbg {

// One accepted connection: blocking reads of lines or byte counts, writes from any thread.
class Connection {
public:
    explicit Connection(int fd) : fd_(fd) {}
    // Reads up to and without the next "\n" (a trailing "\r" dropped); false at end of stream.
    bool readLine(std::string& line);
    // Reads exactly n bytes; false at end of stream.
    bool readBytes(std::size_t n, std::string& out);
    // Writes all of `data`; false once the peer is gone. Serialised between threads.
    bool write(const std::string& data);
    // Ends the connection; a blocked read returns false.
    void shutdown();

private:
    bool fill();
    int fd_;
    std::string buffer_;
    std::mutex writeMutex_;
};

// Listens on 127.0.0.1 only: the debugger and the console run code in the game, so they are
// never reachable from another machine.
class LoopbackServer {
public:
    using Session = std::function<void(Connection&)>;
    LoopbackServer() = default;
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Binds the port (0: any free one) and starts the accepting thread, which runs `session`
    // for each connection in turn. Throws std::runtime_error when the port cannot be bound.
    void start(int port, Session session);
    // Closes the listener and the current connection and joins the thread.
    void stop();
    int port() const { return port_; }

private:
    void acceptLoop();

    int listenFd_ = -1;
    int port_ = 0;
    Session session_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex currentMutex_;
    Connection* current_ = nullptr;
};

}  // namespace dbg
