// libcurl, loaded at the first request rather than at start-up: it and the libraries it pulls
// in (TLS, compression, name resolution, directory and file-transfer protocols) are a good
// share of what the loader maps before the first frame, and many sessions never make a request.
#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>
#include <vector>

namespace http {

// The entry points the client calls, resolved from the shared library. Their types are taken
// from the library's own declarations, so a mismatch cannot compile.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_perform) easyPerform;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
    decltype(&curl_multi_init) multiInit;
    decltype(&curl_multi_cleanup) multiCleanup;
    decltype(&curl_multi_setopt) multiSetopt;
    decltype(&curl_multi_add_handle) multiAddHandle;
    decltype(&curl_multi_remove_handle) multiRemoveHandle;
    decltype(&curl_multi_perform) multiPerform;
    decltype(&curl_multi_info_read) multiInfoRead;
};

struct CurlLoad {
    std::optional<CurlLibrary> library;
    std::string error;  // why none of the names would do
};

// Opens the first of `names` that loads and has every entry point, and keeps it open for the
// life of the process (its entry points stay valid). Does not initialise it.
CurlLoad loadCurl(const std::vector<std::string>& names);

// The process's libcurl, loaded and initialised on first use (from any thread). Throws
// std::runtime_error saying why when it cannot be loaded; later calls throw the same.
const CurlLibrary& curl();

// Whether curl() has loaded the library in this process.
bool curlLoaded();

}  // namespace http
