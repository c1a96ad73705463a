// The list of registration functions: each subsystem contributes one function that binds its
// own classes. A new subsystem adds its header and one entry to kRegistrations.
#include "boot/ScriptRegistration.h"

#include <chrono>
#include <string>

#include <fmt/format.h>

#include "net/NetScript.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/gesture/GestureScript.h"
#include "platform/gui/GuiScript.h"
#include "platform/render/RenderScript.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Registry.h"
#include "platform/script/State.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenScript.h"
#include "resources/ResourcesScript.h"
#include "sdk/SdkScript.h"
#include "ui/UiScript.h"
#include "util/UtilScript.h"
#include "world/WorldScript.h"

namespace boot {

namespace {

void registerEngine(script::Registry& r, engine::Engine& e) {
    script::bindEngine(r.state(), e);
}

void registerTweening(script::Registry& r, engine::Engine& e) {
    if (tween::TweenManager* manager = tween::TweenManager::of(e))
        tween::registerTweens(r, *manager);
}

// The entry of a subsystem whose classes do not need the engine.
template <void (*registerClasses)(script::Registry&)>
void withoutEngine(script::Registry& r, engine::Engine&) {
    registerClasses(r);
}

// Engine types and the tweening library first: framework classes derive from their classes.
const ScriptRegistration kRegistrations[] = {
    {"engine", &registerEngine},
    {"tween", &registerTweening},
    {"render", &withoutEngine<render::registerScriptClasses>},
    {"boot", &registerBootClasses},
    {"util", &withoutEngine<util::registerScriptClasses>},
    {"resources", &withoutEngine<resources::registerScriptClasses>},
    {"net", &withoutEngine<net::registerScriptClasses>},
    {"sdk", &withoutEngine<sdk::registerScriptClasses>},
    {"gui", &withoutEngine<gui::registerScriptClasses>},
    {"gesture", &withoutEngine<gesture::registerScriptClasses>},
    {"ui", &withoutEngine<ui::registerScriptClasses>},
    {"world", &withoutEngine<world::registerScriptClasses>},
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
