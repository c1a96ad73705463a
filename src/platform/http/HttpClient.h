// HTTP requests over libcurl: asynchronous ones completed from a once-per-frame poll, and a
// blocking form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace http {

struct Request {
    std::string method = "GET";
    std::string url;
    // Sent as an application/x-www-form-urlencoded body, each name and value percent-encoded.
    std::vector<std::pair<std::string, std::string>> formFields;
    // Whole seconds for the whole exchange; 0 or less waits without limit.
    int32_t timeoutSeconds = 0;
    bool keepAlive = true;
    // Asks every cache on the way to revalidate; the client itself keeps no responses.
    bool disableCache = true;
};

struct Response {
    // True when a response arrived, whatever its status.
    bool received = false;
    long status = 0;
    std::string body;
    // Why no response arrived (time-out, refused, TLS failure, ...).
    std::string error;
    bool timedOut = false;
    // The body grew past ClientOptions::maxBodyBytes; the transfer was stopped (no response).
    bool tooLarge = false;
};

struct ClientOptions {
    long maxConnectionsPerHost = 1024;
    // Direct connections only: proxy settings of the environment are ignored.
    bool noProxy = true;
    // The most body bytes a response may deliver, counted after decompression (a small gzip
    // body may inflate a thousandfold). A larger one stops the transfer and reads as no
    // response, with `tooLarge` set.
    std::size_t maxBodyBytes = std::size_t{256} << 20;
};

// Owns a curl multi handle. Not thread-safe: create, send and poll on one thread (the main
// thread); completions run inside poll(), never elsewhere.
class Client {
public:
    using Completion = std::function<void(Response&&)>;

    explicit Client(ClientOptions options = {});
    ~Client();  // abandons unfinished requests without calling them back
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Starts the request; `done` runs exactly once from a later poll(). Returns its id.
    uint64_t send(Request request, Completion done);
    // Drops a request without calling it back; false when it is not pending.
    bool cancel(uint64_t id);
    // Moves transfers on without blocking and calls back the finished ones.
    void poll();
    size_t pending() const;

    // Runs one request to the end on the calling thread.
    Response perform(const Request& request) const;

    const ClientOptions& options() const { return options_; }

private:
    struct Transfer;
    struct Impl;
    ClientOptions options_;
    std::unique_ptr<Impl> impl_;
};

// Percent-encodes a form name or value (letters, digits and -._~ stay as they are).
std::string formEncode(std::string_view text);

}  // namespace http
