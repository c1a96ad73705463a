// The package tool: layout and names of an installed package, reproducible bytes, the update
// directory, and the faults in a source tree it refuses.
#include "Packer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>

#include "GameTree.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/BundleManifest.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TextAsset.h"
#include "resources/BaseUtil.h"

namespace fs = std::filesystem;
using resources::BaseUtil;

namespace {

// One tree covers the cases the tests need: scripts at the top, two directories that differ only
// in case, a binary schema, a file that is no script, and a dependency chain of three resources.
restest::GameTree demoTree() {
    restest::GameTree t;
    t.scripts["UpdateEnter.lua"] = "return { FirstInit = function() end }";
    t.scripts["GameVersion.lua"] = "return { version = \"1.2.3\" }";
    t.scripts["App/Logic/Hero.lua"] = "return 'hero'";
    t.scripts["app/logic/Other.lua"] = "return 'other'";
    // The length of 8 counts two leading bytes, five letters and the final NUL, which a plain
    // literal conversion would drop.
    t.scripts["app/net/proto/login.pb"] = std::string("\x0a\x05login\0", 8);
    t.scripts["App/readme.txt"] = "not a script";
    t.resources["UI/Login Panel.prefab"] = restest::prefabJson("Login Panel");
    t.resources["UI/atlas.txt"] = "atlas bytes";
    t.resources["Common/font.txt"] = "font bytes";
    // The panel names only the atlas, and the atlas names the font, so the font is an indirect
    // dependency of the panel.
    t.deps = R"({"UI/Login Panel.prefab": ["UI/atlas.txt"], "UI/atlas.txt": ["Common/font.txt"]})";
    return t;
}

// Looks at one level only and throws when the directory is missing. A set makes the comparison
// independent of the order in which the file system lists entries.
std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Nothing is created here: GameTree writes the source below src(), and the package tool fills
// out().
class PackerTest : public ::testing::Test {
protected:
    restest::TempDir dir;
    std::string src() const { return dir / "src"; }
    std::string out() const { return dir / "out"; }
    fs::path data() const { return fs::path(out()) / "StreamingAssets" / "data"; }
};

TEST_F(PackerTest, InstalledPackageUsesTheFrameworkNames) {
    auto report = demoTree().pack(src(), out());
    const std::string root = "4e6d43e1c820feecca144ed22b849d1c";
    const std::string logic = BaseUtil::md5("lua_src_app_logic.bytes");
    const std::string proto = BaseUtil::md5("lua_src_app_net_proto.bytes");
    const std::string panel = BaseUtil::md5("ui_login_panel.prefab");
    // Comparing whole sets also catches extra files: three script bundles, three resource bundles
    // and the manifest bundle, seven in all.
    EXPECT_EQ(filesIn(data()),
              (std::set<std::string>{root, logic, proto, panel, BaseUtil::md5("ui_atlas.txt"),
                                     BaseUtil::md5("common_font.txt"), "mainbundles"}));
    EXPECT_TRUE(fs::is_regular_file(fs::path(out()) / "StreamingAssets" / "datalist.bytes"));
    // The tree has six script entries, and the five packed ones fall into three directories once
    // case is ignored, hence three bundles.
    EXPECT_EQ(report.scriptFiles, 5u);  // readme.txt is skipped
    EXPECT_EQ(report.scriptBundles, 3u);
    EXPECT_EQ(report.version, "1.2.3");

    // The package is read back through the engine's own bundle loader, so the checks cover file
    // contents as well as names.
    engine::Engine eng;
    auto& assets = eng.assets();
    auto* rootAb = assets.loadFromFile((data() / root).string());
    ASSERT_NE(rootAb, nullptr);
    EXPECT_NE(rootAb->load<engine::TextAsset>("UpdateEnter.lua.bytes"), nullptr);
    EXPECT_NE(rootAb->load<engine::TextAsset>("GameVersion.lua.bytes"), nullptr);
    auto* logicAb = assets.loadFromFile((data() / logic).string());
    ASSERT_NE(logicAb, nullptr);
    // Two directories differing only in case share one bundle.
    EXPECT_EQ(logicAb->assetNames(),
              (std::vector<std::string>{"Hero.lua.bytes", "Other.lua.bytes"}));
    auto* protoAb = assets.loadFromFile((data() / proto).string());
    ASSERT_NE(protoAb, nullptr);
    auto* schema = protoAb->load<engine::TextAsset>("login.pb.bytes");
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(schema->text(), std::string("\x0a\x05login\0", 8));
    auto* panelAb = assets.loadFromFile((data() / panel).string());
    ASSERT_NE(panelAb, nullptr);
    // Only the bundle's file name is lower-cased and hashed; the asset inside keeps its capitals
    // and its space.
    EXPECT_EQ(panelAb->assetNames(), std::vector<std::string>{"Login Panel.prefab"});

    auto* mainAb = assets.loadFromFile((data() / "mainbundles").string());
    ASSERT_NE(mainAb, nullptr);
    auto* manifest = mainAb->load<engine::BundleManifest>("AssetBundleManifest");
    ASSERT_NE(manifest, nullptr);
    // The full closure, the deepest dependency first.
    EXPECT_EQ(manifest->allDependencies(panel),
              (std::vector<std::string>{BaseUtil::md5("common_font.txt"),
                                        BaseUtil::md5("ui_atlas.txt")}));

    auto* listAb = assets.loadFromFile(out() + "/StreamingAssets/datalist.bytes");
    ASSERT_NE(listAb, nullptr);
    auto* list = listAb->load<engine::TextAsset>("datalist.bytes");
    ASSERT_NE(list, nullptr);
    // The list in the package and the report must describe the same files, since the loop below
    // checks the disk against the report only.
    EXPECT_EQ(std::string(list->text()), pack::fileListText(report.files));
    for (const auto& f : report.files) {
        EXPECT_EQ(BaseUtil::md5file((data() / f.name).string()), f.md5) << f.name;
        EXPECT_EQ(fs::file_size(data() / f.name), f.size);
    }
}

TEST_F(PackerTest, TheGameVersionIsTheFirstQuotedVersionAssignment) {
    // The keyword counts only when an equals sign and a quoted, non-empty text follow. So the word
    // in the script comment of the fourth case is passed over, the fifth case yields "late", and
    // an unquoted number yields no version.
    struct Case {
        const char* script;
        std::optional<std::string> version;
    } cases[] = {
        {"return { version = '1.2.4' }", "1.2.4"},
        {"return {version=\"2.0\"}", "2.0"},
        {"return { version\t=\n  '3' }", "3"},
        {"-- version of the game\nlocal v = { version = 'x' }", "x"},
        {"return { version = '' , version = 'late' }", "late"},
        {"return { version = 4 }", std::nullopt},
    };
    for (const auto& c : cases) {
        // A fresh copy is taken for each case; packing writes it over the same source paths, so
        // only GameVersion.lua differs between rounds.
        auto t = demoTree();
        t.scripts["GameVersion.lua"] = c.script;
        EXPECT_EQ(t.pack(src(), dir / "v").version, c.version) << c.script;
        // Each case packs into a directory that does not exist yet.
        std::filesystem::remove_all(dir / "v");
    }
}

TEST_F(PackerTest, SameInputGivesByteIdenticalOutput) {
    auto a = demoTree().pack(src(), dir / "a");
    // The source is deleted and written again, so its files get new timestamps, which must not
    // reach the output.
    fs::remove_all(src());
    auto b = demoTree().pack(src(), dir / "b");
    EXPECT_EQ(restest::snapshot(dir / "a"), restest::snapshot(dir / "b"));
    // A fatal check, because the loop indexes b by the size of a.
    ASSERT_EQ(a.files.size(), b.files.size());
    for (std::size_t i = 0; i < a.files.size(); ++i) EXPECT_EQ(a.files[i].md5, b.files[i].md5);
}

TEST_F(PackerTest, UpdateDirectoryHoldsOnlyChangedBundles) {
    auto t = demoTree();
    t.pack(src(), dir / "v1");
    // Three kinds of change are made: a script in a subdirectory, a resource that is new, and a
    // script in the root bundle.
    t.scripts["App/Logic/Hero.lua"] = "return 'hero v2'";
    t.resources["UI/New.txt"] = "new";
    t.scripts["GameVersion.lua"] = "return { version = '1.2.4' }";
    // The third argument is the older package to compare with, the fourth the directory that
    // receives the differing bundles.
    auto r = t.pack(src(), dir / "v2", dir / "v1", dir / "upd");
    // The manifest bundle belongs to the set because a new resource bundle has been added.
    // Unchanged bundles such as the panel and the schema must be absent.
    const std::set<std::string> expected = {BaseUtil::md5("lua_src_app_logic.bytes"),
                                            "4e6d43e1c820feecca144ed22b849d1c",
                                            BaseUtil::md5("ui_new.txt"), "mainbundles"};
    EXPECT_EQ(filesIn(dir / "upd/data"), expected);
    EXPECT_EQ(std::set<std::string>(r.changed.begin(), r.changed.end()), expected);
    // The update carries the full file list of the new package, not a list of the changed files.
    EXPECT_EQ(restest::readText(dir / "upd/datalist.bytes"),
              restest::readText(dir / "v2/StreamingAssets/datalist.bytes"));
    EXPECT_EQ(restest::readText(dir / "upd/version.txt"),
              "version=1.2.4\ndatalist=" +
                  resources::BaseUtil::md5file(dir / "upd/datalist.bytes") + "\n");
    // Packing the same tree against itself changes nothing.
    auto same = t.pack(src(), dir / "v3", dir / "v2", dir / "upd2");
    EXPECT_TRUE(same.changed.empty());
    // The data directory is created even when nothing changed; is_empty would throw if it were
    // missing.
    EXPECT_TRUE(fs::is_empty(dir / "upd2/data"));
}

TEST_F(PackerTest, StartUpScriptsJoinTheRootBundle) {
    restest::writeText(dir / "runtime/startup.lua", "-- start-up");
    // The demo tree has a script with this same path, so the two compete for one asset name in the
    // root bundle.
    restest::writeText(dir / "runtime/UpdateEnter.lua", "-- would clash");
    auto t = demoTree();
    // The options are filled in by hand because GameTree::pack does not pass on a start-up script
    // directory.
    t.write(src());
    pack::PackOptions o;
    o.source = src();
    o.out = out();
    o.runtimeLua = dir / "runtime";
    std::vector<std::string> notes;
    // The callback stores into a local by reference, which is fine as notes outlives the
    // makePackage call.
    o.warn = [&](const std::string& n) { notes.push_back(n); };
    pack::makePackage(o);
    engine::Engine eng;
    auto* rootAb =
        eng.assets().loadFromFile((data() / "4e6d43e1c820feecca144ed22b849d1c").string());
    ASSERT_NE(rootAb, nullptr);
    EXPECT_EQ(rootAb->load<engine::TextAsset>("startup.lua.bytes")->text(), "-- start-up");
    // The game's own file of the same path wins, and the tool says so.
    EXPECT_EQ(rootAb->load<engine::TextAsset>("UpdateEnter.lua.bytes")->text(),
              "return { FirstInit = function() end }");
    ASSERT_EQ(notes.size(), 2u);  // App/readme.txt skipped, UpdateEnter.lua replaced
}

struct BadTree {
    std::string what;
    restest::GameTree tree;
    std::string expect;  // part of the error text
};

TEST_F(PackerTest, RefusesFaultyTrees) {
    std::vector<BadTree> cases;
    {
        restest::GameTree t;
        t.resources["UI/a b.txt"] = "1";
        // Both names turn into "ui_a_b.txt", since a space becomes an underscore.
        t.resources["UI/a_b.txt"] = "2";
        cases.push_back({"bundle name clash", t, "same bundle name"});
    }
    {
        restest::GameTree t;
        t.scripts["App/X.lua"] = "1";
        // The directories share the bundle "lua_src_app.bytes" and both files would be
        // "X.lua.bytes" inside it. In the demo tree the same merge works because the file names
        // differ. The case needs a file system that tells App from app.
        t.scripts["app/X.lua"] = "2";
        cases.push_back({"asset name clash", t, "X.lua.bytes"});
    }
    {
        restest::GameTree t;
        t.resources["a.txt"] = "1";
        t.deps = R"({"a.txt": ["missing.txt"]})";
        cases.push_back({"unknown dependency", t, "missing.txt"});
    }
    {
        restest::GameTree t;
        t.resources["a.txt"] = "1";
        // This is valid JSON of the wrong shape, so the error is about the type and not the
        // syntax.
        t.deps = "[1,2]";
        cases.push_back({"deps not an object", t, "not a JSON object"});
    }
    {
        restest::GameTree t;
        // The extension makes the tool decode the content as an image, whereas text resources take
        // any bytes.
        t.resources["broken.png"] = "not a png";
        cases.push_back({"undecodable asset", t, "broken.png"});
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Each case has its own source directory, because writing a tree never deletes files left
        // by an earlier one.
        const std::string s = dir / ("bad" + std::to_string(i));
        try {
            cases[i].tree.pack(s, dir / ("badout" + std::to_string(i)));
            // Records a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "packed";
        } catch (const pack::PackError& e) {
            EXPECT_NE(std::string(e.what()).find(cases[i].expect), std::string::npos) << e.what();
        }
    }
}

TEST_F(PackerTest, CommandLine) {
    demoTree().write(src());
    const std::string tool = TAVRIN_PACK_TOOL;
    // std::system returns a wait status, from which WEXITSTATUS takes the exit code of the tool.
    EXPECT_EQ(WEXITSTATUS(std::system((tool + " --help > " + (dir / "help.txt")).c_str())), 0);
    const std::string help = restest::readText(dir / "help.txt");
    for (const char* word :
         {"--out", "--update-from", "--update-out", "deps.json", "datalist.bytes"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    EXPECT_EQ(WEXITSTATUS(std::system((tool + " -q " + src() + " --out " + out()).c_str())), 0);
    EXPECT_TRUE(fs::is_regular_file(data() / "mainbundles"));
    // A missing source tree is a one-line error and a failure status.
    EXPECT_NE(WEXITSTATUS(std::system((tool + " -q " + (dir / "nothing") + " --out " + out() +
                                       " 2> " + (dir / "err.txt"))
                                          .c_str())),
              0);
    // The error text was sent to a file by the shell, so the test can check the reason and not
    // just the status.
    EXPECT_NE(restest::readText(dir / "err.txt").find("no source tree"), std::string::npos);
    // --update-out without --update-from is refused by the parser.
    EXPECT_NE(
        WEXITSTATUS(std::system(
            (tool + " " + src() + " --out " + out() + " --update-out x 2>/dev/null").c_str())),
        0);
}

}  // namespace
