// Requests are handled in arrival order on the main thread; a closed connection counts as a
// disconnect, so a client that goes away never leaves the game stopped.
#include "platform/debug/DapServer.h"

#include <stdexcept>

namespace dbg {

using nlohmann::json;

namespace {
// Carries debugger messages between a socket and the DebugSession. session, on the server's
// thread, cuts the stream into JSON messages and queues them; the main thread takes them with
// next, from poll between frames or from serveWhileStopped during a stop, and handle passes them
// to answer and sends the response. The queue, connection_ and stopping_ are shared under mutex_.
// arrived_ signals both ways: that a message came, and that the main thread has dealt with a
// disconnect, for which session waits.
constexpr const char* kHeader = "Content-Length: ";
}

DapServer::~DapServer() {
    stop();
}

void DapServer::start(int port) {
    server_.start(port, [this](Connection& c) { session(c); });
}

void DapServer::stop() {
    {
        std::lock_guard lock(mutex_);
        // Raised before server_.stop(), so that a session waiting for its disconnect to be
        // handled, or a main thread waiting in next, wakes up.
        stopping_ = true;
    }
    arrived_.notify_all();
    server_.stop();
    // The session's destructor puts Lua functions back, so stop has to run while the lua_State is
    // still open.
    debug_.reset();
}

void DapServer::session(Connection& connection) {
    {
        std::lock_guard lock(mutex_);
        connection_ = &connection;
    }
    std::string line, body;
    std::size_t length = 0;
    while (connection.readLine(line)) {
        if (line.rfind(kHeader, 0) == 0) {
            length = std::stoul(line.substr(std::string(kHeader).size()));
        } else if (line.empty() && length > 0) {
            // The blank line after the header fields starts the body, which is exactly length
            // bytes long. Resetting length makes further blank lines count as nothing.
            if (!connection.readBytes(length, body)) break;
            length = 0;
            json message = json::parse(body, nullptr, false);
            // Text that is not valid JSON is dropped without a response, as it has no seq to
            // answer to.
            if (message.is_discarded()) continue;
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(message));
            arrived_.notify_all();
        }
    }
    std::unique_lock lock(mutex_);
    // The closed mark sets this message apart from a client's own disconnect: handle sends no
    // response to it and clears connection_, which releases the wait below.
    queue_.push_back(
        {{"type", "request"}, {"command", "disconnect"}, {"seq", 0}, {"closed", true}});
    arrived_.notify_all();
    // The connection object dies with this call: wait until the main thread saw the disconnect.
    arrived_.wait(lock, [&] { return connection_ == nullptr || stopping_; });
    connection_ = nullptr;
}

bool DapServer::next(json& message, bool wait) {
    std::unique_lock lock(mutex_);
    // With wait set, false means that the server is stopping and nothing is left to handle;
    // messages already queued are still given out first.
    if (wait) arrived_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    if (queue_.empty()) return false;
    message = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void DapServer::poll() {
    if (!L_) return;
    // A disconnect during a stop leaves debug_ alive, because DebugSession::stop is still on the
    // call stack then. By this poll it has returned and the object can go.
    if (dropSession_ && debug_ && !debug_->isStopped()) debug_.reset();
    dropSession_ = false;
    json message;
    while (next(message, false)) handle(message);
}

void DapServer::serveWhileStopped() {
    // No frame runs meanwhile: network threads keep queueing into their queues, which the
    // frame loop drains once the VM goes on.
    json message;
    // Blocks the main thread inside the hook. Returning lets the VM go on, either after a message
    // that resumed it or because the server is stopping.
    while (next(message, true))
        if (handle(message)) return;
}

void DapServer::send(json message) {
    message["seq"] = seq_++;
    // Script strings may hold bytes that are not UTF-8. dump would throw on them by default; with
    // replace they become replacement characters. The length is taken after the dump, since it
    // counts the bytes sent.
    std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
    std::string frame = kHeader + std::to_string(body.size()) + "\r\n\r\n" + body;
    std::lock_guard lock(mutex_);
    // Without a client the message is dropped, though its seq number is used up.
    if (connection_) connection_->write(frame);
}

void DapServer::respond(const json& request, bool success, json body, const std::string& error) {
    json r = {{"type", "response"},
              {"request_seq", request.value("seq", 0)},
              {"command", request.value("command", "")},
              {"success", success}};
    if (!body.is_null()) r["body"] = std::move(body);
    if (!success) r["message"] = error;
    send(std::move(r));
}

void DapServer::event(const std::string& name, json body) {
    send({{"type", "event"}, {"event", name}, {"body", std::move(body)}});
}

void DapServer::stopped(const std::string& reason, const std::string& text) {
    json body = {{"reason", reason}, {"threadId", 1}, {"allThreadsStopped", true}};
    if (!text.empty()) body["text"] = body["description"] = text;
    event("stopped", std::move(body));
}

void DapServer::output(const std::string& text) {
    event("output", {{"category", "console"}, {"output", text}});
}

bool DapServer::handle(const json& message) {
    if (message.value("type", "") != "request") return false;
    const std::string command = message.value("command", "");
    bool resumed = false;
    try {
        // Whatever answer refuses it throws, and the catch turns the text into a failed response,
        // so a bad request does not reach the frame loop as an exception.
        json body = answer(command, message.value("arguments", json::object()), resumed);
        if (!message.contains("closed")) respond(message, true, std::move(body));
    } catch (const std::exception& e) {
        respond(message, false, nullptr, e.what());
    }
    // Sent after the response to initialize: this event tells the client that it may now send its
    // breakpoints.
    if (command == "initialize") event("initialized");
    if (command == "disconnect") {
        std::lock_guard lock(mutex_);
        if (message.contains("closed")) connection_ = nullptr;
        arrived_.notify_all();
    }
    return resumed;
}

json DapServer::answer(const std::string& command, const json& args, bool& resumed) {
    if (command == "initialize") {
        return {
            {"supportsConfigurationDoneRequest", true},
            {"supportsConditionalBreakpoints", true},
            {"supportsHitConditionalBreakpoints", true},
            {"supportsLogPoints", true},
            {"supportsEvaluateForHovers", true},
            {"supportsTerminateRequest", false},
            {"exceptionBreakpointFilters",
             json::array({{{"filter", "error"}, {"label", "Script errors"}, {"default", false}}})}};
    }
    // The session starts with the first request that needs one, so connecting and initialize alone
    // leave the scripts unhooked.
    if (!debug_ && command != "disconnect") debug_ = std::make_unique<DebugSession>(L_, *this);
    if (command == "attach" || command == "launch" || command == "configurationDone")
        return nullptr;
    if (command == "disconnect") {
        // Read before detach and passed back as resumed, so that serveWhileStopped returns and a
        // departing client lets the game run on.
        resumed = debug_ && debug_->isStopped();
        if (debug_) debug_->detach();
        // The session ends; the hooks and coroutine functions go back as they were, once
        // the stopped hook (if any) has returned.
        if (!resumed) debug_.reset();
        dropSession_ = resumed;
        return nullptr;
    }
    if (command == "setBreakpoints") {
        // args.at throws when source is missing, which becomes a failed response. A source without
        // a path is matched by its name.
        std::string path = args.at("source").value("path", args.at("source").value("name", ""));
        std::vector<Breakpoint> list;
        for (const json& b : args.value("breakpoints", json::array())) {
            Breakpoint bp;
            bp.line = b.value("line", 0);
            bp.condition = b.value("condition", "");
            bp.hitCondition = b.value("hitCondition", "");
            bp.logMessage = b.value("logMessage", "");
            list.push_back(bp);
        }
        // The list replaces all earlier breakpoints of this path; an empty one removes them.
        debug_->setBreakpoints(path, list);
        json out = json::array();
        for (const Breakpoint& bp : list) out.push_back({{"verified", true}, {"line", bp.line}});
        return {{"breakpoints", out}};
    }
    if (command == "setExceptionBreakpoints") {
        bool on = false;
        for (const json& f : args.value("filters", json::array())) on |= f == "error";
        debug_->setStopOnError(on);
        return nullptr;
    }
    // One thread stands for the whole VM, with the id that stopped reports. Coroutines show up as
    // frames of its stack.
    if (command == "threads") return {{"threads", json::array({{{"id", 1}, {"name", "main"}}})}};
    if (command == "pause") {
        debug_->pause();
        return nullptr;
    }
    // Placed before the check for a stop, because evaluating also works while the game runs,
    // against the globals.
    if (command == "evaluate")
        return debug_->evaluate(args.value("expression", ""), args.value("frameId", 0));
    if (!debug_->isStopped())
        throw std::runtime_error("the game is running; '" + command + "' needs it stopped");
    if (command == "stackTrace") return debug_->stackTrace();
    if (command == "scopes") return debug_->scopes(args.value("frameId", 0));
    if (command == "variables") return debug_->variables(args.value("variablesReference", 0));
    using R = DebugSession::Resume;
    const R how = command == "continue" ? R::Continue
                  : command == "next"   ? R::StepOver
                  : command == "stepIn" ? R::StepIn
                  : command == "stepOut"
                      ? R::StepOut
                      : throw std::runtime_error("unsupported request '" + command + "'");
    // Just notes how to go on. The VM moves when resumed has travelled back through handle and
    // serveWhileStopped returns.
    debug_->resume(how);
    resumed = true;
    if (how == R::Continue) return {{"allThreadsContinued", true}};
    return nullptr;
}

}  // namespace dbg
