// The boot sequence, run once when the boot component starts.
#include "boot/Main.h"

#include <exception>

#include "boot/GameMain.h"
#include "boot/GameMgr.h"
#include "boot/LuaMgr.h"
#include "boot/OptionalManagers.h"
#include "boot/ResourceLinks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/natives/CrashReporter.h"
#include "platform/tween/TweenManager.h"

namespace boot {

namespace {

using Adder = void (*)(engine::SceneObject&);

struct Manager {
    const char* name;
    Adder add;  // nullptr: not part of this build
};

template <class T>
void addManager(engine::SceneObject& object) {
    object.addComponent<T>();
}

// The order matters: each manager's creation step relies on those before it.
constexpr Manager kManagers[] = {
#ifdef TAVRIN_BOOT_HAS_NETMGR
    {"NetMgr", &addManager<net::NetMgr>},
#else
    {"NetMgr", nullptr},
#endif
    {"GameMgr", &addManager<GameMgr>},
#ifdef TAVRIN_BOOT_HAS_RESMGR
    {"ResMgr", &addManager<resources::ResMgr>},
#else
    {"ResMgr", nullptr},
#endif
    {"LuaMgr", &addManager<LuaMgr>},
#ifdef TAVRIN_BOOT_HAS_SCENEMGR
    {"SceneMgr", &addManager<resources::SceneMgr>},
#else
    {"SceneMgr", nullptr},
#endif
};

}  // namespace

std::vector<Main::ManagerSlot> Main::managerSlots() {
    std::vector<ManagerSlot> slots;
    for (const Manager& m : kManagers) slots.push_back({m.name, m.add != nullptr});
    return slots;
}

void Main::start() {
    engine::Engine& e = engine();
    e.clock().setTargetFrameRate(30);
    sceneObject().keepAcrossSceneLoads();
    if (engine::SceneObject* rootOfUi = e.findObject("UI Root"))
        rootOfUi->keepAcrossSceneLoads();
    else
        e.log().error("主场景中的UI Root不存在");
    configureCrashReporter();
    if (tween::TweenManager* tweens =
            services.tweens ? services.tweens : tween::TweenManager::current())
        GameMain::SetTweenDefaults(tweens->settings());
    e.log().info("-----------------------------游戏启动-----------------------------");
    addManagers();
    LuaMgr* host = LuaMgr::Instance();
    if (!host || !host->lua || !host->startError().empty()) {
        // The host has logged its own error already.
        bootError_ = host ? host->startError() : std::string("the script host is absent");
        e.log().error("boot stopped: the script host did not start");
        return;
    }
    try {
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
    linkResources();
    std::string absent;
    for (const Manager& m : kManagers) {
        if (m.add) {
            m.add(sceneObject());
        } else {
            absent += absent.empty() ? "" : ", ";
            absent += m.name;
        }
    }
    if (!absent.empty()) engine().log().warning("managers not in this build: " + absent);
}

void Main::fail(std::string error) {
    bootError_ = std::move(error);
    engine().log().error("boot stopped: " + bootError_);
}

}  // namespace boot
