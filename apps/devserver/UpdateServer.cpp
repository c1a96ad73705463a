// Files are read per request, so a re-pack shows up without restarting the server.
#include "UpdateServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>
#include <httplib.h>

#include "SafePath.h"
#include "WorkerPool.h"

namespace devserver {

namespace {

constexpr std::size_t kMaxWorkers = 4096;
// Waiting for a kept-alive connection's next request polls (every 10 ms), so thousands of them
// would load the machine: a connection idle after its response is let go after that one poll.
constexpr time_t kKeepAliveSeconds = 1;
constexpr std::size_t kRequestsPerConnection = 1;
constexpr time_t kReadTimeoutSeconds = 2;
constexpr time_t kWriteTimeoutSeconds = 5;
constexpr std::size_t kMaxRequestBody = std::size_t{16} << 20;
constexpr std::size_t kFileChunk = std::size_t{64} << 10;

bool readWhole(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = std::move(buffer).str();
    return true;
}

// Reads the file the request's first match names below `dir`; otherwise answers 404 and logs
// it under `route` (the route's own method: HEAD requests reach the GET route).
// `extension` is tried as a suffix when the name alone names no file.
std::optional<std::filesystem::path> findRequested(const std::filesystem::path& dir,
                                                   const httplib::Request& req,
                                                   std::string_view extension) {
    const std::string name = req.matches[1].str();
    auto path = resolveBelow(dir, name);
    if (!path && !extension.empty() && !name.ends_with(extension))
        path = resolveBelow(dir, name + std::string(extension));
    return path;
}

// The 404 itself is logged by the server's error handler, with requests no route took.
void notFound(const char*, const httplib::Request&, httplib::Response& res,
              const UpdateServer::LogFn&) {
    res.status = 404;
}

bool readRequested(const char* route, const std::filesystem::path& dir, const httplib::Request& req,
                   httplib::Response& res, const UpdateServer::LogFn& log, std::string& body,
                   std::string_view extension = {}) {
    auto path = findRequested(dir, req, extension);
    if (path && readWhole(*path, body)) return true;
    notFound(route, req, res, log);
    return false;
}

// The file's bytes as the client reads them, one chunk at a time: an update file is never held
// whole in memory, however slowly (or not at all) the client reads.
bool streamRequested(const std::filesystem::path& dir, const httplib::Request& req,
                     httplib::Response& res, const UpdateServer::LogFn& log, std::size_t& size) {
    auto path = findRequested(dir, req, {});
    auto file = path ? std::make_shared<std::ifstream>(*path, std::ios::binary) : nullptr;
    std::error_code ec;
    if (!file || !*file || (size = std::filesystem::file_size(*path, ec), ec)) {
        notFound("GET", req, res, log);
        return false;
    }
    res.set_content_provider(
        size, "application/octet-stream",
        [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            std::string chunk(std::min(length, kFileChunk), '\0');
            file->clear();
            file->seekg(static_cast<std::streamoff>(offset));
            file->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            const auto got = static_cast<std::size_t>(file->gcount());
            return got > 0 && sink.write(chunk.data(), got);
        });
    return true;
}

std::string regexEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (std::string_view(R"(\^$.|?*+()[]{})").find(c) != std::string_view::npos)
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}
// Idle connections are dropped soon and each connection being served has a worker of its
// own, so idle clients cannot keep others waiting; request bodies are bounded, and a response
// the client does not read holds its worker (and one chunk of its file) only until the write
// times out.
void configureLimits(httplib::Server& server) {
    server.new_task_queue = [] { return new WorkerPool(kMaxWorkers); };
    server.set_keep_alive_timeout(kKeepAliveSeconds);
    server.set_keep_alive_max_count(kRequestsPerConnection);
    server.set_read_timeout(kReadTimeoutSeconds, 0);
    server.set_write_timeout(kWriteTimeoutSeconds, 0);
    server.set_payload_max_length(kMaxRequestBody);
}

// The HTTP layer listens with an accept queue of 5: a burst of connections then has its SYNs
// dropped and waits out TCP's one-second retry. Listening again on the bound socket (found by
// its port) only lengthens the queue.
void lengthenAcceptQueue(uint16_t port) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        int listening = 0;
        socklen_t len = sizeof listening;
        sockaddr_storage addr{};
        socklen_t alen = sizeof addr;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &alen) != 0 ||
            addr.ss_family != AF_INET ||
            ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port) != port)
            continue;
        ::listen(fd, SOMAXCONN);
        return;
    }
}

}  // namespace

UpdateServer::UpdateServer(UpdateServerOptions options, LogFn log)
    : options_(std::move(options)),
      log_(std::move(log)),
      server_(std::make_unique<httplib::Server>()) {
    configureLimits(*server_);
    // Every 404 with its path, routed or not: a client asking for a wrong name says so here.
    server_->set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (res.status == 404) log_(fmt::format("[http] {} {} 404", req.method, req.path));
    });
    if (options_.scriptBase.empty() || options_.scriptBase.front() != '/')
        options_.scriptBase.insert(options_.scriptBase.begin(), '/');
    if (options_.scriptBase.back() != '/') options_.scriptBase.push_back('/');
    routeScripts();
    routeFiles();
    if (options_.port == 0) {
        int bound = server_->bind_to_any_port("127.0.0.1");
        if (bound <= 0) throw std::runtime_error("cannot bind an HTTP port on 127.0.0.1");
        port_ = static_cast<uint16_t>(bound);
    } else {
        if (!server_->bind_to_port("127.0.0.1", options_.port))
            throw std::runtime_error(fmt::format("cannot bind HTTP port {}", options_.port));
        port_ = options_.port;
    }
    lengthenAcceptQueue(port_);
}

UpdateServer::~UpdateServer() {
    stop();
}

void UpdateServer::start() {
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

void UpdateServer::stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

void UpdateServer::routeFiles() {
    if (options_.updateDir.empty()) return;
    // Ranges are applied by the HTTP layer to whatever body the handler sets.
    server_->Get(R"(/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::size_t size = 0;
        if (!streamRequested(options_.updateDir, req, res, log_, size)) return;
        ++filesServed_;
        log_(fmt::format("[http] GET {} 200 ({} bytes{})", req.path, size,
                         req.ranges.empty() ? "" : ", range"));
        res.set_header("Cache-Control", "no-cache");
    });
}

void UpdateServer::routeScripts() {
    if (options_.scriptDir.empty()) return;
    std::string pattern = regexEscape(options_.scriptBase) + "(.+)";
    server_->Post(pattern, [this](const httplib::Request& req, httplib::Response& res) {
        std::string body;
        // Clients ask for some scripts without their extension ("GameVersion").
        if (!readRequested("POST", options_.scriptDir, req, res, log_, body, ".lua")) return;
        ++scriptsServed_;
        log_(fmt::format("[http] POST {} 200 (script, {} bytes)", req.path, body.size()));
        res.set_header("Cache-Control", "no-cache");
        res.set_content(std::move(body), "text/plain; charset=utf-8");
    });
}

}  // namespace devserver
