// tavrin-client's run: engine from the options, the first scene with "UI Root" and the boot
// object, then the frame loop.
#include "boot/Client.h"

#include <cstdio>
#include <filesystem>

#include "boot/BootLinks.h"
#include "boot/Main.h"
#include "platform/engine/AppInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/gui/GuiFields.h"
#include "platform/gui/UiCamera.h"
#include "platform/natives/CrashReporter.h"
#include "platform/tween/TweenManager.h"
#include "resources/ResMgrSettings.h"
#include "ui/UiFields.h"

namespace boot {

namespace {

constexpr const char* kFirstScene = "Main";

void setUp(engine::Engine& e, const ClientConfig& config) {
    engine::AppInfo& app = e.app();
    app.setPlatform(config.platform);
    app.setDataDir(config.dataDir);
    app.setStreamingAssetsDir(config.dataDir + "/StreamingAssets");
    app.setPersistentDataDir(config.persistentDir);
    app.setTemporaryCacheDir(config.cacheDir);
    resources::ResMgrSettings::FillEngineSettings(app);
    e.clock().setMode(config.realtime ? engine::ClockMode::RealTime : engine::ClockMode::FixedStep);
    gui::registerFields(e.fields());
    ui::registerFields(e.fields());
}

// Runs what is left of the frame or time budget after the first frame. Without a limit, runs
// until a script asks to quit.
void runRest(engine::Engine& e, const ClientConfig& config) {
    if (config.frames) {
        if (*config.frames > 1) e.runFrames(*config.frames - 1);
    } else if (config.seconds) {
        double left = *config.seconds - e.clock().unscaledTime();
        if (left > 0) e.runFor(left);
    } else {
        while (!e.quitRequested()) e.runFrame();
    }
}

}  // namespace

int runClient(const ClientConfig& config) {
    BootLinks links;  // declared first: it outlives every manager the engine holds
    engine::Engine e;
    if (config.quiet) e.log().clearSinks();
    if (!config.logFile.empty() && !e.log().toFile(config.logFile)) {
        std::fprintf(stderr, "tavrin-client: cannot open log file '%s'\n", config.logFile.c_str());
        return 2;
    }
    setUp(e, config);
    tween::TweenManager& tweens = tween::TweenManager::install(e);
    natives::RecordingCrashReporter crashReporter;

    Main* boot = nullptr;
    e.scenes().registerScene(kFirstScene, [&](engine::Engine& eng, engine::Scene&) {
        gui::createUiRoot(eng);
        boot = &eng.createObject("Main").addComponent<Main>();
        boot->services.crashReporter = &crashReporter;
        boot->services.crashReporterAppId = config.crashReporterAppId;
        boot->services.links = &links;
    });
    e.scenes().loadScene(kFirstScene);
    // The boot sequence runs when the boot component starts, in the first frame.
    e.runFrame();
    const bool failed = !boot || !boot->booted();
    if (failed) {
        std::string error = boot ? boot->bootError() : "the first scene has no boot object";
        if (config.quiet || !boot)
            std::fprintf(stderr, "tavrin-client: boot failed: %s\n", error.c_str());
        // The managers stay alive; scripts started before the failure may still run out the
        // frame or time budget, but nothing runs without one.
        if (!e.quitRequested() && (config.frames || config.seconds)) runRest(e, config);
        tweens.detach();
        return kBootFailed;
    }
    if (!e.quitRequested()) runRest(e, config);
    tweens.detach();
    return e.quitRequested() ? e.exitCode() : 0;
}

}  // namespace boot
