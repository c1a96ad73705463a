// HTTP client against a real loopback server: completion from poll only, methods, form fields,
// time-outs, keep-alive and cache headers, failures.
#include "platform/http/HttpClient.h"

#include "platform/http/CurlLibrary.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <link.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

namespace http {
namespace {

using namespace std::chrono_literals;

Request req(std::string url, int32_t timeoutSeconds = 0, std::string method = "GET") {
    Request r;
    r.method = std::move(method);
    r.url = std::move(url);
    r.timeoutSeconds = timeoutSeconds;
    return r;
}

class HttpClientTest : public ::testing::Test {
protected:
    // The handlers run on the server's worker threads while the test body runs on its own. Most of
    // them echo what arrived, so a test can check the request as the server saw it and not only as
    // the client meant it.
    void SetUp() override {
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hi", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cache-Control") + "|" +
                                req.get_header_value("Pragma") + "|" +
                                req.get_header_value("Connection"),
                            "text/plain");
        });
        // Answers with the client's source port. Two requests that report the same port came over
        // one connection.
        server.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
        // The parameters hold query and form fields together, sorted by key, which fixes the order
        // of the echoed text.
        server.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            std::string out = req.get_header_value("Content-Type") + "|" + req.target + "|";
            for (const auto& [k, v] : req.params) out += k + "=" + v + ";";
            res.set_content(out, "text/plain");
        });
        server.Put("/put", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("put:" + req.body, "text/plain");
        });
        // Takes up to 300 * 10 ms = 3 s, longer than the 1 s limits used against it. Sleeping in
        // short slices lets TearDown cut it short.
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 300 && !stopping; ++i) std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        // Enough workers for every connection a test keeps open at once.
        server.new_task_queue = [] { return new httplib::ThreadPool(32); };
        // An idle kept-alive connection occupies a worker, so a short limit frees it soon after a
        // test is done with it.
        server.set_keep_alive_timeout(1);
        // Binding before the thread starts means the port is known to url() at once, and letting
        // the system choose it avoids clashes between tests running side by side.
        port = server.bind_to_any_port("127.0.0.1");
        // Listening blocks, so it needs a thread of its own; the wait below keeps a test from
        // sending to, or stopping, a server that has not started.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    void TearDown() override {
        // Set before stop() so that a running /slow handler leaves its loop at the next slice and
        // the join does not wait out its three seconds.
        stopping = true;
        server.stop();
        thread.join();
    }

    std::string url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // Polls like the frame loop does until `done` holds; false after the limit.
    template <typename Pred>
    bool pollUntil(Client& c, Pred done, std::chrono::milliseconds limit = 5s) {
        // A steady clock, so a change of the system time cannot stretch or cut the limit.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            c.poll();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Turns the asynchronous send into a plain call: the callback fills a local and polling goes
    // on until it is set. If the limit passes first, the expectation fails and an empty Response
    // is returned, so the caller's own checks still run.
    Response get(Client& c, Request r) {
        std::optional<Response> got;
        c.send(std::move(r), [&](Response&& res) { got = std::move(res); });
        EXPECT_TRUE(pollUntil(c, [&] { return got.has_value(); }));
        return got ? std::move(*got) : Response{};
    }

    httplib::Server server;
    std::thread thread;
    // Atomic because the test thread writes it while server workers read it.
    std::atomic<bool> stopping{false};
    int port = 0;
};

TEST_F(HttpClientTest, CompletesOnlyFromPollOnThePollingThread) {
    Client c;
    int calls = 0;
    std::thread::id where;
    c.send(req(url("/hello")), [&](Response&& r) {
        ++calls;
        where = std::this_thread::get_id();
        EXPECT_TRUE(r.received);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "hi");
    });
    // Long enough for a loopback answer to arrive, so a client that completed from a background
    // thread would be caught by the check that follows.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls, 0);  // nothing happens between polls
    EXPECT_EQ(c.pending(), 1u);
    ASSERT_TRUE(pollUntil(c, [&] { return calls > 0; }));
    // Further polls after completion must not deliver the same response again.
    for (int i = 0; i < 5; ++i) c.poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_EQ(c.pending(), 0u);
}

// Whether a library whose file name contains `part` is mapped into this process.
bool mapped(const char* part) {
    // The walk stops at the first callback that returns nonzero and hands that value back, so a
    // match gives true and a full walk without one gives 0.
    return dl_iterate_phdr(
               [](dl_phdr_info* info, size_t, void* p) {
                   return info->dlpi_name && std::strstr(info->dlpi_name, (const char*)p) ? 1 : 0;
               },
               const_cast<char*>(part)) != 0;
}

TEST_F(HttpClientTest, LibcurlIsLoadedAtTheFirstRequestNotBefore) {
    // CTest runs every test in a process of its own; run all at once, an earlier one loaded it.
    if (curlLoaded()) GTEST_SKIP() << "an earlier test of this process made a request";
    EXPECT_FALSE(mapped("libcurl"));
    Client c;
    EXPECT_FALSE(mapped("libcurl"));  // a client that has sent nothing loads nothing
    EXPECT_EQ(get(c, req(url("/hello"))).body, "hi");
    EXPECT_TRUE(curlLoaded());
    EXPECT_TRUE(mapped("libcurl"));
}

TEST(HttpCurlLoadTest, EachNameTriedIsAccountedForInTheError) {
    // One that is not there, one that is but is not libcurl.
    const CurlLoad none = loadCurl({"libtavrin-absent.so.9", "libz.so.1"});
    EXPECT_FALSE(none.library);
    EXPECT_NE(none.error.find("libtavrin-absent.so.9"), std::string::npos) << none.error;
    EXPECT_NE(none.error.find("libz.so.1: no curl_global_init"), std::string::npos) << none.error;
    EXPECT_EQ(loadCurl({}).error, "no library named");
}

TEST_F(HttpClientTest, ErrorStatusIsStillAResponse) {
    Client c;
    const Response r = get(c, req(url("/missing")));
    EXPECT_TRUE(r.received);
    // received says only that an exchange took place; whether it succeeded has to be read from the
    // status.
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "nope");
}

TEST_F(HttpClientTest, PostsFormFieldsToTheFullUrl) {
    Client c;
    Request post = req(url("/form?x=1"), 0, "POST");
    post.formFields = {{"a", "1"}, {"b", "two words"}, {"flag", ""}};
    const Response r = get(c, post);
    ASSERT_TRUE(r.received);
    // The query stays in the target while the fields travel in the body. x comes last because of
    // the sorting by key, and the empty field arrives as "flag=" instead of being dropped.
    EXPECT_EQ(r.body, "application/x-www-form-urlencoded|/form?x=1|a=1;b=two words;flag=;x=1;");
}

TEST_F(HttpClientTest, AsksCachesNotToAnswerAndKeepsTheConnection) {
    Client c;
    EXPECT_EQ(get(c, req(url("/headers"))).body, "no-cache|no-cache|keep-alive");
    const std::string first = get(c, req(url("/port"))).body;
    const std::string second = get(c, req(url("/port"))).body;
    EXPECT_EQ(first, second);  // same client port: the connection was reused
    Request closing = req(url("/port"));
    // Without keep-alive each request opens a connection of its own, which shows as a new source
    // port.
    closing.keepAlive = false;
    const std::string a = get(c, closing).body;
    const std::string b = get(c, closing).body;
    EXPECT_NE(a, b);
}

TEST_F(HttpClientTest, TimeOutInWholeSecondsIsNoResponse) {
    Client c;
    const auto start = std::chrono::steady_clock::now();
    const Response r = get(c, req(url("/slow"), 1));
    EXPECT_FALSE(r.received);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.body.empty());
    // The bound lies between the 1 s limit and the 3 s the handler would take, so a client that
    // waited for the full answer fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}

TEST_F(HttpClientTest, RefusedConnectionIsNoResponse) {
    Client c;
    // A port that was just bound and released without listening refuses connections.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind picks a free one; getsockname then reads back which it
    // was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    const int closedPort = ntohs(addr.sin_port);
    ::close(probe);
    const Response r = get(c, req("http://127.0.0.1:" + std::to_string(closedPort) + "/", 2));
    EXPECT_FALSE(r.received);
    // A refusal arrives at once and must not be reported as a time-out, although a limit of 2 s
    // was set.
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(HttpClientTest, CancelledAndAbandonedRequestsAreNeverCalledBack) {
    int calls = 0;
    {
        // The inner scope destroys the client while /slow is still under way, so its destructor
        // has to drop the request without calling back.
        Client c;
        const uint64_t id = c.send(req(url("/hello")), [&](Response&&) { ++calls; });
        EXPECT_TRUE(c.cancel(id));
        // The first cancel removed the request, so the same id is no longer found.
        EXPECT_FALSE(c.cancel(id));
        c.send(req(url("/slow")), [&](Response&&) { ++calls; });
        c.poll();
    }
    // Checked after the client is gone, so a callback made during destruction would be counted
    // too.
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, CompletionMayStartTheNextRequest) {
    Client c;
    std::vector<std::string> bodies;
    c.send(req(url("/hello")), [&](Response&& r) {
        bodies.push_back(r.body);
        // This send runs inside poll(), while the first request is still being completed, so the
        // client must cope with its set of requests growing at that moment.
        c.send(req(url("/missing")), [&](Response&& r2) { bodies.push_back(r2.body); });
    });
    ASSERT_TRUE(pollUntil(c, [&] { return bodies.size() == 2; }));
    EXPECT_EQ(bodies, (std::vector<std::string>{"hi", "nope"}));
}

TEST_F(HttpClientTest, ManyRequestsAtOnce) {
    Client c;
    int done = 0;
    // The callback adds 1 only for the right body, so one wrong or lost response leaves the count
    // below 20 and the wait runs into its limit.
    for (int i = 0; i < 20; ++i)
        c.send(req(url("/hello")), [&](Response&& r) { done += r.body == "hi"; });
    ASSERT_TRUE(pollUntil(c, [&] { return done == 20; }));
}

TEST_F(HttpClientTest, BlockingFormReturnsTheBody) {
    Client c;
    // perform() drives the request to its end itself; no poll() is needed from the caller.
    EXPECT_EQ(c.perform(req(url("/hello"))).body, "hi");
    const Response put = c.perform(req(url("/put"), 0, "PUT"));
    EXPECT_TRUE(put.received);
    // No body was given, so the server echoes nothing after its prefix; the PUT must still
    // complete and not wait for data.
    EXPECT_EQ(put.body, "put:");
    const Response slow = c.perform(req(url("/slow"), 1));
    EXPECT_FALSE(slow.received);
    EXPECT_TRUE(slow.timedOut);
}

TEST_F(HttpClientTest, OnlyWebSchemesAreFollowed) {
    Client c;
    // libcurl can read local files through this scheme, so the refusal has to come from how the
    // client restricts it.
    const Response r = get(c, req("file:///etc/hostname"));
    EXPECT_FALSE(r.received);
}

// A server with a self-signed certificate: the exchange must fail on verification.
TEST(HttpTlsTest, UntrustedCertificateIsRefused) {
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's key and certificate.
    const auto dir =
        std::filesystem::temp_directory_path() / ("tavrin-http-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    // The key is written without a passphrase (-nodes), so the server can load it with nobody
    // there to type one.
    const std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
        "-nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no openssl command to make a certificate";
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hi", "text/plain");
    });
    const int port = tls.bind_to_any_port("127.0.0.1");
    // The thread uses tls by reference, so it must be joined before that object goes out of scope.
    std::thread t([&] { tls.listen_after_bind(); });
    while (!tls.is_running()) std::this_thread::sleep_for(1ms);
    Client c;
    const Response r = c.perform(req("https://127.0.0.1:" + std::to_string(port) + "/hello", 5));
    EXPECT_FALSE(r.received);
    // The reason is checked as well, since a refused connection or a time-out would also leave
    // received false.
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
    tls.stop();
    t.join();
    std::filesystem::remove_all(dir);
}

TEST(HttpFormEncodeTest, EncodesReservedBytes) {
    EXPECT_EQ(formEncode("aZ9-._~"), "aZ9-._~");
    // A space becomes %20 and not a plus sign. Escaping &, = and % keeps a value from being read
    // as further fields or as an escape.
    EXPECT_EQ(formEncode("a b&c=d%"), "a%20b%26c%3Dd%25");
    // 0xE4 is negative where char is signed; it must be encoded as one unsigned byte, and it is
    // not checked for being valid UTF-8.
    EXPECT_EQ(formEncode("\xE4"), "%E4");
}

}  // namespace
}  // namespace http
