// libcurl behind the HTTP client: one multi handle polled per frame, easy handles per request.
// The library is loaded by the first request (see CurlLibrary.h).
#include "platform/http/HttpClient.h"

#include "platform/http/CurlLibrary.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace http {

namespace {

// Where a transfer's body goes, and how much of it may come.
struct BodySink {
    std::string* body;
    std::size_t limit;
    bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t n = size * count;
    if (n > sink->limit - std::min(sink->limit, sink->body->size())) {
        sink->tooLarge = true;
        return 0;  // stops the transfer with a write error
    }
    // Grown by doubling but never past the limit, so a body near the limit holds no more than
    // the limit (the string's own doubling would reserve up to twice as much).
    std::string& body = *sink->body;
    if (body.capacity() < body.size() + n)
        body.reserve(std::min(std::max(body.capacity() * 2, body.size() + n), sink->limit));
    body.append(data, n);
    return n;
}

std::string encodeForm(const Request& r) {
    std::string body;
    for (const auto& [name, value] : r.formFields) {
        if (!body.empty()) body += '&';
        body += formEncode(name);
        body += '=';
        body += formEncode(value);
    }
    return body;
}

}  // namespace

std::string formEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// One request in flight: its easy handle and everything the handle points at.
struct Client::Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string postBody;
    Response response;
    BodySink sink{&response.body, 0};
    char errorText[CURL_ERROR_SIZE] = {};
    Completion done;
    bool failedToStart = false;

    // Handles exist only once the library is loaded.
    ~Transfer() {
        if (easy) curl().easyCleanup(easy);
        if (headers) curl().slistFreeAll(headers);
    }

    // Sets every option of the request; throws when curl refuses one or cannot be loaded.
    void configure(const Request& r, const ClientOptions& o) {
        const CurlLibrary& c = curl();
        easy = c.easyInit();
        if (!easy) throw std::runtime_error("cannot create a transfer");
        auto set = [this, &c](CURLoption opt, auto value) {
            if (c.easySetopt(easy, opt, value) != CURLE_OK)
                throw std::runtime_error("unsupported transfer option");
        };
        set(CURLOPT_URL, r.url.c_str());
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_ERRORBUFFER, errorText);
        sink.limit = o.maxBodyBytes;
        set(CURLOPT_WRITEFUNCTION, &appendBody);
        set(CURLOPT_WRITEDATA, &sink);
        // A declared length over the limit is refused before any of the body is read.
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBodyBytes));
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, 32L);
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        set(CURLOPT_ACCEPT_ENCODING, "");
        if (o.noProxy) set(CURLOPT_PROXY, "");
        if (r.timeoutSeconds > 0) set(CURLOPT_TIMEOUT, static_cast<long>(r.timeoutSeconds));
        if (!r.keepAlive) set(CURLOPT_FORBID_REUSE, 1L);

        headers =
            c.slistAppend(headers, r.keepAlive ? "Connection: keep-alive" : "Connection: close");
        if (r.disableCache) {
            headers = c.slistAppend(headers, "Cache-Control: no-cache");
            headers = c.slistAppend(headers, "Pragma: no-cache");
        }
        // Every method but GET and HEAD carries a body, empty when there are no fields, so the
        // server is told its length and never waits for one.
        if (!r.formFields.empty() || (r.method != "GET" && r.method != "HEAD")) {
            postBody = encodeForm(r);
            set(CURLOPT_POST, 1L);
            set(CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody.size()));
            set(CURLOPT_POSTFIELDS, postBody.c_str());
            headers = c.slistAppend(headers, "Content-Type: application/x-www-form-urlencoded");
        }
        if (r.method != "GET" && r.method != "POST") set(CURLOPT_CUSTOMREQUEST, r.method.c_str());
        if (r.method == "HEAD") set(CURLOPT_NOBODY, 1L);
        set(CURLOPT_HTTPHEADER, headers);
    }

    void finish(CURLcode code) {
        if (code == CURLE_OK) {
            response.received = true;
            curl().easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
        } else {
            response.received = false;
            response.body.clear();
            response.body.shrink_to_fit();  // the memory of a refused body goes at once
            response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
            response.tooLarge = sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
            response.error = response.tooLarge ? "response body over the limit of " +
                                                     std::to_string(sink.limit) + " bytes"
                             : errorText[0] ? errorText
                                            : curl().easyStrerror(code);
        }
    }
};

struct Client::Impl {
    CURLM* multi = nullptr;  // made by the first transfer that starts
    uint64_t lastId = 0;
    std::map<uint64_t, std::unique_ptr<Transfer>> transfers;
    std::map<CURL*, uint64_t> byHandle;

    CURLM* multiHandle(const ClientOptions& o) {
        if (multi) return multi;
        multi = curl().multiInit();
        if (!multi) throw std::runtime_error("cannot create the HTTP client");
        curl().multiSetopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, o.maxConnectionsPerHost);
        return multi;
    }
};

Client::Client(ClientOptions options) : options_(options), impl_(std::make_unique<Impl>()) {}

Client::~Client() {
    for (auto& [id, t] : impl_->transfers)
        if (!t->failedToStart) curl().multiRemoveHandle(impl_->multi, t->easy);
    impl_->transfers.clear();
    if (impl_->multi) curl().multiCleanup(impl_->multi);
}

uint64_t Client::send(Request request, Completion done) {
    auto t = std::make_unique<Transfer>();
    t->id = ++impl_->lastId;
    t->done = std::move(done);
    try {
        t->configure(request, options_);
        if (curl().multiAddHandle(impl_->multiHandle(options_), t->easy) != CURLM_OK)
            throw std::runtime_error("cannot start the transfer");
        impl_->byHandle[t->easy] = t->id;
    } catch (const std::exception& e) {
        // Reported like any failed exchange, from the next poll.
        t->failedToStart = true;
        t->response.error = e.what();
    }
    const uint64_t id = t->id;
    impl_->transfers.emplace(id, std::move(t));
    return id;
}

bool Client::cancel(uint64_t id) {
    auto it = impl_->transfers.find(id);
    if (it == impl_->transfers.end()) return false;
    if (!it->second->failedToStart) {
        curl().multiRemoveHandle(impl_->multi, it->second->easy);
        impl_->byHandle.erase(it->second->easy);
    }
    impl_->transfers.erase(it);
    return true;
}

size_t Client::pending() const {
    return impl_->transfers.size();
}

void Client::poll() {
    if (impl_->transfers.empty()) return;
    std::vector<std::unique_ptr<Transfer>> finished;
    if (CURLM* multi = impl_->multi) {  // none yet when no request has started
        const CurlLibrary& c = curl();
        int running = 0;
        c.multiPerform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = c.multiInfoRead(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto h = impl_->byHandle.find(msg->easy_handle);
            if (h == impl_->byHandle.end()) continue;
            auto it = impl_->transfers.find(h->second);
            it->second->finish(msg->data.result);
            c.multiRemoveHandle(multi, msg->easy_handle);
            impl_->byHandle.erase(h);
            finished.push_back(std::move(it->second));
            impl_->transfers.erase(it);
        }
    }
    // Requests that never started (a refused option, no library) finish here too.
    for (auto it = impl_->transfers.begin(); it != impl_->transfers.end();) {
        if (it->second->failedToStart) {
            finished.push_back(std::move(it->second));
            it = impl_->transfers.erase(it);
        } else {
            ++it;
        }
    }
    // Called back outside the bookkeeping: a completion may start or cancel requests.
    for (auto& t : finished)
        if (t->done) t->done(std::move(t->response));
}

Response Client::perform(const Request& request) const {
    Transfer t;
    try {
        t.configure(request, options_);
    } catch (const std::exception& e) {
        t.response.error = e.what();
        return std::move(t.response);
    }
    t.finish(curl().easyPerform(t.easy));
    return std::move(t.response);
}

}  // namespace http
