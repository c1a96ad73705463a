// The list of registration functions. Each subsystem contributes one function that binds its
// own classes; entries of subsystems missing from a build drop out at compile time.
#include "boot/ScriptRegistration.h"

#include <chrono>
#include <string>

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Registry.h"
#include "platform/script/State.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenScript.h"
#include "util/UtilScript.h"

#if __has_include("resources/ResourcesScript.h")
#include "resources/ResourcesScript.h"
#define TAVRIN_BOOT_HAS_RESOURCES_SCRIPT 1
#endif
#if __has_include("world/WorldScript.h")
#include "world/WorldScript.h"
#define TAVRIN_BOOT_HAS_WORLD_SCRIPT 1
#endif
#if __has_include("net/NetScript.h")
#include "net/NetScript.h"
#define TAVRIN_BOOT_HAS_NET_SCRIPT 1
#endif

namespace boot {

namespace {

// Engine types and the tweening library first: framework classes derive from their classes.
void registerEngine(script::Registry& r, engine::Engine& e) {
    script::bindEngine(r.state(), e);
}

void registerTweening(script::Registry& r, engine::Engine&) {
    if (tween::TweenManager* manager = tween::TweenManager::current())
        tween::registerTweens(r, *manager);
}

void registerUtilities(script::Registry& r, engine::Engine&) {
    util::registerScriptClasses(r);
}

#ifdef TAVRIN_BOOT_HAS_RESOURCES_SCRIPT
void registerResources(script::Registry& r, engine::Engine&) {
    resources::registerScriptClasses(r);
}
#endif

#ifdef TAVRIN_BOOT_HAS_NET_SCRIPT
void registerNet(script::Registry& r, engine::Engine&) {
    net::registerScriptClasses(r);
}
#endif

#ifdef TAVRIN_BOOT_HAS_WORLD_SCRIPT
void registerWorld(script::Registry& r, engine::Engine&) {
    world::registerScriptClasses(r);
}
#endif

const ScriptRegistration kRegistrations[] = {
    {"engine", &registerEngine},
    {"tween", &registerTweening},
    {"boot", &registerBootClasses},
    {"util", &registerUtilities},
#ifdef TAVRIN_BOOT_HAS_RESOURCES_SCRIPT
    {"resources", &registerResources},
#endif
#ifdef TAVRIN_BOOT_HAS_NET_SCRIPT
    {"net", &registerNet},
#endif
#ifdef TAVRIN_BOOT_HAS_WORLD_SCRIPT
    {"world", &registerWorld},
#endif
};

}  // namespace

std::span<const ScriptRegistration> frameworkRegistrations() {
    return kRegistrations;
}

void registerFrameworkClasses(script::State& state, engine::Engine& engine) {
    const auto begin = std::chrono::steady_clock::now();
    script::Registry registry = state.registry();
    for (const ScriptRegistration& entry : frameworkRegistrations())
        entry.registerClasses(registry, engine);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    engine.log().info(fmt::format("Register lua type cost time: {}", elapsed.count()));
}

}  // namespace boot
