// Network manager HTTP routines against a loopback server: every callback code, the MD5 checks,
// the verified download into the update directory, form posts and the blocking request.
#include <httplib.h>

#include <atomic>
#include <fstream>

#include <gtest/gtest.h>

#include "NetMgrTestSupport.h"
#include "platform/engine/BundleBuilder.h"
#include "platform/http/HttpClient.h"
#include "resources/ResMgr.h"

namespace net::test {
namespace {

using namespace std::chrono_literals;

// Runs the manager's HTTP calls from Lua against a server on its own thread and compares what the
// callbacks receive, joined as "a|b|c". The base fixture sets up the routes and a callback helper
// that runs frames until a result arrives. DownloadTest builds on it with a ResMgr component and a
// look at the disk from inside the callback. A slow route stands in for a missing response, and
// the stopping flag cuts it short at teardown. The Lua table results must be empty before each use
// of the helper.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class NetMgrHttpTest : public NetMgrFixture {
protected:
    void SetUp() override {
        NetMgrFixture::SetUp();
        std::string error;
        // The bundle is built in memory and its bytes are kept in a member, so the tests can
        // compute the MD5 of exactly what the server sends.
        auto built = engine::BundleBuilder().addText("cfg.txt", "hello bundle").build(error);
        ASSERT_TRUE(built) << error;
        bundle.assign(built->begin(), built->end());
        server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("plain body", "text/plain");
        });
        server.Get("/bundle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(bundle, "application/octet-stream");
        });
        server.Get("/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("file body", "application/octet-stream");
        });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Answers after about 3 seconds (300 waits of 10 ms), longer than the timeouts of 1
            // and 1.9 seconds used with this route. Waiting in small steps lets it notice stopping
            // quickly.
            for (int i = 0; i < 300 && !stopping; ++i) std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        server.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            // Echoes the request target and body, so a test can see both what stayed in the URL
            // and what was posted.
            res.set_content(req.target + "|" + req.body, "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
        lua.doString(R"(
            N = Tavrin.NetMgr
            results = {}
            function keep(a, b, c)
                results[#results + 1] = tostring(a) .. "|" .. tostring(b) .. "|" .. tostring(c)
            end
        )");
    }
    void TearDown() override {
        // The manager's kept-alive connections go first, so the server need not wait them out.
        eng.destroyImmediate(*mgr);
        // Releases a /slow handler that is still waiting, so the join below does not take the full
        // 3 seconds.
        stopping = true;
        server.stop();
        thread.join();
        NetMgrFixture::TearDown();
    }

    std::string url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // Runs `call` from Lua and frames until its callback came; returns what it was given.
    std::string callback(const std::string& call) {
        lua.doString(call);
        EXPECT_TRUE(framesUntil("#results >= 1"));
        // Three more frames give a wrongly repeated callback the chance to show up before the
        // count is checked.
        for (int i = 0; i < 3; ++i) eng.runFrame();
        EXPECT_EQ(luaNumber("#results"), 1);  // exactly once
        return luaText("results[1]");
    }
    // Makes a Lua string literal without escaping anything, so the text must not contain a quote,
    // a backslash or a line break.
    std::string q(const std::string& s) { return "'" + s + "'"; }

    httplib::Server server;
    std::thread thread;
    std::atomic<bool> stopping{false};
    int port = 0;
    std::string bundle;
};

TEST_F(NetMgrHttpTest, GetDeliversTheBodyWithCodeOne) {
    EXPECT_EQ(callback("N.GetContentByUrl(" + q(url("/text")) + ", keep, 5)"), "1|plain body|nil");
}

// A 404 reaches the callback with code 1 and its body. The blocking request treats the same answer
// as a failure and returns nil.
TEST_F(NetMgrHttpTest, ErrorPagesStillCountAsAResponse) {
    EXPECT_EQ(callback("N.GetContentByUrl(" + q(url("/missing")) + ", keep, 5)"), "1|gone|nil");
}

TEST_F(NetMgrHttpTest, NoResponseIsTimeOut) {
    EXPECT_EQ(callback("N.GetContentByUrl(" + q(url("/slow")) + ", keep, 1.9)"), "-1|time out|nil");
    // The request that timed out must also be gone from the client, not just reported.
    EXPECT_EQ(mgr->httpClient().pending(), 0u);
}

TEST_F(NetMgrHttpTest, PostSendsTheQueryAsFormFieldsToTheSameUrl) {
    // After the code 1 come the echoed target and body: the URL keeps its query, and the same
    // pairs are sent again as the form body. In the second call there is no query, so the body
    // between the last two bars is empty.
    EXPECT_EQ(callback("N.PostContentByUrl(" + q(url("/form?a=1&b=2")) + ", keep, 5)"),
              "1|/form?a=1&b=2|a=1&b=2|nil");
    // The helper expects exactly one entry, so the first call's result has to go.
    lua.doString("results = {}");
    EXPECT_EQ(callback("N.PostContentByUrl(" + q(url("/form")) + ", keep, 5)"), "1|/form||nil");
}

TEST_F(NetMgrHttpTest, QueryPiecesBecomeFields) {
    struct Case {
        const char* url;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    // A piece without "=" becomes a field with an empty value, and an empty piece, as between
    // "&&", gives no field. From "a=1=2" only "a" and "1" are kept, and "%20" stays as it is,
    // without decoding.
    const Case cases[] = {
        {"http://h/p", {}},
        {"http://h/p?a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"http://h/p?flag&x=", {{"flag", ""}, {"x", ""}}},
        {"http://h/p?a=1=2&&b=%20", {{"a", "1"}, {"b", "%20"}}},
        {"http://h/p?", {}},
    };
    for (const auto& c : cases) {
        http::Request r;
        NetMgr::ArgsGetToPost(c.url, r);
        EXPECT_EQ(r.formFields, c.fields) << c.url;
    }
}

TEST_F(NetMgrHttpTest, BundleTextWithMatchingMd5) {
    // The MD5 covers the whole bundle as sent, not the text asset inside it.
    const std::string md5 = resources::BaseUtil::md5(std::string_view(bundle));
    EXPECT_EQ(callback("N.GetAbContentByUrl(" + q(url("/bundle")) + ", 'cfg.txt', keep, " + q(md5) +
                       ", 5)"),
              "1|hello bundle|nil");
}

TEST_F(NetMgrHttpTest, BundleTextFailures) {
    const std::string bundleMd5 = resources::BaseUtil::md5(std::string_view(bundle));
    const std::string textMd5 = resources::BaseUtil::md5(std::string_view("plain body"));
    struct Case {
        std::string path, asset, md5, expected, logLine;
    };
    // The rows show which check decides. A wrong MD5 gives -5 although the asset exists, and here
    // an empty MD5 is a mismatch too, unlike in the file download. The plain text has a matching
    // MD5 but is no bundle, giving -4 with an empty message. A good bundle without the asset gives
    // -3, and no response within the 1 second gives -1.
    const Case cases[] = {
        {"/bundle", "cfg.txt", "00000000000000000000000000000000", "-5|md5 does not match|nil",
         "版本文件md5不对, cur = " + bundleMd5 + ", need = 00000000000000000000000000000000"},
        {"/bundle", "cfg.txt", "", "-5|md5 does not match|nil",
         "版本文件md5不对, cur = " + bundleMd5 + ", need = "},
        {"/text", "cfg.txt", textMd5, "-4||nil", ""},
        {"/bundle", "other.txt", bundleMd5,
         "-3|not fond file other.txtin" + url("/bundle") + "|nil", ""},
        {"/slow", "cfg.txt", bundleMd5, "-1|time out|nil", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + c.asset);
        lua.doString("results = {}");
        // Without this, a line logged by an earlier row could satisfy a later one.
        logs->clear();
        EXPECT_EQ(callback("N.GetAbContentByUrl(" + q(url(c.path)) + ", " + q(c.asset) +
                           ", keep, " + q(c.md5) + ", 1)"),
                  c.expected);
        // An empty logLine means the row makes no claim about the log.
        if (!c.logLine.empty()) {
            EXPECT_TRUE(logged(c.logLine));
        }
    }
}

// Adds a ResMgr component, through which recorded() asks whether the update is known. keepAndLook
// tries to open the target file while the callback is running, so onDisk tells whether the file
// was there by then and not merely some frames later.
class DownloadTest : public NetMgrHttpTest {
protected:
    void SetUp() override {
        NetMgrHttpTest::SetUp();
        resMgr = &eng.createObject("Res").addComponent<resources::ResMgr>();
        lua.doString(R"(
            function keepAndLook(code, status, name)
                keep(code, status, name)
                onDisk = io.open(target, "rb") ~= nil
            end
        )");
        lua.doString("target = " + q(target().string()));
    }
    std::filesystem::path target() const {
        return std::filesystem::path(resources::BaseUtil::ResUpdatePath()) / "data" / "f.ab";
    }
    std::string download(const std::string& path, const std::string& md5, int timeout = 5,
                         const std::string& updateDir = "data") {
        return callback("N.DownLoadFileToUpdateByUrl(" + q(url(path)) + ", 'f.ab', " +
                        q(updateDir) + ", " + q(md5) + ", keepAndLook, " + std::to_string(timeout) +
                        ")");
    }
    bool recorded() const { return resources::ResMgr::IsExistsUpdate("f.ab"); }
    resources::ResMgr* resMgr = nullptr;
};

TEST_F(DownloadTest, GoodDownloadIsSavedAndRecordedBeforeTheCallback) {
    const std::string md5 = resources::BaseUtil::md5(std::string_view("file body"));
    EXPECT_EQ(download("/file", md5), "1|good|f.ab");
    EXPECT_TRUE(luaBool("onDisk"));
    EXPECT_EQ(readFile(target()), "file body");
    EXPECT_TRUE(recorded());
}

// An empty MD5 switches the check off for downloads, so code 1 is expected without any comparison.
TEST_F(DownloadTest, EmptyExpectedMd5AcceptsAnyBody) {
    EXPECT_EQ(download("/file", ""), "1|good|f.ab");
    EXPECT_EQ(readFile(target()), "file body");
}

TEST_F(DownloadTest, Md5MismatchWritesNothing) {
    const std::string md5 = resources::BaseUtil::md5(std::string_view("file body"));
    EXPECT_EQ(download("/file", "abc"), "-2|md5_verify_fail|f.ab");
    EXPECT_TRUE(logged("更新的文件md5不相同，文件名=f.ab,my=abc, cur=" + md5));
    // The body did arrive, so a missing file and a missing record show that the MD5 is compared
    // before anything is stored.
    EXPECT_FALSE(std::filesystem::exists(target()));
    EXPECT_FALSE(recorded());
}

TEST_F(DownloadTest, NoResponseIsError) {
    EXPECT_EQ(download("/slow", "", 1), "-1|error|f.ab");
    EXPECT_FALSE(std::filesystem::exists(target()));
}

TEST_F(DownloadTest, SaveFailureIsReportedAndLeavesTheUpdateDirectoryAlone) {
    // A file where the sub-directory should be makes the write fail.
    const auto blocker = std::filesystem::path(resources::BaseUtil::ResUpdatePath()) / "blocked";
    std::ofstream(blocker) << "in the way";
    EXPECT_EQ(download("/file", "", 5, "blocked"), "-3|save_fail|f.ab");
    EXPECT_FALSE(recorded());
    // The failed save must not have replaced or emptied the file that was in its way.
    EXPECT_EQ(readFile(blocker), "in the way");
    bool reasonLogged = false;
    // Only the start of the line is compared, because the text after the file name is not fixed by
    // this test.
    for (const auto& line : logs->lines())
        reasonLogged = reasonLogged || line.rfind("[E] 更新的文件保存失败，文件名=f.ab", 0) == 0;
    EXPECT_TRUE(reasonLogged);
}

TEST_F(NetMgrHttpTest, BlockingRequestReturnsTheBodyOrNil) {
    EXPECT_EQ(luaText("N.GetTextByUrl('GET', " + q(url("/text")) + ")"), "plain body");
    // Nil alone would not tell an error status from a lost connection; the log line names status
    // 404.
    EXPECT_TRUE(luaBool("N.GetTextByUrl('GET', " + q(url("/missing")) + ") == nil"));
    EXPECT_TRUE(logged("Http请求异常，info = HTTP status 404，Url = " + url("/missing")));
}

TEST_F(NetMgrHttpTest, BlockingRequestTimesOut) {
    EXPECT_EQ(NetMgr::GetTextTimeOut(), 30);
    NetMgr::SetGetTextTimeOut(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(luaBool("N.GetTextByUrl('GET', " + q(url("/slow")) + ") == nil"));
    // The bound lies between the 1 second timeout and the roughly 3 seconds /slow needs, so
    // passing it means the call gave up and did not wait for the answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
    bool line = false;
    // The reason in the middle of the line is left open: the fixed start and the URL are matched
    // separately.
    for (const auto& l : logs->lines())
        line = line || (l.rfind("[E] Http请求异常，info = ", 0) == 0 &&
                        l.find("，Url = " + url("/slow")) != std::string::npos);
    EXPECT_TRUE(line);
}

}  // namespace
}  // namespace net::test
