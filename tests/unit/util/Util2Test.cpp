// The clock under different time zones and the packed-content reader per platform.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/engine/AppInfo.h"
#include "platform/engine/Log.h"
#include "util/Util2.h"

namespace {

namespace fs = std::filesystem;
using engine::Platform;
using util::Util2;

// Runs `body` with TZ set to `zone`, restoring the previous zone afterwards.
template <class F>
void withTimeZone(const char* zone, F body) {
    const char* old = std::getenv("TZ");
    // The value is copied before setenv, which may invalidate the pointer from getenv. Afterwards
    // old only tells whether TZ was set at all.
    std::string saved = old ? old : "";
    setenv("TZ", zone, 1);
    // The C library takes up the changed zone here, and the call at the end does the same for the
    // restored one.
    tzset();
    body();
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Util2Clock, NowSecFollowsTheLocalOffsetFromEightHours) {
    withTimeZone("Asia/Shanghai", [] {
        auto unix = static_cast<int64_t>(std::time(nullptr));
        EXPECT_NEAR(static_cast<double>(unix), Util2::NowSec(), 1.0);
        // The reference is in whole seconds, so up to 999 ms of difference is normal, and the
        // margin adds room for the time between the two calls.
        EXPECT_NEAR(unix * 1000.0, Util2::NowSecMill(), 1500.0);
    });
    withTimeZone("UTC", [] {
        auto unix = static_cast<int64_t>(std::time(nullptr));
        // The result is Unix time plus the local offset minus 8 hours: Shanghai gives 28800 -
        // 28800 = 0, and UTC gives 0 - 28800.
        EXPECT_NEAR(static_cast<double>(unix - 28800), Util2::NowSec(), 1.0);
        EXPECT_NEAR((unix - 28800) * 1000.0, Util2::NowSecMill(), 1500.0);
    });
}

TEST(Util2Content, ContentPathPerPlatform) {
    engine::AppInfo app;
    app.setDataDir("/opt/game");
    struct Case {
        Platform platform;
        const char* expected;
    } cases[] = {
        {Platform::WindowsEditor, "file:///opt/game/"},
        {Platform::MacEditor, "file:///opt/game/"},
        {Platform::IPhone, "file:///opt/game/Raw/"},
        {Platform::Android, "jar:file:///opt/game!/assets/"},
        {Platform::LinuxPlayer, "file:///opt/game/StreamingAssets/"},
        {Platform::WindowsPlayer, "file:///opt/game/StreamingAssets/"},
        {Platform::LinuxEditor, "file:///opt/game/StreamingAssets/"},
    };
    for (const auto& c : cases) {
        // The path is worked out from the app on each call, so one object can change platform
        // without a reset in between.
        app.setPlatform(c.platform);
        EXPECT_EQ(c.expected, Util2::contentPathFor(app)) << engine::platformName(c.platform);
    }
}

struct Util2ReadBytes : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("tavrin-util2-" + std::to_string(::getpid()));
    engine::Log log{false};
    // The log shares ownership of the sink, so this pointer stays good after SetUp's own reference
    // ends.
    engine::CaptureLogSink* capture = nullptr;
    void SetUp() override {
        fs::create_directories(dir / "StreamingAssets");
        std::ofstream(dir / "StreamingAssets/hello.txt", std::ios::binary)
            << std::string("hi\0there", 8);
        auto sink = std::make_shared<engine::CaptureLogSink>();
        capture = sink.get();
        log.addSink(sink);
        Util2::resetAppContentPathForTests();
    }
    void TearDown() override {
        Util2::resetAppContentPathForTests();
        fs::remove_all(dir);
    }
};

TEST_F(Util2ReadBytes, ReadsPackedFilesAndLogsOneLineForMissingOnes) {
    engine::AppInfo app;
    app.setDataDir(dir.string());
    auto bytes = Util2::ReadBytes(app, log, "hello.txt");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string("hi\0there", 8), *bytes);
    EXPECT_FALSE(Util2::ReadBytes(app, log, "missing.txt"));
    // A single line also shows that the successful read before it logged nothing.
    ASSERT_EQ(1u, capture->lines().size());
    EXPECT_EQ(0u, capture->lines()[0].rfind("[E] 读取数据异常: ", 0)) << capture->lines()[0];
}

TEST_F(Util2ReadBytes, AndroidReadsTheEntryInsideThePackage) {
    fs::path apk = dir / "game.apk";
    int err = 0;
    zip_t* z = zip_open(apk.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(nullptr, z);
    // The zip source refers to this buffer without copying it, so it must live until zip_close has
    // written the archive.
    static const char kBody[] = "packed";
    zip_source_t* src = zip_source_buffer(z, kBody, sizeof kBody - 1, 0);
    // The entry name carries the assets/ prefix that the content path adds on Android; callers ask
    // for data/list.txt.
    ASSERT_GE(zip_file_add(z, "assets/data/list.txt", src, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(0, zip_close(z));

    engine::AppInfo app;
    app.setPlatform(Platform::Android);
    // On Android the data directory is the package file itself, and the reader looks inside it.
    app.setDataDir(apk.string());
    auto bytes = Util2::ReadBytes(app, log, "data/list.txt");
    ASSERT_TRUE(bytes);
    EXPECT_EQ("packed", *bytes);
    EXPECT_FALSE(Util2::ReadBytes(app, log, "data/none.txt"));
    EXPECT_EQ(1u, capture->lines().size());
}

}  // namespace
