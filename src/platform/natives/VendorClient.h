// Blocking HTTP to the development server's simulated vendor services, for the desktop
// native sides. Used from their worker threads only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace httplib {
class Client;
}

namespace natives {

// Answers keep the services' key order: their texts reach scripts as they are.
using VendorJson = nlohmann::ordered_json;

class VendorClient {
public:
    // `baseUrl` is "http://127.0.0.1:PORT" (a trailing slash or path is ignored).
    explicit VendorClient(const std::string& baseUrl);
    ~VendorClient();

    const std::string& baseUrl() const { return base_; }
    // POST of a JSON object; the answer's JSON object, or an object with "code" "-1" and
    // "msg" telling what went wrong when the service did not answer with one.
    VendorJson postJson(const std::string& path, const VendorJson& body);
    VendorJson getJson(const std::string& path);
    // POST of raw bytes.
    VendorJson postBytes(const std::string& path, const std::string& bytes,
                         const std::string& contentType);
    // GET of a whole URL on this server; none when it is not one of its URLs or fails.
    std::optional<std::string> getBytes(const std::string& url, std::string& error);

private:
    VendorJson parse(const char* what, int status, const std::string& body, bool ok);

    std::string base_;
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace natives
