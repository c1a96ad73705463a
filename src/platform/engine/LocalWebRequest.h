// Blocking reads of packed content by URL: "file://" paths and "jar:file://" package entries.
#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Result of one request: the body on success, otherwise an error text for the caller's log.
struct WebResult {
    bool ok = false;
    std::string bytes;
    std::string error;
};

/// Serves the URL forms under which an installed application reaches its own packed files:
/// "file://<path>" and "jar:file://<package file>!/<entry>" (an entry inside a zip package).
/// Other schemes fail with an error; network requests go through the HTTP layer instead.
class LocalWebRequest {
public:
    static WebResult get(std::string_view url);
};

}  // namespace engine
