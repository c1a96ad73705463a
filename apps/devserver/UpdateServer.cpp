// Files are read per request, so a re-pack shows up without restarting the server.
#include "UpdateServer.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>
#include <httplib.h>

#include "SafePath.h"

namespace devserver {

namespace {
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
bool readRequested(const char* route, const std::filesystem::path& dir, const httplib::Request& req,
                   httplib::Response& res, const UpdateServer::LogFn& log, std::string& body,
                   std::string_view extension = {}) {
    const std::string name = req.matches[1].str();
    auto path = resolveBelow(dir, name);
    if (!path && !extension.empty() && !name.ends_with(extension))
        path = resolveBelow(dir, name + std::string(extension));
    if (path && readWhole(*path, body)) return true;
    res.status = 404;
    log(fmt::format("[http] {} {} 404", route, req.path));
    return false;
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
}  // namespace

UpdateServer::UpdateServer(UpdateServerOptions options, LogFn log)
    : options_(std::move(options)),
      log_(std::move(log)),
      server_(std::make_unique<httplib::Server>()) {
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
        std::string body;
        if (!readRequested("GET", options_.updateDir, req, res, log_, body)) return;
        ++filesServed_;
        log_(fmt::format("[http] GET {} 200 ({} bytes{})", req.path, body.size(),
                         req.ranges.empty() ? "" : ", range"));
        res.set_header("Cache-Control", "no-cache");
        res.set_content(std::move(body), "application/octet-stream");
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
