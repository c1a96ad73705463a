// A line console on 127.0.0.1: each chunk typed runs on the main thread between frames and the
// console answers the lines it printed, its results or its error, then prompts again.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "platform/debug/LoopbackServer.h"
#include "platform/script/LuaApi.h"

namespace dbg {

// Session text: the server sends "> " (and ">> " while a chunk is incomplete). A line that is
// an expression is evaluated as one ("1+1" answers "= 2"); printed lines come first, verbatim;
// results follow on one "= " line, tab-separated; an error answers "error: <message>" and the
// console goes on.
class Console {
public:
    Console() = default;
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Listens on 127.0.0.1:port (0 picks one); throws std::runtime_error when it cannot.
    void start(int port);
    void stop();
    int port() const { return server_.port(); }

    // The state chunks run in; until one is set, chunks wait.
    void setState(lua_State* L) { L_ = L; }
    // Main thread, between frames: runs the chunks that arrived and answers them.
    void poll();

    // What one chunk answers (without the prompt); `incomplete` when more lines are needed.
    struct Answer {
        bool incomplete = false;
        std::string text;
    };
    static Answer run(lua_State* L, const std::string& chunk);

private:
    struct Request {
        std::string chunk;
        Connection* connection = nullptr;
        bool done = false;
        bool incomplete = false;
    };
    void session(Connection& connection);

    LoopbackServer server_;
    lua_State* L_ = nullptr;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<Request*> queue_;
    bool stopping_ = false;
};

}  // namespace dbg
