// The console's session thread only reads lines; chunks run and are answered on the main thread.
#include "platform/debug/Console.h"

#include <cstring>
#include <string_view>

namespace dbg {

namespace {

// Lets a connected client type Lua and read back what it prints and returns. session() gathers
// lines into a chunk, queues a request and blocks until poll() has passed it to run() and sent the
// answer with the next prompt. mutex_ guards the queue, the requests' results and stopping_.
constexpr const char* kPrompt = "> ";
constexpr const char* kMorePrompt = ">> ";

// print() while a console chunk runs: the line goes to the console's answer (upvalue 1).
int capturePrint(lua_State* L) {
    auto* out = static_cast<std::string*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        if (!s) return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1) out->push_back('\t');
        out->append(s, len);
        lua_pop(L, 1);
    }
    out->push_back('\n');
    return 0;
}

// A syntax error at the end of the text means the chunk goes on in the next line.
bool incompleteChunk(std::string_view message) {
    return message.ends_with("'<eof>'") || message.ends_with("<eof>");
}

// The index must be absolute, because tostring is pushed before the value is read. This runs
// outside run()'s protected call, so a failing __tostring is caught here and shown as "?".
std::string toText(lua_State* L, int index) {
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, index);
    if (lua_pcall(L, 1, 1, 0) != 0 || !lua_isstring(L, -1)) {
        lua_pop(L, 1);
        return "?";
    }
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

}  // namespace

Console::~Console() {
    stop();
}

void Console::start(int port) {
    server_.start(port, [this](Connection& c) { session(c); });
}

void Console::stop() {
    {
        // Setting the flag under the lock keeps a session from missing it between testing its
        // condition and going to sleep. Waiting sessions must be woken before the server is
        // stopped.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    answered_.notify_all();
    server_.stop();
}

void Console::session(Connection& connection) {
    if (!connection.write(kPrompt)) return;
    std::string chunk, line;
    while (connection.readLine(line)) {
        chunk += chunk.empty() ? line : "\n" + line;
        // The request lives on this thread's stack and queue_ holds only its address, so it must
        // not stay queued once this function returns.
        Request request{chunk, &connection};
        std::unique_lock lock(mutex_);
        if (stopping_) return;
        queue_.push_back(&request);
        answered_.wait(lock, [&] { return request.done || stopping_; });
        if (!request.done) {
            std::erase(queue_, &request);
            return;
        }
        if (!request.incomplete) chunk.clear();
    }
}

void Console::poll() {
    if (!L_) return;
    std::unique_lock lock(mutex_);
    while (!queue_.empty()) {
        Request* request = queue_.front();
        queue_.pop_front();
        lock.unlock();
        Answer answer = run(L_, request->chunk);
        std::string text = answer.text + (answer.incomplete ? kMorePrompt : kPrompt);
        request->connection->write(text);
        lock.lock();
        // Set after the answer is written, because done lets session() read on and drop the
        // request once the lock is free.
        request->incomplete = answer.incomplete;
        request->done = true;
        answered_.notify_all();
    }
}

Console::Answer Console::run(lua_State* L, const std::string& chunk) {
    const int base = lua_gettop(L);
    Answer answer;
    // Tried as an expression first: 1, 2 becomes return 1, 2 and is answered with "= 1", a tab and
    // 2. Statements fail here and are compiled again as typed, so reported errors refer to the
    // user's own text.
    std::string expression = "return " + chunk;
    if (luaL_loadbuffer(L, expression.data(), expression.size(), "=console") != 0) {
        lua_pop(L, 1);
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=console") != 0) {
            const char* message = lua_tostring(L, -1);
            answer.incomplete = message && incompleteChunk(message);
            if (!answer.incomplete) answer.text = std::string("error: ") + message + "\n";
            lua_settop(L, base);
            return answer;
        }
    }
    // print() answers into the console while the chunk runs.
    lua_getglobal(L, "print");
    // With base 0 the chunk is at 1 and the old print at 2, so the chunk is copied from savedPrint
    // - 1 and its results start at 3.
    const int savedPrint = lua_gettop(L);
    lua_pushlightuserdata(L, &answer.text);
    lua_pushcclosure(L, &capturePrint, 1);
    lua_setglobal(L, "print");
    lua_pushvalue(L, savedPrint - 1);
    const int status = lua_pcall(L, 0, LUA_MULTRET, 0);
    const int first = savedPrint + 1;
    if (status != 0) {
        const char* message = lua_tostring(L, -1);
        answer.text +=
            std::string("error: ") + (message ? message : "(error object is not a string)") + "\n";
    } else if (lua_gettop(L) >= first) {
        std::string results = "=";
        for (int i = first; i <= lua_gettop(L); ++i)
            results += (i == first ? " " : "\t") + toText(L, i);
        answer.text += results + "\n";
    }
    // Also reached after a failed chunk, since lua_pcall returns errors as a status. Left in
    // place, the replacement print would point at a local that is gone.
    lua_pushvalue(L, savedPrint);
    lua_setglobal(L, "print");
    lua_settop(L, base);
    return answer;
}

}  // namespace dbg
