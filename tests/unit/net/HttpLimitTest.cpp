// HTTP bodies are bounded by NetMgr::maxHttpBodyBytes after decompression: a gzip bomb, a body
// without a length and one with a declared length over the limit fail their request as one
// without a response does, with a log line, and nothing is saved.
#include <httplib.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "NetMgrTestSupport.h"
#include "resources/BaseUtil.h"

namespace net::test {
namespace {

using namespace std::chrono_literals;

// Fetches bodies from an HTTP server on a loopback port while the body limit is lowered to 4 MiB.
// The gzip bodies are compressed before the server starts, and handlers on the server's own thread
// send them, an unending chunked stream or a plain body. Requests with a callback start in Lua;
// frames run until the callback has stored its arguments in the Lua table results, which the test
// then compares as text. The atomic stopping flag lets teardown end the stream before it joins the
// thread.
std::string gzipOf(std::size_t zeros) {
    z_stream z{};
    // The window bits 31 are 15 + 16: the largest window, with 16 added to ask zlib for a gzip
    // wrapper. That is the format the handlers announce as Content-Encoding.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string in(1 << 20, '\0'), out;
    char buf[1 << 16];
    for (std::size_t left = zeros; left > 0 || z.avail_in > 0;) {
        if (z.avail_in == 0) {
            const std::size_t n = std::min(left, in.size());
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = static_cast<uInt>(n);
            left -= n;
        }
        // A completely filled output buffer may mean deflate has more to give, so it runs again
        // until some room is left. Z_FINISH is passed once left has reached 0, that is with the
        // last block of input, and makes deflate write the stream's trailer.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            out.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

constexpr std::size_t kLimit = std::size_t{4} << 20;

class HttpLimit : public NetMgrFixture {
protected:
    void SetUp() override {
        // The limit is a static shared by the whole process, so TearDown has to set it again.
        NetMgr::maxHttpBodyBytes = kLimit;
        NetMgrFixture::SetUp();
        bomb = gzipOf(std::size_t{64} << 20);  // 64 MiB of zeros in about 64 KiB
        small = gzipOf(std::size_t{1} << 20);
        auto gzipped = [](const std::string& body) {
            // The handler refers to the body instead of copying it. It must be given a fixture
            // member, which lives until the server thread has been joined.
            return [&body](const httplib::Request&, httplib::Response& res) {
                res.set_header("Content-Encoding", "gzip");
                res.set_content(body, "application/octet-stream");
            };
        };
        server.Get("/bomb", gzipped(bomb));
        server.Get("/small", gzipped(small));
        server.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                    std::string chunk(1 << 16, 'x');
                    // Returning false ends the stream. That happens when the client is gone and
                    // the write fails, or when TearDown sets stopping.
                    return !stopping && sink.write(chunk.data(), chunk.size());
                });
        });
        server.Get("/declared", [](const httplib::Request&, httplib::Response& res) {
            // This is 4194305 bytes, a single byte over the limit, and set_content sends the
            // length ahead of the body.
            res.set_content(std::string(kLimit + 1, 'y'), "application/octet-stream");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
        // keep stores a text longer than 64 bytes as its length, so a 1 MiB body reads 1048576
        // while short texts such as "time out" stay readable.
        lua.doString(R"(
            N = Tavrin.NetMgr
            results = {}
            function keep(a, b, c)
                results[#results + 1] = tostring(a) .. "|" .. tostring(b and #b > 64 and #b or b) .. "|" .. tostring(c)
            end
        )");
    }
    void TearDown() override {
        eng.destroyImmediate(*mgr);
        // Must be set before the join, or an endless stream still being sent could keep the server
        // thread busy.
        stopping = true;
        server.stop();
        thread.join();
        NetMgrFixture::TearDown();
        NetMgr::maxHttpBodyBytes = std::size_t{256} << 20;
    }
    std::string url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    std::string callback(const std::string& call) {
        // Clearing results first keeps an earlier request's entry from being taken for this one's.
        lua.doString("results = {} " + call);
        EXPECT_TRUE(framesUntil("#results >= 1"));
        return luaText("results[1]");
    }

    httplib::Server server;
    std::thread thread;
    std::atomic<bool> stopping{false};
    int port = 0;
    std::string bomb, small;
};

TEST_F(HttpLimit, BodiesOverTheLimitFailAsNoResponseWithALogLine) {
    const long before = peakRssMiB();
    for (const char* path : {"/bomb", "/endless", "/declared"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(callback("N.GetContentByUrl('" + url(path) + "', keep, 10)"), "-1|time out|nil");
        // The callback arguments are the same as for a real timeout, so this line is what shows
        // that the limit ended the request.
        EXPECT_TRUE(
            logged("HTTP response body over the limit of 4194304 bytes, Url = " + url(path)));
        EXPECT_EQ(callback("N.DownLoadFileToUpdateByUrl('" + url(path) +
                           "', 'big.bin', 'data', '', keep, 10)"),
                  "-1|error|big.bin");
        EXPECT_FALSE(std::filesystem::exists(resources::BaseUtil::ResUpdateDataPath() + "big.bin"));
        EXPECT_EQ(NetMgr::GetTextByUrl("GET", url(path)), std::nullopt);
    }
    // Peak memory is printed for the reader and not checked.
    std::printf("peak RSS %ld MiB before, %ld MiB after the oversized bodies (limit 4 MiB)\n",
                before, peakRssMiB());
    // A compressed body within the limit arrives whole, decompressed.
    EXPECT_EQ(callback("N.GetContentByUrl('" + url("/small") + "', keep, 10)"), "1|1048576|nil");
}

}  // namespace
}  // namespace net::test
