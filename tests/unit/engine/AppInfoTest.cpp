// Platform names, the editor flag and settable directories.
#include <gtest/gtest.h>

#include "platform/engine/AppInfo.h"
#include "platform/engine/Screen.h"

using namespace engine;

// Checks the mapping between platforms and their names in both directions, the editor flag, and
// values that are simply stored and read back. The flag has two sources: it follows the platform
// until setEditor gives it a value of its own. The steps of the flag test therefore depend on
// their order, while each test starts with a fresh AppInfo.
TEST(AppInfo, PlatformNamesRoundTrip) {
    struct Case {
        Platform p;
        const char* name;
        bool editor;
    } cases[] = {
        {Platform::Android, "android", false},
        {Platform::IPhone, "iphone", false},
        {Platform::WindowsPlayer, "windows-player", false},
        {Platform::WindowsEditor, "windows-editor", true},
        {Platform::MacEditor, "mac-editor", true},
        {Platform::LinuxPlayer, "linux-player", false},
        {Platform::LinuxEditor, "linux-editor", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platformName(c.p), c.name);
        EXPECT_EQ(parsePlatform(c.name), c.p);
        EXPECT_EQ(isEditorPlatform(c.p), c.editor) << c.name;
    }
    // Parsing wants the exact name: other capitals, an underscore for the hyphen, a bare prefix or
    // a trailing space gives no platform.
    for (const char* bad : {"", "Android", "linux", "windows_player", "iphone "})
        EXPECT_FALSE(parsePlatform(bad).has_value()) << bad;
}

TEST(AppInfo, EditorFlagFollowsPlatformUntilOverridden) {
    AppInfo app;
    EXPECT_EQ(app.platform(), Platform::LinuxPlayer);
    EXPECT_FALSE(app.isEditor());
    app.setPlatform(Platform::MacEditor);
    EXPECT_TRUE(app.isEditor());
    // The override changes the flag alone, and platform() goes on reporting MacEditor.
    app.setEditor(false);
    EXPECT_FALSE(app.isEditor());
    EXPECT_EQ(app.platform(), Platform::MacEditor);
    app.setPlatform(Platform::Android);
    EXPECT_FALSE(app.isEditor());
    EXPECT_TRUE(app.isMobile());
    // The override also works the other way: Android is no editor platform, yet the flag now reads
    // true.
    app.setEditor(true);
    EXPECT_TRUE(app.isEditor());
}

TEST(AppInfo, DirectoriesAndScreenAreSettable) {
    AppInfo app;
    app.setDataDir("pkg/data");
    app.setPersistentDataDir("home/save");
    app.setStreamingAssetsDir("pkg/data/StreamingAssets");
    app.setTemporaryCacheDir("tmp/cache");
    EXPECT_EQ(app.dataDir(), "pkg/data");
    EXPECT_EQ(app.persistentDataDir(), "home/save");
    EXPECT_EQ(app.streamingAssetsDir(), "pkg/data/StreamingAssets");
    EXPECT_EQ(app.temporaryCacheDir(), "tmp/cache");
    Screen screen;
    screen.setSize(1136, 640);
    EXPECT_EQ(screen.width(), 1136);
    EXPECT_EQ(screen.height(), 640);
    screen.setHeight(720);
    EXPECT_EQ(screen.height(), 720);
}
