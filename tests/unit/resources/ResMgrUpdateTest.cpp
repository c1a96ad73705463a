// Hot-update side of the resource manager on real packages: re-initialisation and its log
// lines, the update set and precedence, the file list, the hashing routine, and crash safety
// of update files.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "CrashPayloads.h"
#include "ResFixture.h"
#include "platform/engine/TextAsset.h"
#include "resources/AtomicFile.h"
#include "resources/ResourceError.h"
#include "resources/ScriptBundleNames.h"

extern char** environ;

namespace fs = std::filesystem;
using resources::BaseUtil;
using resources::ResMgr;

namespace {

restest::GameTree smallTree(const std::string& loneText = "lone v1") {
    restest::GameTree t;
    t.scripts["UpdateEnter.lua"] = "return {}";
    t.resources["Lone.txt"] = loneText;
    t.resources["UI/Hero.prefab"] = restest::prefabJson("Hero");
    t.resources["UI/sheet.txt"] = "sheet";
    t.deps = R"({"UI/Hero.prefab": ["UI/sheet.txt"]})";
    return t;
}

std::string textOf(engine::Object* o) {
    auto* t = dynamic_cast<engine::TextAsset*>(o);
    return t ? std::string(t->text()) : std::string("<none>");
}

class ResMgrUpdate : public restest::ResFixture {
protected:
    // Packs `tree` into a second package and returns its data folder.
    std::string otherPackage(const restest::GameTree& tree, const std::string& name) {
        tree.pack(dir / (name + "-src"), dir / name);
        return dir / (name + "/StreamingAssets/data/");
    }
    std::string upd(const std::string& file) const { return BaseUtil::ResUpdateDataPath() + file; }
    const std::string lone = BaseUtil::ToAbFileName("Lone.txt");
};

struct MarkerCase {
    std::string what;
    std::optional<std::string> marker;  // none: no marker file
    bool entryDownloaded;
    std::vector<std::string> lines;
    bool entryKept;
};

TEST_F(ResMgrUpdate, BaseVersionMarker) {
    install(smallTree());
    const std::vector<MarkerCase> cases = {
        {"missing marker", std::nullopt, true, {"[I] 不同底层版本", "[I] 删除入口lua包"}, false},
        {"missing marker, no entry",
         std::nullopt,
         false,
         {"[I] 不同底层版本", "[I] 入口lua包不存在"},
         false},
        {"empty marker", "", true, {"[I] 不同底层版本", "[I] 删除入口lua包"}, false},
        {"other version", "00.09.00", true, {"[I] 不同底层版本", "[I] 删除入口lua包"}, false},
        {"same version", "01.01.01", true, {"[I] 相同底层版本"}, true},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(BaseUtil::WriteableDir() + "_v_base");
        if (c.marker) BaseUtil::WriteFile("_v_base", *c.marker);
        const std::vector<std::uint8_t> entry = {'e'};
        fs::remove(upd(resources::kBasePkgAbName));
        if (c.entryDownloaded)
            BaseUtil::SaveFileToUpdateDir(resources::kBasePkgAbName, "data", entry);
        commitUpdate();
        log->clear();
        ResMgr::ReInitMgr();
        for (const auto& line : c.lines) EXPECT_TRUE(logged(line)) << line;
        EXPECT_EQ(logged("[I] 相同底层版本"), c.entryKept);
        EXPECT_EQ(fs::exists(upd(resources::kBasePkgAbName)), c.entryKept && c.entryDownloaded);
        // The deleted entry bundle is not in the new update set: the packed one is used.
        EXPECT_EQ(ResMgr::IsExistsUpdate(resources::kBasePkgAbName),
                  c.entryKept && c.entryDownloaded);
    }
}

TEST_F(ResMgrUpdate, UpdatedBundlesTakePrecedence) {
    install(smallTree());
    const std::string v2 = otherPackage(smallTree("lone v2"), "v2");
    start();
    EXPECT_EQ(textOf(ResMgr::LoadPrefab("Lone.txt", false)), "lone v1");
    ResMgr::UnloadResFalse("Lone.txt");
    fs::copy_file(v2 + lone, upd(lone));
    // Present on disk but not yet in the update set: still the packed copy.
    EXPECT_FALSE(ResMgr::IsExistsUpdate(lone));
    EXPECT_EQ(textOf(ResMgr::LoadPrefab("Lone.txt", false)), "lone v1");
    // Nor before the update is completed by its file list.
    ResMgr::ReInitMgr();
    EXPECT_FALSE(ResMgr::IsExistsUpdate(lone));
    commitUpdate();
    ResMgr::ReInitMgr();
    EXPECT_TRUE(ResMgr::IsExistsUpdate(lone));
    EXPECT_EQ(textOf(ResMgr::LoadPrefab("Lone.txt", false)), "lone v2");
    EXPECT_EQ(mgr->GetSrcFilePath(lone, resources::ResType::common), upd(lone));
}

TEST_F(ResMgrUpdate, DownloadAddedToTheSetIsReadAtOnce) {
    install(smallTree());
    const std::string v2 = otherPackage(smallTree("lone v3"), "v3");
    start();
    const std::string bytes = restest::readText(v2 + lone);
    BaseUtil::SaveFileToUpdateDir(lone, "data",
                                  std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ResMgr::Add2Update(lone);
    ResMgr::Add2Update(lone);
    EXPECT_EQ(mgr->updateSet().size(), 1u);
    EXPECT_EQ(textOf(ResMgr::LoadPrefab("Lone.txt", false)), "lone v3");
}

TEST_F(ResMgrUpdate, ReInitUnloadsEveryBundleButKeepsTakenAssets) {
    install(smallTree());
    start();
    engine::Object* hero = ResMgr::LoadPrefab("UI/Hero.prefab", false);
    ASSERT_NE(hero, nullptr);
    engine::Ref<engine::Object> heroRef(hero);
    EXPECT_EQ(mgr->recordCount(), 2u);
    ResMgr::ReInitMgr();
    EXPECT_EQ(mgr->recordCount(), 0u);
    EXPECT_EQ(eng.assets().bundles().size(), 0u);
    EXPECT_TRUE(heroRef);
    EXPECT_NE(mgr->manifestAsset(), nullptr);
}

TEST_F(ResMgrUpdate, CorruptUpdatedManifestFallsBackToThePackedOne) {
    install(smallTree());
    start();
    restest::writeText(upd("mainbundles"), "this is not a bundle");
    log->clear();
    ResMgr::ReInitMgr();
    EXPECT_FALSE(logged("[E] 资源清单文件没有找到"));
    ASSERT_NE(mgr->manifestAsset(), nullptr);
    EXPECT_NE(ResMgr::LoadPrefab("UI/Hero.prefab", false), nullptr);
    EXPECT_EQ(refCount("UI/sheet.txt"), 1);
}

TEST_F(ResMgrUpdate, UpdatedManifestWins) {
    restest::GameTree t = smallTree();
    install(t);
    t.deps = R"({"UI/Hero.prefab": ["UI/sheet.txt", "Lone.txt"]})";
    const std::string v2 = otherPackage(t, "v2");
    start();
    fs::copy_file(v2 + "mainbundles", upd("mainbundles"));
    commitUpdate();
    ResMgr::ReInitMgr();
    ASSERT_NE(ResMgr::LoadPrefab("UI/Hero.prefab", false), nullptr);
    EXPECT_EQ(refCount("Lone.txt"), 1);
    // In the editor with the update directory switched off, the packed manifest is read.
    eng.app().setPlatform(engine::Platform::LinuxEditor);
    ResMgr::useUpdateRes = false;
    ResMgr::ReInitMgr();
    ResMgr::useUpdateRes = true;
    EXPECT_EQ(
        mgr->manifestAsset()->allDependencies(BaseUtil::ToAbFileName("UI/Hero.prefab")).size(), 1u);
}

TEST_F(ResMgrUpdate, WithoutAManifest) {
    install(smallTree());
    fs::remove(dataDir() + "/StreamingAssets/data/mainbundles");
    start();
    EXPECT_TRUE(logged("[E] 资源清单文件没有找到"));
    EXPECT_EQ(mgr->manifestAsset(), nullptr);
    // Dependency lists are unknown: a synchronous load fails with an error to the caller...
    EXPECT_THROW(ResMgr::LoadPrefab("UI/Hero.prefab", false), resources::ResourceError);
    // ...and an asynchronous one stops without calling back.
    bool called = false;
    ResMgr::LoadAnyAsync(
        "UI/Hero.prefab", [&](engine::Object*, const std::string&) { called = true; }, 0, false,
        true);
    steps(5);
    EXPECT_FALSE(called);
}

TEST_F(ResMgrUpdate, FileList) {
    auto report = install(smallTree());
    const std::string packedText = pack::fileListText(report.files);
    start();
    EXPECT_EQ(ResMgr::GetCurFileListStr(false), packedText);
    // An updated list in the update root is preferred, unless the packed one is forced.
    restest::GameTree v2tree = smallTree("lone v2");
    auto r2 = v2tree.pack(dir / "v2-src", dir / "v2");
    fs::copy_file(dir / "v2/StreamingAssets/datalist.bytes",
                  BaseUtil::ResUpdatePath() + "datalist.bytes");
    const std::string updatedText = pack::fileListText(r2.files);
    ASSERT_NE(updatedText, packedText);
    EXPECT_EQ(ResMgr::GetCurFileListStr(false), updatedText);
    EXPECT_EQ(ResMgr::GetCurFileListStr(true), packedText);
    eng.app().setPlatform(engine::Platform::LinuxEditor);
    ResMgr::useUpdateRes = false;
    EXPECT_EQ(ResMgr::GetCurFileListStr(false), packedText);
    ResMgr::useUpdateRes = true;
    eng.app().setPlatform(engine::Platform::LinuxPlayer);
    // A list that is not a bundle is an error raised to the caller.
    restest::writeText(BaseUtil::ResUpdatePath() + "datalist.bytes", "garbage");
    EXPECT_THROW(ResMgr::GetCurFileListStr(false), resources::ResourceError);
    EXPECT_EQ(eng.assets().bundles().size(), 0u);
}

TEST_F(ResMgrUpdate, HashesOfUpdatedFilesOnePerFrame) {
    install(smallTree());
    start();
    const std::map<std::string, std::string> files = {
        {"a1", "one"}, {"b2", "two"}, {"c3", "three"}};
    for (const auto& [name, text] : files) restest::writeText(upd(name), text);
    std::vector<double> progress;
    std::vector<std::string> result;
    int finals = 0;
    std::vector<std::int64_t> frames;
    ResMgr::GetResMd5Info([&](double p, const std::vector<std::string>* list) {
        frames.push_back(eng.clock().frameCount());
        if (list) {
            ++finals;
            result = *list;
            EXPECT_EQ(p, 1);
        } else {
            progress.push_back(p);
        }
    });
    runUntil([&] { return finals > 0; });
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[0], 0.0);
    EXPECT_EQ(progress[1], static_cast<double>(1.0f / 3.0f));  // single precision, as specified
    EXPECT_EQ(progress[2], static_cast<double>(2.0f / 3.0f));
    ASSERT_EQ(finals, 1);
    // One file per frame: the calls fall on four consecutive frames.
    ASSERT_EQ(frames.size(), 4u);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(frames[i], frames[i - 1] + 1);
    std::sort(result.begin(), result.end());
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0], "a1|" + BaseUtil::md5("one"));
    EXPECT_EQ(result[2], "c3|" + BaseUtil::md5("three"));
}

TEST_F(ResMgrUpdate, HashesOfAnEmptyUpdateDirectoryComeAtOnce) {
    install(smallTree());
    start();
    std::optional<std::size_t> entries;
    ResMgr::GetResMd5Info([&](double p, const std::vector<std::string>* list) {
        EXPECT_EQ(p, 1);
        if (list) entries = list->size();
    });
    EXPECT_EQ(entries, 0u);
}

// A writer process killed at random points while it replaces an update bundle: after every
// kill a re-initialisation finds the old or the new bundle whole, never a cut one.
TEST_F(ResMgrUpdate, KilledWriterNeverLeavesATruncatedBundle) {
    install(smallTree());
    start();
    const auto payloads = restest::crashPayloads();
    const std::string name = "0123456789abcdef0123456789abcdef";
    BaseUtil::SaveFileToUpdateDir(name, "data", payloads[0]);
    commitUpdate();  // the first content is the completed update's
    const std::string md5a = BaseUtil::md5(payloads[0]), md5b = BaseUtil::md5(payloads[1]);
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(0, 12000);
    const std::string data = dataDir();
    int sawB = 0, cutShort = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) {
        std::string exe = TAVRIN_CRASH_WRITER, dataArg = data, nameArg = name;
        char* argv[] = {exe.data(), dataArg.data(), nameArg.data(), nullptr};
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the writer did not start";
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        for (const auto& e : fs::directory_iterator(BaseUtil::ResUpdateDataPath()))
            if (resources::isAtomicTempName(e.path().filename().string())) ++cutShort;
        // The next start-up: scratch files go, the update set is rebuilt from the folder.
        BaseUtil::EnsureDirs();
        ResMgr::ReInitMgr();
        const std::string got = BaseUtil::md5file(upd(name));
        ASSERT_TRUE(got == md5a || got == md5b) << "kill " << i << ": a cut file";
        // Only the content the file list names counts as updated.
        ASSERT_EQ(ResMgr::IsExistsUpdate(name), got == md5a) << "kill " << i;
        ASSERT_EQ(mgr->updateSet().size(), got == md5a ? 1u : 0u) << "kill " << i;
        if (got == md5b) ++sawB;
    }
    // Writes did complete (the content changed), and some kills landed in the middle of one
    // (they left a scratch file behind), so the check above did meet cut writes.
    EXPECT_GT(sawB, 0);
    EXPECT_GT(cutShort, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

}  // namespace

namespace {

// The update's file list is its commit point: files of an update cut short before it was
// saved count for nothing, and neither do those of a later update cut short over a completed
// one; the game is then wholly the installed package, never a mix.
TEST_F(ResMgrUpdate, OnlyACompletedUpdateCounts) {
    install(smallTree());
    const std::string v2 = otherPackage(smallTree("lone v2"), "v2");
    const std::string v3 = otherPackage(smallTree("lone v3"), "v3");
    start();
    auto loneText = [&] {
        std::string t = textOf(ResMgr::LoadPrefab("Lone.txt", false));
        ResMgr::UnloadResFalse("Lone.txt");
        return t;
    };
    fs::copy_file(v2 + this->lone, upd(this->lone));
    ResMgr::ReInitMgr();
    EXPECT_TRUE(mgr->updateSet().empty());
    EXPECT_TRUE(logged("[I] no completed update: 1 file(s) in the update directory ignored"));
    EXPECT_EQ(loneText(), "lone v1");
    commitUpdate();
    ResMgr::ReInitMgr();
    EXPECT_EQ(mgr->updateSet().size(), 1u);
    EXPECT_EQ(loneText(), "lone v2");
    // A later update replaces the file, and is killed before its file list is saved.
    fs::copy_file(v3 + this->lone, upd(this->lone), fs::copy_options::overwrite_existing);
    log->clear();
    ResMgr::ReInitMgr();
    EXPECT_TRUE(mgr->updateSet().empty());
    EXPECT_TRUE(logged("[I] update directory does not match its file list (" + this->lone +
                       "): an unfinished update; updated files ignored"));
    EXPECT_EQ(loneText(), "lone v1");
    // The next online run completes it.
    commitUpdate();
    ResMgr::ReInitMgr();
    EXPECT_EQ(loneText(), "lone v3");
}

}  // namespace
