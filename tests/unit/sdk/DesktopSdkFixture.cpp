// The fixture's HTTP requests, compiled once for the desktop SDK tests.
#include "DesktopSdkFixture.h"

#include <httplib.h>

namespace sdk::test {

// Sends blocking requests to the vendor server on the port it reports, so SetUp must have started
// it. Each call uses a new client; a request without an answer gives a Reply of status 0, while
// HTTP errors keep their status.
DesktopSdkTest::Reply DesktopSdkTest::post(const std::string& path, const std::string& body,
                                           const std::string& type) {
    httplib::Client c("127.0.0.1", vendor->port());
    auto r = c.Post(path, body, type);
    return r ? Reply{r->status, r->body} : Reply{};
}

DesktopSdkTest::Reply DesktopSdkTest::get(const std::string& path, const std::string& range) {
    httplib::Client c("127.0.0.1", vendor->port());
    httplib::Headers headers;
    // An empty range sends no Range header, so the full body is requested.
    if (!range.empty()) headers.emplace("Range", range);
    auto r = c.Get(path, headers);
    return r ? Reply{r->status, r->body} : Reply{};
}

}  // namespace sdk::test
