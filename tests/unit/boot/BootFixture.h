// An engine in an editor identity on a temporary data directory whose editor script folder
// holds the binding layer's start-up scripts, with the log captured.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "boot/AbLuaMgrSettings.h"
#include "platform/engine/AppInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "resources/ResMgrSettings.h"

namespace boot_test {

// Builds a throwaway project on disk and points an engine at it, so that tests can run real
// scripts without touching the source tree. Tests add scripts with script(), run the engine and
// look for log lines with count(). Some settings are static and outlive a fixture, so the
// constructor sets them again each time.
class BootFixture {
public:
    explicit BootFixture(engine::Platform platform = engine::Platform::LinuxEditor) {
        std::random_device rd;
        // The random number keeps tests that run at the same time in separate folders.
        root =
            std::filesystem::temp_directory_path() / ("tavrin-boot-unit-" + std::to_string(rd()));
        // The recursive copy below creates Runtime itself but not the folders above it.
        std::filesystem::create_directories(root / "data/CodeScript/Lua");
        std::filesystem::copy(std::filesystem::path(TAVRIN_SOURCE_DIR) / "lua",
                              root / "data/CodeScript/Lua/Runtime",
                              std::filesystem::copy_options::recursive);
        // Cleared first, since clearing afterwards would remove the capture too.
        engine.log().clearSinks();
        log = engine.log().capture();
        engine.app().setPlatform(platform);
        engine.app().setDataDir((root / "data").string());
        engine.app().setStreamingAssetsDir((root / "data/StreamingAssets").string());
        engine.app().setPersistentDataDir((root / "persistent").string());
        engine.app().setTemporaryCacheDir((root / "cache").string());
        // Is handed engine.app(), so the platform and the folders are filled in before this call.
        resources::ResMgrSettings::FillEngineSettings(engine.app());
        resources::ResMgrSettings::useEditorRes = true;
        resources::ResMgrSettings::useLuaCode = true;
        resources::ResMgrSettings::useUpdateRes = true;
        boot::AbLuaMgrSettings::luaUrl.reset();
    }
    ~BootFixture() {
        // With an error code a failed removal is ignored instead of throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void script(const std::string& name, const std::string& text) const {
        auto path = root / "data/CodeScript/Lua" / name;
        // Names may contain folders, as in "App/Logic/Test/TestMain.lua". An existing file is
        // replaced.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    int count(const std::string& line) const {
        int n = 0;
        // Counts whole lines, so the level prefix such as "[E] " is part of the text to match.
        for (const auto& l : log->lines()) n += l == line;
        return n;
    }

    std::filesystem::path root;
    // Declared after root: destroyed (with every component) before the files go.
    engine::Engine engine;
    std::shared_ptr<engine::CaptureLogSink> log;
};

}  // namespace boot_test
