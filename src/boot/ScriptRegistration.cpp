// The list of registration functions. Each subsystem contributes one function that binds its
// own classes; entries of subsystems missing from a build drop out at compile time.
#include "boot/ScriptRegistration.h"

#include <chrono>
#include <string>

#include <fmt/format.h>

#include "platform/engine/Log.h"
#include "platform/script/Registry.h"
#include "platform/script/State.h"

#if __has_include("net/NetScript.h")
#include "net/NetScript.h"
#define TAVRIN_BOOT_HAS_NET_SCRIPT 1
#endif

namespace boot {

namespace {

const ScriptRegistration kRegistrations[] = {
    {"boot", &registerBootClasses},
#ifdef TAVRIN_BOOT_HAS_NET_SCRIPT
    {"net", &net::registerScriptClasses},
#endif
};

}  // namespace

std::span<const ScriptRegistration> frameworkRegistrations() {
    return kRegistrations;
}

void registerFrameworkClasses(script::State& state, engine::Log& log) {
    const auto begin = std::chrono::steady_clock::now();
    script::Registry registry = state.registry();
    for (const ScriptRegistration& entry : frameworkRegistrations())
        entry.registerClasses(registry);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    log.info(fmt::format("Register lua type cost time: {}", elapsed.count()));
}

}  // namespace boot
