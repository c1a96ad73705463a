// The boot sequence, run once when the boot component starts: the one place where the program's
// managers are put together.
#include "boot/Main.h"

#include <exception>

#include "boot/GameMain.h"
#include "boot/GameMgr.h"
#include "boot/LuaMgr.h"
#include "boot/UiRendering.h"
#include "net/NetMgr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/natives/CrashReporter.h"
#include "resources/ResMgr.h"
#include "resources/SceneMgr.h"

namespace boot {

namespace {

// One row of the boot table. Lambdas without captures convert to plain function pointers, which
// lets the table be constexpr; every row takes the links so that the signatures match, even where
// they go unused.
struct Manager {
    const char* name;
    void (*add)(engine::SceneObject& object, BootLinks& links);
};

// The order matters: each manager's creation step relies on those before it.
constexpr Manager kManagers[] = {
    {"NetMgr", [](engine::SceneObject& o, BootLinks&) { o.addComponent<net::NetMgr>(); }},
    {"GameMgr", [](engine::SceneObject& o, BootLinks&) { o.addComponent<GameMgr>(); }},
    {"ResMgr", [](engine::SceneObject& o, BootLinks& l) { o.addComponent<resources::ResMgr>(&l); }},
    {"LuaMgr", [](engine::SceneObject& o, BootLinks& l) { o.addComponent<LuaMgr>(&l); }},
    {"SceneMgr", [](engine::SceneObject& o, BootLinks&) { o.addComponent<resources::SceneMgr>(); }},
};

}  // namespace

// Reads the same table as addManagers, so the reported order is the order of creation.
std::vector<const char*> Main::managerNames() {
    std::vector<const char*> names;
    for (const Manager& m : kManagers) names.push_back(m.name);
    return names;
}

void Main::start() {
    engine::Engine& e = engine();
    e.clock().setTargetFrameRate(30);
    // The managers become components of this same object, so it has to survive scene loads for
    // them to survive.
    sceneObject().keepAcrossSceneLoads();
    // A missing UI root is logged but does not stop the boot; just the UI rendering is left
    // unattached.
    if (engine::SceneObject* rootOfUi = e.findObject("UI Root")) {
        rootOfUi->keepAcrossSceneLoads();
        UiRendering::attach(e);  // the UI is drawn through the renderer from this frame on
    } else
        e.log().error("主场景中的UI Root不存在");
    configureCrashReporter();
    GameMain::SetTweenDefaults(e);
    e.log().info("-----------------------------游戏启动-----------------------------");
    addManagers();
    LuaMgr* host = LuaMgr::Instance();
    // The managers were added just above, so the host must exist by now with a state and no
    // recorded start error. Otherwise the boot ends here, before any update script runs.
    if (!host || !host->lua || !host->startError().empty()) {
        // The host has logged its own error already.
        bootError_ = host ? host->startError() : std::string("the script host is absent");
        e.log().error("boot stopped: the script host did not start");
        return;
    }
    try {
        // StartUpdate throws when UpdateEnter.lua or its FirstInit fails, so booted_ is set after
        // it returns and stays false on an error.
        host->StartUpdate();
        booted_ = true;
    } catch (const std::exception& err) {
        fail(err.what());
    }
}

void Main::configureCrashReporter() {
    engine().log().info("InitFaultlineSDK");
    natives::CrashReporter* reporter = services.crashReporter;
    if (!reporter) {
        // The component owns the fallback reporter; one supplied through services is borrowed and
        // not deleted here.
        ownReporter_ = std::make_unique<natives::RecordingCrashReporter>();
        reporter = ownReporter_.get();
    }
    reporter->setAutoReportLevel(natives::ReportLevel::Exception);
    reporter->setQuitOnException(false);
    reporter->registerLogCallback({});
    reporter->init(services.crashReporterAppId);
    reporter->enableExceptionHandler();
}

void Main::addManagers() {
    // ResMgr and LuaMgr both receive the address of this one object, so they share its links. It
    // must therefore outlive them.
    BootLinks& links = services.links ? *services.links : ownLinks_;
    for (const Manager& m : kManagers) m.add(sceneObject(), links);
}

void Main::fail(std::string error) {
    // `error` is moved from here, so the log line below reads bootError_.
    bootError_ = std::move(error);
    engine().log().error("boot stopped: " + bootError_);
}

}  // namespace boot
