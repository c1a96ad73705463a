// One keep-alive client per user: each desktop native side has its own worker thread.
#include "platform/natives/VendorClient.h"

#include <httplib.h>

namespace natives {

namespace {
// Wraps one HTTP client bound to a single scheme, host and port. JSON requests all end in parse,
// which turns a missing or unusable answer into an error object, so callers always get a document
// to inspect. Byte downloads take a whole URL instead and report failure through nullopt and an
// error text.
std::string hostPart(const std::string& url) {
    const std::size_t scheme = url.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t slash = url.find('/', start);
    return url.substr(0, slash == std::string::npos ? url.size() : slash);
}

VendorJson failure(const std::string& msg) {
    return {{"code", "-1"}, {"msg", msg}};
}
}  // namespace

// client_ is built from base_, so base_ must stay declared before it.
VendorClient::VendorClient(const std::string& baseUrl)
    : base_(hostPart(baseUrl)), client_(std::make_unique<httplib::Client>(base_)) {
    client_->set_connection_timeout(5);
    client_->set_read_timeout(20);
    client_->set_keep_alive(true);
}

VendorClient::~VendorClient() = default;

VendorJson VendorClient::parse(const char* what, int status, const std::string& body, bool ok) {
    if (!ok) return failure(std::string("the vendor service did not answer ") + what);
    // With exceptions turned off, malformed text comes back as a discarded value. The status is
    // not judged, so an error answer with a JSON body passes through unchanged.
    VendorJson doc = VendorJson::parse(body, nullptr, false);
    if (doc.is_discarded() || !(doc.is_object() || doc.is_array()))
        return failure(std::string("the vendor service answered ") + what + " with status " +
                       std::to_string(status) + " and no JSON");
    return doc;
}

VendorJson VendorClient::postJson(const std::string& path, const VendorJson& body) {
    auto res = client_->Post(path, body.dump(), "application/json");
    return parse(path.c_str(), res ? res->status : 0, res ? res->body : std::string(), bool(res));
}

VendorJson VendorClient::getJson(const std::string& path) {
    auto res = client_->Get(path);
    return parse(path.c_str(), res ? res->status : 0, res ? res->body : std::string(), bool(res));
}

VendorJson VendorClient::postBytes(const std::string& path, const std::string& bytes,
                                   const std::string& contentType) {
    auto res = client_->Post(path, bytes, contentType);
    return parse(path.c_str(), res ? res->status : 0, res ? res->body : std::string(), bool(res));
}

std::optional<std::string> VendorClient::getBytes(const std::string& url, std::string& error) {
    // The length test refuses a bare host, which would leave an empty path; otherwise the rest
    // begins with a slash.
    if (hostPart(url) != base_ || url.size() <= base_.size()) {
        error = "not a URL of the voice service: " + url;
        return std::nullopt;
    }
    auto res = client_->Get(url.substr(base_.size()));
    if (!res) {
        error = "the voice service did not answer " + url;
        return std::nullopt;
    }
    if (res->status != 200) {
        error = "the voice service answered " + url + " with status " + std::to_string(res->status);
        return std::nullopt;
    }
    return res->body;
}

}  // namespace natives
