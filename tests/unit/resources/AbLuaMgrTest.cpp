// The script bundle reader on real packages: bundle names, the root bundle closed after each
// read, open directories kept, update copies, schemas, the network script source, and the
// reader hook driving the script host's state (require, editor search paths).
#include "boot/AbLuaMgr.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "ResFixture.h"
#include "boot/BootLinks.h"
#include "platform/script/State.h"
#include "resources/ResourceError.h"
#include "resources/ScriptBundleNames.h"

namespace fs = std::filesystem;
using boot::AbLuaMgr;
using resources::BaseUtil;
using resources::ResMgr;

namespace {

std::string str(const std::optional<resources::Bytes>& b) {
    return b ? std::string(b->begin(), b->end()) : std::string("<none>");
}

// The scripts most tests pack. App/Logic and app/logic differ in case on purpose: both must end up
// in the same bundle. Only the hero text varies, so that two packages can be told apart by reading
// that script.
restest::GameTree scriptTree(const std::string& heroText = "return 'hero v1'") {
    restest::GameTree t;
    t.scripts["UpdateEnter.lua"] = "return 'enter'";
    t.scripts["GameVersion.lua"] = "return { version = '1.2.3' }";
    t.scripts["Top.lua"] = "return 'top'";
    t.scripts["Foo.lua"] = "return 'foo'";
    t.scripts["App/Logic/Hero.lua"] = heroText;
    t.scripts["app/logic/Other.lua"] = "return 'other'";
    // The length is given because the data ends in a zero byte: two bytes, five letters and the
    // zero make 8. Without it the string would stop at 7.
    t.scripts["app/net/proto/login.pb"] = std::string("\x0a\x05login\0", 8);
    t.resources["Lone.txt"] = "lone";
    return t;
}

// Boot's links with the network script source's requests counted, and answered by `answer`
// when it is set.
struct CountingLinks : boot::BootLinks {
    // Counts the request before choosing who answers, so a test can show that no request was made,
    // whether the answer is canned or real.
    std::optional<std::string> TextRequest(const std::string& url, engine::Log* log) override {
        ++requests;
        return answer ? answer(url) : BootLinks::TextRequest(url, log);
    }
    std::function<std::optional<std::string>(const std::string&)> answer;
    int requests = 0;
};

class AbLuaMgrTest : public restest::ResFixture {
protected:
    // Writes the tree as loose files and packs it into the data directory. Each test calls this
    // before begin, so the package is in place when the resource layer starts.
    void install(const restest::GameTree& tree) {
        tree.write(dir / "src");
        pack::PackOptions o;
        o.source = dir / "src";
        o.out = dataDir();
        // The runtime's own Lua goes into the package as well, since the state's start-up script
        // is read from the root bundle.
        o.runtimeLua = std::string(TAVRIN_SOURCE_DIR) + "/lua";
        pack::makePackage(o);
    }
    // Points the fixture at the counting links before starting, then hooks the reader to the
    // engine and the script state. From here boot::ReadFile and require reach the bundles.
    void begin(engine::Platform p = engine::Platform::LinuxPlayer) {
        links = &bootLinks;
        start(p);
        AbLuaMgr::Install(eng, state, bootLinks);
    }
    void TearDown() override {
        // The reader is detached while the engine and the state still exist. The URL and the
        // loose-script switch are static, so they are put back here, or one test's setting would
        // carry into the next.
        AbLuaMgr::Uninstall();
        AbLuaMgr::luaUrl.reset();
        resources::ResMgrSettings::useLuaCode = true;
        ResFixture::TearDown();
    }
    AbLuaMgr& reader() { return AbLuaMgr::Instance(); }
    // A bundle is named after the script's directory, so this one name serves Hero.lua and
    // Other.lua alike.
    const std::string logicAb = BaseUtil::LuaAbName("lua_src", "App/Logic/Hero.lua");

    CountingLinks bootLinks;
    script::State state;
};

TEST_F(AbLuaMgrTest, RootScriptsComeFromTheRootBundleWhichIsClosedAfterEachRead) {
    install(scriptTree());
    begin();
    EXPECT_EQ(str(boot::ReadFile("UpdateEnter.lua", false)), "return 'enter'");
    // The name may come without its extension, or with a leading slash as in the next read.
    EXPECT_EQ(str(boot::ReadFile("GameVersion", false)), "return { version = '1.2.3' }");
    EXPECT_EQ(str(boot::ReadFile("/Top.lua", false)), "return 'top'");
    // "Foo" is looked up as Foo.lua, stored as the asset Foo.lua.bytes.
    EXPECT_EQ(str(boot::ReadFile("Foo", false)), "return 'foo'");
    EXPECT_TRUE(reader().openBundles().empty());
    // Two separate records are checked: the reader's own map of open bundles, and the engine's
    // list of those loaded.
    EXPECT_TRUE(eng.assets().bundles().empty());
}

TEST_F(AbLuaMgrTest, ScriptsOfOneDirectoryOpenItsBundleOnce) {
    install(scriptTree());
    begin();
    EXPECT_EQ(str(boot::ReadFile("App/Logic/Hero.lua", false)), "return 'hero v1'");
    ASSERT_EQ(reader().openBundles().count(logicAb), 1u);
    // The instance id tells the open bundle from a fresh copy of the same file, which the name
    // alone could not.
    const int first = reader().openBundles().at(logicAb)->instanceId();
    // The lower-case path must find the bundle that App/Logic opened.
    EXPECT_EQ(str(boot::ReadFile("app/logic/Other.lua", false)), "return 'other'");
    EXPECT_EQ(reader().openBundles().at(logicAb)->instanceId(), first);
    EXPECT_EQ(eng.assets().bundles().size(), 1u);
    // A script missing from an open bundle: none, without a message, and no second copy left.
    log->clear();
    EXPECT_EQ(boot::ReadFile("app/logic/Missing.lua", false), std::nullopt);
    EXPECT_EQ(eng.assets().bundles().size(), 1u);
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(AbLuaMgrTest, MissingBundleIsLoggedAndTheStateSaysCannotOpen) {
    install(scriptTree());
    begin();
    // No bundle exists for this directory, and that is logged as an error. A script merely absent
    // from an existing bundle gives the same empty result without a message.
    EXPECT_EQ(boot::ReadFile("Nowhere/X.lua", false), std::nullopt);
    EXPECT_TRUE(logged("[E] 加载资源包失败，加载的文件名 = Nowhere/X.lua"));
    state.start();
    // The reader only reports the file as absent; it is the state that turns this into an
    // exception. FAIL marks the test if nothing is thrown.
    try {
        state.doFile("Nowhere/Y.lua");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("cannot open Nowhere/Y.lua"), std::string::npos)
            << e.what();
    }
}

TEST_F(AbLuaMgrTest, UpdateCopiesWinUnlessForced) {
    install(scriptTree());
    // A second package, built in its own directory and differing only in the hero script, supplies
    // the newer bundle.
    scriptTree("return 'hero v2'").pack(dir / "v2-src", dir / "v2");
    begin();
    fs::copy_file(dir / ("v2/StreamingAssets/data/" + logicAb),
                  BaseUtil::ResUpdateDataPath() + logicAb);
    ResMgr::Add2Update(logicAb);  // as its verified download does
    // The true forces the packed copy, although an update copy is already registered.
    EXPECT_EQ(str(reader().ReadLuaFile("App/Logic/Hero.lua", true)), "return 'hero v1'");
    EXPECT_TRUE(reader().openBundles().empty());  // a forced read is not remembered
    // This unforced read keeps the v2 bundle open, which matters for the next step.
    EXPECT_EQ(str(reader().ReadLuaFile("App/Logic/Hero.lua", false)), "return 'hero v2'");
    // In the editor with the update directory switched off, the packed copy is read.
    ResMgr::ReInitMgr();
    eng.app().setPlatform(engine::Platform::LinuxEditor);
    resources::ResMgrSettings::useUpdateRes = false;
    // With this left on, the editor would look at loose scripts before the bundles.
    resources::ResMgrSettings::useLuaCode = false;
    EXPECT_EQ(str(reader().ReadLuaFile("App/Logic/Hero.lua", false)), "return 'hero v1'");
    // Put back by hand, as the TearDown above resets only the script URL and the loose-script
    // switch.
    resources::ResMgrSettings::useUpdateRes = true;
}

TEST_F(AbLuaMgrTest, NewerRootBundleTakesEffectWithoutARestart) {
    install(scriptTree());
    restest::GameTree v2 = scriptTree();
    v2.scripts["UpdateEnter.lua"] = "return 'enter v2'";
    v2.pack(dir / "v2-src", dir / "v2");
    begin();
    // Read once before the update arrives, to show that the first read leaves nothing open that
    // would hide the newer bundle afterwards.
    EXPECT_EQ(str(boot::ReadFile("UpdateEnter.lua", false)), "return 'enter'");
    fs::copy_file(dir / ("v2/StreamingAssets/data/" + std::string(resources::kBasePkgAbName)),
                  BaseUtil::ResUpdateDataPath() + resources::kBasePkgAbName);
    ResMgr::Add2Update(resources::kBasePkgAbName);
    EXPECT_EQ(str(boot::ReadFile("UpdateEnter.lua", false)), "return 'enter v2'");
    // The installed package's version script is read from the packed copy only.
    EXPECT_EQ(ResMgr::ReadPkgVersion(), "1.2.3");
}

TEST_F(AbLuaMgrTest, PackageVersion) {
    restest::GameTree t = scriptTree();
    install(t);
    begin();
    EXPECT_EQ(ResMgr::ReadPkgVersion(), "1.2.3");
    struct Case {
        std::string script;
        std::optional<std::string> version;
        bool raises;
    };
    // A number is not converted: version = 7 gives no version, just like a table without the
    // field. A script that returns something other than a table, or fails itself, raises instead.
    const std::vector<Case> cases = {
        {"return { version = 7 }", std::nullopt, false},
        {"return {}", std::nullopt, false},
        {"return 'x'", std::nullopt, true},
        {"error('broken')", std::nullopt, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].script);
        t.scripts["GameVersion.lua"] = cases[i].script;
        // Each case packs into directories of its own, p0 and s0 for the first, so no files are
        // left over from the case before.
        const std::string out = dir / ("p" + std::to_string(i));
        t.pack(dir / ("s" + std::to_string(i)), out);
        // Only the root bundle is replaced, under the running reader. This works because that
        // bundle is closed after each read. Overwriting must be asked for, since install has
        // already put a file there and copy_file would fail on it.
        fs::copy_file(out + "/StreamingAssets/data/" + resources::kBasePkgAbName,
                      BaseUtil::ResLocalDataPath() + resources::kBasePkgAbName,
                      fs::copy_options::overwrite_existing);
        if (cases[i].raises)
            EXPECT_ANY_THROW(ResMgr::ReadPkgVersion());
        else
            EXPECT_EQ(ResMgr::ReadPkgVersion(), cases[i].version);
    }
}

TEST_F(AbLuaMgrTest, Schemas) {
    install(scriptTree());
    begin();
    // Only the bare name is passed; the directory app/net/proto and the .pb ending are added on
    // the way. The zero byte at the end must survive.
    EXPECT_EQ(str(ResMgr::GetPbFileByte("login")), std::string("\x0a\x05login\0", 8));
    // The file x.pb does not exist. It only serves to get the directory's bundle name, and shows
    // that this bundle stays open after the read.
    EXPECT_EQ(reader().openBundles().count(BaseUtil::LuaAbName("lua_src", "app/net/proto/x.pb")),
              1u);
    EXPECT_EQ(ResMgr::GetPbFileByte("nope"), std::nullopt);
    // Unlike a missing script, a missing schema is logged even though its bundle is open.
    EXPECT_TRUE(logged("[E] 从ab包加载Pb文件失败, app/net/proto/nope.pb"));
}

TEST_F(AbLuaMgrTest, ReInitClosesTheScriptBundlesAndPrintsThem) {
    install(scriptTree());
    begin();
    // Opens exactly one bundle, which is the len=1 expected in the printed list.
    boot::ReadFile("App/Logic/Hero.lua", false);
    // Cleared so that the list printed by ReInitMgr starts at index 0.
    log->clear();
    ResMgr::ReInitMgr();
    EXPECT_TRUE(reader().openBundles().empty());
    EXPECT_TRUE(eng.assets().bundles().empty());
    const auto lines = log->lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[I] 当前Lua列表(len=1)：");
    EXPECT_EQ(lines[1], "[I] \t" + logicAb);
}

TEST_F(AbLuaMgrTest, RequireThroughTheStateReadsBundles) {
    install(scriptTree());
    begin();
    state.start();  // the layer's own start-up script comes from the root bundle too
    // The module name's dots become directory separators, so this asks for App/Logic/Hero in the
    // bundles.
    auto r = state.doString("return require('App.Logic.Hero')");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].string(), "hero v1");
}

// A script present both in an editor search path and in a bundle.
TEST_F(AbLuaMgrTest, EditorSearchPathsWinOnlyInTheEditorWithLooseScriptsOn) {
    install(scriptTree());
    restest::writeText(dir / "loose/App/Logic/Hero.lua", "return 'loose hero'");
    struct Case {
        engine::Platform platform;
        bool useLuaCode;
        std::string expect;
    };
    // Each row gives a platform, the loose-script switch and the text expected. The switch decides
    // only in the editor: WindowsPlayer reads the loose file even with it off, and LinuxPlayer
    // reads the bundle even with it on.
    const std::vector<Case> cases = {
        {engine::Platform::LinuxEditor, true, "loose hero"},
        {engine::Platform::LinuxEditor, false, "hero v1"},
        {engine::Platform::WindowsPlayer, false, "loose hero"},
        // In a device build the switch changes nothing: scripts come from bundles.
        {engine::Platform::LinuxPlayer, true, "hero v1"},
        {engine::Platform::LinuxPlayer, false, "hero v1"},
    };
    begin();
    // The search path stays in place for all rows, so only the platform and the switch can change
    // the result.
    state.files().addSearchPath(dir / "loose");
    state.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(engine::platformName(c.platform)) +
                     (c.useLuaCode ? " on" : " off"));
        eng.app().setPlatform(c.platform);
        resources::ResMgrSettings::useLuaCode = c.useLuaCode;
        // require caches its results in package.loaded. Without clearing the entry, every row
        // after the first would get the first row's text.
        auto r = state.doString(
            "package.loaded['App.Logic.Hero'] = nil return require('App.Logic.Hero')");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].string(), c.expect);
    }
}

// A loopback script server: answers POST <base><file>?<n> with a script text.
class ScriptServer {
public:
    ScriptServer() {
        // The pattern captures what follows /lua/, and the reply repeats it, so a test can see
        // from the script text which file was asked for.
        server_.Post(R"(/lua/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            lastPath = req.path;
            // A query such as ?123 has no equals sign, so the number arrives as the name of a
            // parameter with no value.
            lastQuery = req.params.empty() ? "" : req.params.begin()->first;
            res.set_content("return 'from the net: " + std::string(req.matches[1]) + "'",
                            "text/plain");
        });
        // Binding comes before the thread starts, so the port is known and set when the
        // constructor returns. The loop below then waits until the server is running.
        port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop makes the listening call return, and join waits for that. Destroying a thread that is
    // still joinable would end the program.
    ~ScriptServer() {
        server_.stop();
        thread_.join();
    }
    int port = 0;
    // Atomic because the handler runs on the server's side while the test reads the count.
    std::atomic<int> hits{0};
    std::string lastPath, lastQuery;

private:
    httplib::Server server_;
    std::thread thread_;
};

TEST_F(AbLuaMgrTest, NetworkScriptSourceComesFirst) {
    install(scriptTree());
    begin();
    ScriptServer server;
    AbLuaMgr::luaUrl = "http://127.0.0.1:" + std::to_string(server.port) + "/lua/";
    // The name is passed without .lua and the server sees it with the ending, so the file name is
    // completed before the request is made.
    EXPECT_EQ(str(boot::ReadFile("App/Logic/Hero", false)),
              "return 'from the net: App/Logic/Hero.lua'");
    EXPECT_EQ(server.hits, 1);
    // The query carries the reader's curTime value.
    EXPECT_EQ(server.lastQuery, std::to_string(AbLuaMgr::curTime()));
    // Schemas never come from the network.
    EXPECT_EQ(str(ResMgr::GetPbFileByte("login")), std::string("\x0a\x05login\0", 8));
    // Still the one request made for the script.
    EXPECT_EQ(server.hits, 1);
}

TEST_F(AbLuaMgrTest, ScriptUrlsJoinBaseAndFileWithExactlyOneSlash) {
    install(scriptTree());
    begin();
    std::vector<std::string> asked;
    bootLinks.answer = [&](const std::string& url) -> std::optional<std::string> {
        // Drops everything from the question mark on, leaving only the joined base and file to
        // compare.
        asked.push_back(url.substr(0, url.find('?')));
        return std::string("return 'net'");
    };
    // Bases with no, one and two trailing slashes, each with and without a leading slash on the
    // file: six requests that must all come out the same.
    for (const char* base : {"http://h/lua", "http://h/lua/", "http://h/lua//"}) {
        AbLuaMgr::luaUrl = base;
        EXPECT_EQ(str(boot::ReadFile("Top.lua", false)), "return 'net'");
        // Assigned again so that this read also starts from the raw base, whatever the read before
        // did to it.
        AbLuaMgr::luaUrl = base;
        EXPECT_EQ(str(boot::ReadFile("/Top.lua", false)), "return 'net'");
    }
    EXPECT_EQ(asked, std::vector<std::string>(6, "http://h/lua/Top.lua"));
}

TEST_F(AbLuaMgrTest, DownNetworkSourceIsTriedOnceThenBundlesServe) {
    install(scriptTree());
    begin();
    int freePort = 0;
    {
        // The inner scope ends the server at once. Only its port number is kept, so a connection
        // to it should be refused.
        ScriptServer probe;  // a port that nothing listens on once it is gone
        freePort = probe.port;
    }
    AbLuaMgr::luaUrl = "http://127.0.0.1:" + std::to_string(freePort) + "/lua/";
    // The failed request does not fail the read: the same call goes on to the bundle.
    EXPECT_EQ(str(boot::ReadFile("App/Logic/Hero.lua", false)), "return 'hero v1'");
    int errors = 0;
    // rfind with position 0 matches only at the start of the line, and the comparison adds 1 or 0.
    for (const auto& l : log->lines()) errors += l.rfind("[E] Http请求异常，info = ", 0) == 0;
    EXPECT_EQ(errors, 1);
    // Clearing the URL is how the source is switched off, so setting it again would switch it back
    // on.
    EXPECT_FALSE(AbLuaMgr::luaUrl.has_value());
    int offLines = 0;
    for (const auto& l : log->lines())
        offLines +=
            l.rfind("[W] network script source off for the rest of the run: http://127.0.0.1:" +
                        std::to_string(freePort) + "/lua/App/Logic/Hero.lua?",
                    0) == 0;
    // The expected text stops at the question mark, because the number after it varies from run to
    // run.
    EXPECT_EQ(offLines, 1);
    // No later read contacts the network.
    const int requests = bootLinks.requests;
    EXPECT_EQ(str(boot::ReadFile("app/logic/Other.lua", false)), "return 'other'");
    EXPECT_EQ(bootLinks.requests, requests);
}

}  // namespace
