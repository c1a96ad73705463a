// tavrin-client's run: engine from the options, the first scene with "UI Root" and the boot
// object, then the frame loop.
#include "boot/Client.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "boot/BootLinks.h"
#include "boot/KeyPress.h"
#include "boot/LuaMgr.h"
#include "boot/Main.h"
#include "boot/ODebugHook.h"
#include "boot/WorldHostLinks.h"
#include "platform/debug/CrashHandler.h"
#include "platform/debug/DevTools.h"
#include "platform/engine/AppInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Version.h"
#include "platform/gui/GuiFields.h"
#include "platform/gui/Root.h"
#include "platform/gui/UiCamera.h"
#include "platform/natives/CrashReporter.h"
#include "platform/natives/DesktopNatives.h"
#include "platform/render/DesktopWindow.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/RenderFields.h"
#include "platform/text/TextSystem.h"
#include "platform/tween/TweenManager.h"
#include "resources/ResMgrSettings.h"
#include "ui/UiFields.h"
#include "world/WorldFields.h"

namespace boot {

namespace {

constexpr const char* kFirstScene = "Main";

// Development set-ups (editor identities) reload edited scripts and raise key presses.
void addDevHooks(engine::Engine& e) {
    engine::SceneObject& hooks = e.createObject("DevHooks");
    hooks.keepAcrossSceneLoads();
    hooks.addComponent<KeyPress>();
    hooks.addComponent<ODebugHook>();
}

void setUp(engine::Engine& e, const ClientConfig& config) {
    engine::AppInfo& app = e.app();
    app.setPlatform(config.platform);
    app.setDataDir(config.dataDir);
    app.setStreamingAssetsDir(config.dataDir + "/StreamingAssets");
    app.setPersistentDataDir(config.persistentDir);
    app.setTemporaryCacheDir(config.cacheDir);
    resources::ResMgrSettings::FillEngineSettings(app);
    e.clock().setMode(config.fixedStep ? engine::ClockMode::FixedStep
                                       : engine::ClockMode::RealTime);
    e.clock().setPaced(config.paced);
    gui::registerFields(e.fields());
    ui::registerFields(e.fields());
    render::registerFields(e.fields());
    world::registerFields(e.fields());
}

// A data directory that is not a package (its inner folder, a source tree) fails later with
// "cannot open tavrin.lua"; say what is missing first. Editor identities may run on loose
// scripts (CodeScript/Lua) alone.
void checkDataLayout(engine::Engine& e, const ClientConfig& config) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path data(config.dataDir);
    if (fs::is_directory(data / "StreamingAssets", ec)) return;
    if (e.app().isEditor() && fs::is_directory(data / "CodeScript" / "Lua", ec)) return;
    e.log().error("data directory '" + config.dataDir +
                  "' has no StreamingAssets/: --data-dir names the directory tavrin-pack --out "
                  "wrote (it holds StreamingAssets/ with data/, data/mainbundles and "
                  "datalist.bytes), or for an editor identity one with loose scripts in "
                  "CodeScript/Lua/");
}

// Runs what is left of the frame or time budget after the first frame. Without a limit, runs
// until a script asks to quit. The time budget is game time in fixed-step runs and wall-clock
// time since the start otherwise (a slow frame's time counts even where the game clock caps it).
void runRest(engine::Engine& e, const ClientConfig& config) {
    if (config.frames) {
        if (*config.frames > 1) e.runFrames(*config.frames - 1);
    } else if (config.seconds && config.fixedStep) {
        double left = *config.seconds - e.clock().unscaledTime();
        if (left > 0) e.runFor(left);
    } else if (config.seconds) {
        while (!e.quitRequested() && e.clock().realtimeSinceStartup() < *config.seconds)
            e.runFrame();
    } else {
        while (!e.quitRequested()) e.runFrame();
    }
}

// The SDK bridges talk to the dev server's vendor services instead of a phone's native side.
void installDesktopSides(engine::Engine& e, const ClientConfig& config) {
    natives::DesktopNativesOptions options;
    options.vendorUrl = config.vendorUrl;
    options.device.diskPath = config.persistentDir;
    options.voice.microphoneWav = config.microphoneWav;
    options.voice.speech.vocabularyFile = config.speechVocabulary;
    options.audioDevice = config.window;  // headless runs never open the audio device
    natives::installDesktopNatives(e, std::move(options));
}

// The console and the debugger listen from the start; they serve the VM once boot made it.
bool startDevTools(dbg::DevTools& tools, const ClientConfig& config) {
    try {
        if (config.consolePort)
            std::fprintf(stderr, "tavrin-client: console on 127.0.0.1:%d\n",
                         tools.startConsole(*config.consolePort));
        if (config.debugPort)
            std::fprintf(stderr, "tavrin-client: debugger on 127.0.0.1:%d\n",
                         tools.startDebugger(*config.debugPort));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrin-client: %s\n", e.what());
        return false;
    }
    return true;
}

// How a run ended, taken while the engine still stands.
struct RunEnd {
    bool ran = false;  // false: stopped by a usage error before any frame
    int status = 0;
    std::uint64_t scriptErrors = 0;
    std::int64_t frames = 0;
    std::chrono::steady_clock::time_point logStart;
};

// A usage error found before any frame ran (exit status 2, no last line).
RunEnd stoppedEarly() {
    RunEnd end;
    end.status = 2;
    return end;
}

RunEnd ended(engine::Engine& e, int status) {
    const LuaMgr* host = LuaMgr::Instance();
    return {true, status, host && host->lua ? host->lua->scriptErrors() : 0, e.clock().frameCount(),
            e.log().start()};
}

// The run's last log line, written once the engine and its objects are gone (their teardown
// logs too), to the same places: the count of script errors, and with failOnScriptError the
// failure when there were any.
int finish(const ClientConfig& config, const RunEnd& end) {
    engine::Log log(!config.quiet);
    if (!config.logFile.empty()) log.toFile(config.logFile);
    if (!config.logFormat.empty()) log.setFormat(*engine::parseLogFormat(config.logFormat));
    log.setFrame(end.frames);
    log.setStart(end.logStart);
    const std::uint64_t n = end.scriptErrors;
    const std::string count = std::to_string(n) + (n == 1 ? " script error" : " script errors");
    if (!config.failOnScriptError || n == 0) {
        log.info("run ended: " + count);
        return end.status;
    }
    const std::string line = "run failed: " + count + " (--fail-on-script-error)";
    log.error(line);
    if (config.quiet) std::fprintf(stderr, "tavrin-client: %s\n", line.c_str());
    return end.status == kBootFailed ? end.status : kScriptErrors;
}

RunEnd runSession(const ClientConfig& config) {
    BootLinks links;  // declared first: it outlives every manager the engine holds
    engine::Engine e;
    if (config.quiet) e.log().clearSinks();
    if (!config.logFormat.empty()) e.log().setFormat(*engine::parseLogFormat(config.logFormat));
    if (!config.logFile.empty() && !e.log().toFile(config.logFile)) {
        std::fprintf(stderr, "tavrin-client: cannot open log file '%s'\n", config.logFile.c_str());
        return stoppedEarly();
    }
    setUp(e, config);
    checkDataLayout(e, config);
    std::unique_ptr<render::DesktopWindow> window;
    if (config.window) {
        std::string error;
        window = render::DesktopWindow::open(e, "Tavrin", error);
        if (!window) {
            std::fprintf(stderr, "tavrin-client: --window: %s\n", error.c_str());
            return stoppedEarly();
        }
    }
    std::optional<render::FrameCapture> capture;
    if (!config.captureDir.empty())
        capture.emplace(e, config.captureDir,
                        std::set<std::int64_t>(config.captureAt.begin(), config.captureAt.end()));
    tween::TweenManager& tweens = tween::TweenManager::install(e);
    WorldHostLinks::install(e);
    if (!config.vendorUrl.empty()) installDesktopSides(e, config);
    natives::RecordingCrashReporter crashReporter;
#ifdef TAVRIN_LUAJIT
    const char* vm = " (LuaJIT)";
#else
    const char* vm = " (Lua 5.1)";
#endif
    dbg::CrashHandler::install({config.cacheDir,
                                std::string("tavrin-client ") + engine::kVersion + vm,
                                config.crashReporterAppId, &crashReporter});
    dbg::DevTools tools(e);
    if (!startDevTools(tools, config)) return stoppedEarly();

    Main* boot = nullptr;
    e.scenes().registerScene(kFirstScene, [&](engine::Engine& eng, engine::Scene&) {
        engine::SceneObject& screenRoot = gui::createUiRoot(eng);
        text::TextSystem& texts = text::TextSystem::of(eng);
        if (!config.defaultFont.empty()) {
            texts.fonts().setDefaultFontPath(config.defaultFont);
            if (!texts.fonts().defaultFont()) eng.log().warning(texts.fonts().lastError());
        }
        texts.attach(*screenRoot.getComponent<gui::Root>());
        texts.attachOverlay(eng);
        boot = &eng.createObject("Main").addComponent<Main>();
        boot->services.crashReporter = &crashReporter;
        boot->services.crashReporterAppId = config.crashReporterAppId;
        boot->services.links = &links;
        if (eng.app().isEditor()) addDevHooks(eng);
    });
    e.scenes().loadScene(kFirstScene);
    // The boot sequence runs when the boot component starts, in the first frame.
    e.runFrame();
    if (LuaMgr* lua = LuaMgr::Instance(); lua && lua->lua) tools.setState(lua->lua->L());
    const bool failed = !boot || !boot->booted();
    if (failed) {
        std::string error = boot ? boot->bootError() : "the first scene has no boot object";
        if (config.quiet || !boot)
            std::fprintf(stderr, "tavrin-client: boot failed: %s\n", error.c_str());
        // The managers stay alive; scripts started before the failure may still run out the
        // frame or time budget, but nothing runs without one.
        if (!e.quitRequested() && (config.frames || config.seconds)) runRest(e, config);
        tweens.detach();
        return ended(e, kBootFailed);
    }
    if (!e.quitRequested()) runRest(e, config);
    tweens.detach();
    return ended(e, e.quitRequested() ? e.exitCode() : 0);
}

}  // namespace

int runClient(const ClientConfig& config) {
    const RunEnd end = runSession(config);
    return end.ran ? finish(config, end) : end.status;
}

}  // namespace boot
