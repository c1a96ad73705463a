// Paths per platform identity, MD5 names and digests, and the file helpers of BaseUtil.
#include "resources/BaseUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "resources/ResMgrSettings.h"
#include "resources/ResourceError.h"

namespace fs = std::filesystem;
using resources::BaseUtil;
using resources::ResourceError;

namespace {

// Each engine directory gets its own place below root, so a path read back through BaseUtil shows
// which of them it was built from.
engine::AppInfo appFor(engine::Platform p, const std::string& root) {
    engine::AppInfo app;
    app.setPlatform(p);
    app.setDataDir(root + "/Data");
    app.setPersistentDataDir(root + "/Persist");
    app.setStreamingAssetsDir(root + "/Data/StreamingAssets");
    app.setTemporaryCacheDir(root + "/Cache");
    return app;
}

// Both expected paths are suffixes; the test puts the root in front, so one root serves for every
// row.
struct PathCase {
    engine::Platform platform;
    std::string writeable;  // below the root
    std::string local;
};

TEST(BaseUtilPaths, ComposedPerPlatformIdentity) {
    const std::string r = "/r";
    // The two mobile rows write below the persistent directory, the other three below the data
    // directory. Android alone reads its packed files from the data directory plus "!assets/"
    // instead of from the streaming assets directory.
    const std::vector<PathCase> cases = {
        {engine::Platform::Android, "/Persist/qorv_game/", "/Data!assets/"},
        {engine::Platform::IPhone, "/Persist/qorv_game/", "/Data/StreamingAssets/"},
        {engine::Platform::WindowsPlayer, "/Data/qorv_game/", "/Data/StreamingAssets/"},
        {engine::Platform::LinuxPlayer, "/Data/qorv_game/", "/Data/StreamingAssets/"},
        {engine::Platform::LinuxEditor, "/Data/qorv_game/", "/Data/StreamingAssets/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(engine::platformName(c.platform)));
        // Attaching again must drop the paths cached for the previous row, or every row after the
        // first would be compared with stale values.
        BaseUtil::Attach(appFor(c.platform, r));
        EXPECT_EQ(BaseUtil::WriteableDir(), r + c.writeable);
        EXPECT_EQ(BaseUtil::ResUpdatePath(), r + c.writeable + "update/");
        EXPECT_EQ(BaseUtil::ResUpdateDataPath(), r + c.writeable + "update/data/");
        EXPECT_EQ(BaseUtil::ResUpdateTmpPath(), r + c.writeable + "update/tmp/");
        EXPECT_EQ(BaseUtil::ResLocalPath(), r + c.local);
        EXPECT_EQ(BaseUtil::ResLocalDataPath(), r + c.local + "data/");
    }
}

TEST(BaseUtilPaths, DesktopEditorUsesTheProjectFolder) {
    // LinuxEditor is left out on purpose of the list: the table above expects it to write below
    // its data directory, as the players do.
    for (auto p : {engine::Platform::WindowsEditor, engine::Platform::MacEditor}) {
        engine::AppInfo app = appFor(p, "/r");
        app.setDataDir("/home/dev/Game/Assets");
        BaseUtil::Attach(app);
        // Cut right before "Assets": no separator is added before the application folder.
        EXPECT_EQ(BaseUtil::WriteableDir(), "/home/dev/Game/qorv_game/");
    }
}

TEST(BaseUtilPaths, ComputedOnceAndKept) {
    BaseUtil::Attach(appFor(engine::Platform::LinuxPlayer, "/first"));
    // This read fills the cache and so has to come before the setting changes.
    const std::string first = BaseUtil::ResUpdateDataPath();
    // A changed setting after the first read does not move the cached paths.
    resources::ResMgrSettings::abFileDir = "other";
    EXPECT_EQ(BaseUtil::ResUpdateDataPath(), first);
    // The setting is static and outlives the test; other tests expect "update/data/". A failed
    // EXPECT does not leave the test, so this line runs either way.
    resources::ResMgrSettings::abFileDir = "data";
}

TEST(BaseUtilPaths, EditorSettingsFollowTheEngineDirectories) {
    // No path getter is called before the checks, so attaching alone has to fill these settings.
    BaseUtil::Attach(appFor(engine::Platform::LinuxEditor, "/r"));
    EXPECT_EQ(resources::ResMgrSettings::editResDataPath, "/r/Data/StreamingAssets/data/");
    EXPECT_EQ(resources::ResMgrSettings::luaRootPath, "/r/Data/CodeScript/Lua/");
    EXPECT_EQ(resources::ResMgrSettings::luaSrcPath, "/r/Data/CodeScript/Lua/");
    EXPECT_EQ(resources::ResMgrSettings::toLuaPath, "/r/Data/CodeScript/Lua/Runtime/");
}

TEST(BaseUtilNames, AssetNamesInsideScriptBundles) {
    // The directory part is cut at either kind of slash. A name ending in ".lua" or ".pb" then
    // gains ".bytes", one already ending in ".bytes" stays as it is, and the rest gain
    // ".lua.bytes".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a/b/c.lua", "c.lua.bytes"},
        {"x.pb", "x.pb.bytes"},
        {"m.txt", "m.txt.lua.bytes"},
        {"z.bytes", "z.bytes"},
        {"Main.LUA", "Main.LUA.lua.bytes"},  // the suffix test is case-sensitive
        {"GameVersion", "GameVersion.lua.bytes"},
        {"a\\b\\Hero.lua", "Hero.lua.bytes"},
        {"app/net/proto/login.pb", "login.pb.bytes"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(BaseUtil::ToAbResName(in), out) << in;
}

TEST(BaseUtilNames, ScriptBundleNames) {
    // This is the MD5 of "lua_src.bytes", the bundle for scripts that have no directory part.
    const std::string root = "4e6d43e1c820feecca144ed22b849d1c";
    EXPECT_EQ(BaseUtil::LuaAbName("lua_src", "UpdateEnter.lua"), root);
    EXPECT_EQ(BaseUtil::LuaAbName("lua_src", "GameVersion"), root);
    EXPECT_EQ(BaseUtil::LuaAbName("lua_src", "/Top.lua"), root);  // slash only at position 0
    // Only the directory counts, not the file name: "App/Logic" is lower-cased, its slash becomes
    // an underscore, and the prefix goes in front, which gives "lua_src_app_logic.bytes" before
    // hashing.
    EXPECT_EQ(BaseUtil::LuaAbName("lua_src", "App/Logic/Hero.lua"),
              BaseUtil::md5("lua_src_app_logic.bytes"));
    EXPECT_EQ(BaseUtil::LuaAbName("lua_src", "app/logic/Other.lua"),
              BaseUtil::LuaAbName("lua_src", "App/Logic/Hero.lua"));
    EXPECT_EQ(BaseUtil::LuaAbName("lua_src", "a\\b/c.lua"), BaseUtil::md5("lua_src_a_b.bytes"));
    EXPECT_EQ(BaseUtil::LuaAbName("Lua", "Common/Util/Table.lua"),
              BaseUtil::md5("Lua_common_util.bytes"));  // the prefix keeps its case
    // With hashing off the composed name itself is visible. The switch is static too, so it has to
    // be turned back on for the tests that expect digests.
    BaseUtil::SetUseMd5FileName(false);
    EXPECT_EQ(BaseUtil::LuaAbName("lua", "Common/Util/Table.lua"), "lua_common_util.bytes");
    EXPECT_EQ(BaseUtil::LuaAbName("lua", "main.lua"), "lua.bytes");
    BaseUtil::SetUseMd5FileName(true);
}

TEST(BaseUtilNames, ResourceBundleNames) {
    // The name is lower-cased, and slashes and spaces become underscores, before it is hashed: the
    // input turns into "ui_login_panel.png", as the check with hashing off shows.
    EXPECT_EQ(BaseUtil::ToAbFileName("UI\\Login Panel.png"), "a08081f3ee01a5e0260e88719bb332c1");
    EXPECT_EQ(BaseUtil::ToAbFileName("UI/Login Panel.png"),
              BaseUtil::ToAbFileName("ui\\login_panel.PNG"));
    BaseUtil::SetUseMd5FileName(false);
    EXPECT_EQ(BaseUtil::ToAbFileName("UI\\Login Panel.png"), "ui_login_panel.png");
    // md5FileName does no normalising of its own: without hashing, the capitals, the slash and the
    // space all survive.
    EXPECT_EQ(BaseUtil::md5FileName("Keep/As Is"), "Keep/As Is");
    BaseUtil::SetUseMd5FileName(true);
    EXPECT_EQ(BaseUtil::md5FileName("lua_src.bytes"), "4e6d43e1c820feecca144ed22b849d1c");
}

TEST(BaseUtilNames, MyEndsWith) {
    EXPECT_EQ(BaseUtil::MyEndsWith("Hero", ""), "Hero");
    EXPECT_EQ(BaseUtil::MyEndsWith("Hero.lua", ".lua"), "Hero.lua");
    EXPECT_EQ(BaseUtil::MyEndsWith("Hero", ".lua"), "Hero.lua");
    // A partly matching ending counts as no match, so the whole suffix is added after ".lu".
    EXPECT_EQ(BaseUtil::MyEndsWith("Hero.lu", ".lua"), "Hero.lu.lua");
}

TEST(BaseUtilDigest, FormatsAndKnownVectors) {
    // 0x0A checks that a byte below 16 keeps its leading zero; without it the result would be
    // "aff".
    const std::vector<std::uint8_t> two = {0x0A, 0xFF};
    EXPECT_EQ(BaseUtil::FormatMd5(two), "0aff");
    // RFC 1321 test suite.
    EXPECT_EQ(BaseUtil::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(BaseUtil::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(BaseUtil::md5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(
        BaseUtil::md5(
            "12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
        "57edf4a22be3c955ac49da2e2107b67a");
    // The explicit length keeps the bytes after the NUL; built from the bare literal, the string
    // would end at "a".
    const std::string nul("a\0b", 3);
    const std::vector<std::uint8_t> bytes(nul.begin(), nul.end());
    EXPECT_EQ(BaseUtil::md5(bytes), BaseUtil::md5(std::string_view(nul)));
    // Hashing that stopped at the NUL would give the digest of "a" for both overloads, and the
    // equality check alone would not notice.
    EXPECT_NE(BaseUtil::md5(bytes), BaseUtil::md5("a"));
}

// Digests share one context object per thread: threads hashing at once must not mix states.
TEST(BaseUtilDigest, ThreadsHashingAtOnceGetTheirOwnDigests) {
    // The texts differ, so a state mixed between threads would show up as a wrong digest.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"}};
    // The workers only count mismatches, and the one assertion is made on the main thread after
    // they end.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // One thread per text, each hashing its own copy 2000 times, which makes 8000 digests in all.
    for (const auto& [text, digest] : vectors)
        threads.emplace_back([&, text = text, digest = digest] {
            for (int i = 0; i < 2000; ++i)
                if (BaseUtil::md5(text) != digest) ++wrong;
        });
    // Joining comes before the counter is read, and before the locals that the threads use by
    // reference go away.
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(BaseUtilDigest, FileDigestAcrossChunkBoundaries) {
    restest::TempDir dir;
    // Larger than one read chunk, so the digest is fed in several pieces.
    std::string big((1 << 20) * 2 + 17, '\0');
    // The multiplier is odd, so the pattern runs through all 256 byte values, NUL included.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + 7);
    restest::writeText(dir / "big.bin", big);
    // The expected digest comes from hashing the same bytes in one call, so it does not depend on
    // how the file is cut into pieces.
    EXPECT_EQ(BaseUtil::md5file(dir / "big.bin"), BaseUtil::md5(std::string_view(big)));
    restest::writeText(dir / "empty", "");
    EXPECT_EQ(BaseUtil::md5file(dir / "empty"), "d41d8cd98f00b204e9800998ecf8427e");
    // A missing file is an error, unlike an empty one, which has the digest of the empty string.
    EXPECT_THROW(BaseUtil::md5file(dir / "missing"), ResourceError);
}

class BaseUtilFiles : public ::testing::Test {
protected:
    // The attached paths are shared by the whole process, so each test points them at its own temp
    // directory. The writeable directory is then Data/qorv_game/ below it.
    void SetUp() override { BaseUtil::Attach(appFor(engine::Platform::LinuxPlayer, dir.path())); }
    restest::TempDir dir;
};

TEST_F(BaseUtilFiles, ReadFileOfMissingNamesIsEmpty) {
    // Neither the writeable directory nor the file exists yet.
    EXPECT_EQ(BaseUtil::ReadFile("_v_base"), "");
    // From here on the directory exists and only the file is missing, which is the second way to
    // get an empty result.
    BaseUtil::EnsureDir(BaseUtil::WriteableDir());
    EXPECT_EQ(BaseUtil::ReadFile("_v_base"), "");
}

TEST_F(BaseUtilFiles, WriteFileCreatesAndReplaces) {
    BaseUtil::WriteFile("_v_base", "01.01.01");
    EXPECT_EQ(BaseUtil::ReadFile("_v_base"), "01.01.01");
    // The new text is shorter than the old one, so a write that did not cut the file would leave
    // "21.01.01".
    BaseUtil::WriteFile("_v_base", "2");
    EXPECT_EQ(BaseUtil::ReadFile("_v_base"), "2");
    EXPECT_EQ(restest::readText(BaseUtil::WriteableDir() + "_v_base"), "2");
    // Only the target is left: no scratch files beside it.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(BaseUtil::WriteableDir()), fs::directory_iterator()),
        1);
}

TEST_F(BaseUtilFiles, WriteFileIntoAMissingSubDirectoryFails) {
    // WriteFile creates the writeable directory itself but no directories named inside the path.
    // SaveFileToUpdateDir differs: it creates "deep/er" in the next test.
    EXPECT_THROW(BaseUtil::WriteFile("no/such/dir.txt", "x"), ResourceError);
}

TEST_F(BaseUtilFiles, SaveFileToUpdateDir) {
    // The NUL inside the payload shows that the length comes from the vector and not from a
    // terminator.
    const std::vector<std::uint8_t> a = {1, 2, 3, 0, 4};
    BaseUtil::SaveFileToUpdateDir("abc", "data", a);
    EXPECT_EQ(restest::readText(BaseUtil::ResUpdateDataPath() + "abc"),
              std::string("\1\2\3\0\4", 5));
    const std::vector<std::uint8_t> b = {9};
    BaseUtil::SaveFileToUpdateDir("abc", "data", b);
    EXPECT_EQ(restest::readText(BaseUtil::ResUpdateDataPath() + "abc"), "\x09");
    // An empty subdirectory means the update directory itself.
    BaseUtil::SaveFileToUpdateDir("datalist.bytes", "", b);
    EXPECT_TRUE(fs::is_regular_file(BaseUtil::ResUpdatePath() + "datalist.bytes"));
    BaseUtil::SaveFileToUpdateDir("x", "deep/er", b);
    EXPECT_TRUE(fs::is_regular_file(BaseUtil::ResUpdatePath() + "deep/er/x"));
}

TEST_F(BaseUtilFiles, FileSize) {
    restest::writeText(dir / "f", std::string(1234, 'x'));
    EXPECT_EQ(BaseUtil::FileSize(dir / "f"), 1234);
    EXPECT_THROW(BaseUtil::FileSize(dir / "missing"), ResourceError);
}

TEST_F(BaseUtilFiles, DeleteDirAndFileTakeTheirMetaFiles) {
    restest::writeText(dir / "x/tmp/inner/f", "1");
    restest::writeText(dir / "x/tmp.meta", "m");
    // The meta name is the path without its last character plus ".meta": here the slash goes,
    // which gives "x/tmp.meta".
    BaseUtil::DeleteDir(dir / "x/tmp/");
    EXPECT_FALSE(fs::exists(dir / "x/tmp"));
    EXPECT_FALSE(fs::exists(dir / "x/tmp.meta"));
    // For files too the last character is dropped before ".meta" is added.
    restest::writeText(dir / "a.txt", "1");
    // Dropping the last character of "a.txt" leads to this name, so it is removed while
    // "a.txt.meta" stays.
    restest::writeText(dir / "a.tx.meta", "m");
    restest::writeText(dir / "a.txt.meta", "kept");
    BaseUtil::DeleteFile(dir / "a.txt");
    EXPECT_FALSE(fs::exists(dir / "a.txt"));
    EXPECT_FALSE(fs::exists(dir / "a.tx.meta"));
    EXPECT_TRUE(fs::exists(dir / "a.txt.meta"));
    // Missing targets are no error, and a missing target keeps its meta file.
    restest::writeText(dir / "gone.meta", "m");
    // Both "gone/" and "gonex" lead to "gone.meta", so one meta file serves to check both calls.
    EXPECT_NO_THROW(BaseUtil::DeleteDir(dir / "gone/"));
    EXPECT_NO_THROW(BaseUtil::DeleteFile(dir / "gonex"));
    EXPECT_TRUE(fs::exists(dir / "gone.meta"));
}

TEST_F(BaseUtilFiles, EnsureDirsCreatesTheTreeAndEmptiesScratch) {
    restest::writeText(BaseUtil::ResUpdateTmpPath() + "old", "1");
    // The data directory is not emptied like the scratch directory: a partial file with this kind
    // of name goes, while the finished "abc" beside it must survive.
    restest::writeText(BaseUtil::ResUpdateDataPath() + ".tavrin-tmp-abc.Xy12Zq", "partial");
    restest::writeText(BaseUtil::ResUpdateDataPath() + "abc", "whole");
    BaseUtil::EnsureDirs();
    EXPECT_TRUE(fs::is_directory(BaseUtil::ResUpdateDataPath()));
    EXPECT_TRUE(fs::is_directory(BaseUtil::ResUpdateTmpPath()));
    EXPECT_TRUE(fs::is_empty(BaseUtil::ResUpdateTmpPath()));
    EXPECT_FALSE(fs::exists(BaseUtil::ResUpdateDataPath() + ".tavrin-tmp-abc.Xy12Zq"));
    EXPECT_EQ(restest::readText(BaseUtil::ResUpdateDataPath() + "abc"), "whole");
}

// Names from a server file list must never reach outside their base directory.
TEST_F(BaseUtilFiles, HostileNamesWriteAndReadNothing) {
    BaseUtil::EnsureDirs();
    restest::writeText(dir / "secret", "do not read");
    // The directory x really exists, so names that step through it are not refused merely because
    // it is missing. The file also serves the accepted read at the end.
    restest::writeText(BaseUtil::WriteableDir() + "x/secret", "inner");
    // Slashes as such are allowed in these names. Refused are parent steps, absolute paths, drive
    // letters, NUL bytes and the empty name, with backslashes treated as separators.
    const std::vector<std::string> hostilePaths = {
        "../secret",
        "..",
        "x/../../secret",
        "/etc/passwd",
        "\\secret",
        "..\\secret",
        "x\\..\\..\\secret",
        std::string("ev\0il", 5),
        "C:secret",
        "C:\\secret",
        "",
        "x/..",
    };
    // The file name must be a single component, so "sub/evil" is refused here although a
    // subdirectory may have several.
    const std::vector<std::string> hostileFileNames = {
        "sub/evil", "sub\\evil", ".", "..", "../evil", "/evil", std::string("a\0b", 3), "",
    };
    // The empty string is not in this list because it is a valid subdirectory.
    const std::vector<std::string> hostileDirs = {
        "..", "../x", "/abs", "a/../..", "\\abs", "..\\..", std::string("d\0", 2), "C:\\d",
    };
    // Comparing the tree before and after catches a call that throws but has already created a
    // directory or a scratch file.
    const auto before = restest::snapshot(dir.path());
    const std::vector<std::uint8_t> payload = {'p'};
    for (const auto& name : hostilePaths) {
        SCOPED_TRACE(name);
        EXPECT_THROW(BaseUtil::WriteFile(name, "p"), ResourceError);
        // Reading has to throw here; the empty result of a merely missing file would hide the
        // refusal.
        EXPECT_THROW(BaseUtil::ReadFile(name), ResourceError);
    }
    for (const auto& name : hostileFileNames) {
        SCOPED_TRACE(name);
        // The subdirectory is a valid one, so only the file name can cause the error; the next
        // loop turns this round with the valid name "f".
        EXPECT_THROW(BaseUtil::SaveFileToUpdateDir(name, "data", payload), ResourceError);
    }
    for (const auto& sub : hostileDirs) {
        SCOPED_TRACE(sub);
        EXPECT_THROW(BaseUtil::SaveFileToUpdateDir("f", sub, payload), ResourceError);
    }
    EXPECT_EQ(restest::snapshot(dir.path()), before);
    // The error names the refused name and why.
    try {
        BaseUtil::SaveFileToUpdateDir("../evil", "data", payload);
        // Reached only when nothing was thrown.
        FAIL();
    } catch (const ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("\"../evil\""), std::string::npos) << e.what();
    }
    // Harmless relative names still work.
    EXPECT_NO_THROW(BaseUtil::ReadFile("x/secret"));
    EXPECT_EQ(BaseUtil::ReadFile("x/secret"), "inner");
    // A name may begin with two dots; only a component that is exactly ".." is a parent step.
    EXPECT_NO_THROW(BaseUtil::WriteFile("x/..name", "ok"));
}

}  // namespace
