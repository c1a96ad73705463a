// Finding libcurl at run time and resolving its entry points.
#include "platform/http/CurlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <stdexcept>

namespace http {

namespace {

// Kept apart from the static in curl(), so that curlLoaded() can ask without causing the load.
std::atomic<bool> gLoaded{false};

// Sonames of the library's builds, in order of preference (the one the build links against
// first).
const std::vector<std::string> kNames = {"libcurl.so.4", "libcurl-gnutls.so.4"};

// F is deduced from the field being filled, which gives the untyped address its signature. On
// failure the field is left alone and error names the symbol.
template <class F>
bool resolve(void* handle, const char* symbol, F& out, std::string& error) {
    void* p = dlsym(handle, symbol);
    if (!p) {
        error = std::string("no ") + symbol;
        return false;
    }
    out = reinterpret_cast<F>(p);
    return true;
}

// Stops at the first missing symbol, so e names just that one and c may be partly filled; the
// caller then drops c.
bool resolveAll(void* h, CurlLibrary& c, std::string& e) {
    return resolve(h, "curl_global_init", c.globalInit, e) &&
           resolve(h, "curl_easy_init", c.easyInit, e) &&
           resolve(h, "curl_easy_cleanup", c.easyCleanup, e) &&
           resolve(h, "curl_easy_setopt", c.easySetopt, e) &&
           resolve(h, "curl_easy_getinfo", c.easyGetinfo, e) &&
           resolve(h, "curl_easy_perform", c.easyPerform, e) &&
           resolve(h, "curl_easy_strerror", c.easyStrerror, e) &&
           resolve(h, "curl_slist_append", c.slistAppend, e) &&
           resolve(h, "curl_slist_free_all", c.slistFreeAll, e) &&
           resolve(h, "curl_multi_init", c.multiInit, e) &&
           resolve(h, "curl_multi_cleanup", c.multiCleanup, e) &&
           resolve(h, "curl_multi_setopt", c.multiSetopt, e) &&
           resolve(h, "curl_multi_add_handle", c.multiAddHandle, e) &&
           resolve(h, "curl_multi_remove_handle", c.multiRemoveHandle, e) &&
           resolve(h, "curl_multi_perform", c.multiPerform, e) &&
           resolve(h, "curl_multi_info_read", c.multiInfoRead, e);
}

}  // namespace

CurlLoad loadCurl(const std::vector<std::string>& names) {
    CurlLoad out;
    for (const std::string& name : names) {
        // RTLD_NOW makes unresolved symbols fail here, where the next name can be tried, not at a
        // later call. RTLD_LOCAL keeps the library's symbols out of the lookup for libraries
        // loaded afterwards.
        void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* why = dlerror();
            out.error += (out.error.empty() ? "" : "; ") + std::string(why ? why : name);
            continue;
        }
        CurlLibrary c{};
        std::string missing;
        // The handle is deliberately not closed on success, since the copied pointers lead into
        // the library. Errors from earlier names are cleared.
        if (resolveAll(h, c, missing)) {
            out.library = c;
            out.error.clear();
            return out;
        }
        out.error += (out.error.empty() ? "" : "; ") + name + ": " + missing;
        dlclose(h);
    }
    if (names.empty()) out.error = "no library named";
    return out;
}

const CurlLibrary& curl() {
    // The static's initialiser runs once, and other threads arriving meanwhile wait for it. A
    // failed load is returned as a value, not thrown, because a throwing initialiser would run
    // again on the next call.
    static const CurlLoad load = [] {
        CurlLoad l = loadCurl(kNames);
        if (l.library) {
            // Global initialisation happens inside the initialiser, so no caller gets the entry
            // points before it has run.
            l.library->globalInit(CURL_GLOBAL_DEFAULT);
            gLoaded.store(true);
        }
        return l;
    }();
    if (!load.library) throw std::runtime_error("cannot load libcurl: " + load.error);
    return *load.library;
}

bool curlLoaded() {
    return gLoaded.load();
}

}  // namespace http
