// The framework's registration table: one list of per-subsystem registration functions, run
// once when the script host starts.
#pragma once

#include <span>

namespace engine {
class Engine;
}
namespace script {
class Registry;
class State;
}  // namespace script

namespace boot {

struct ScriptRegistration {
    const char* subsystem;
    void (*registerClasses)(script::Registry&, engine::Engine&);
};

/// Every subsystem's registration function, in registration order.
std::span<const ScriptRegistration> frameworkRegistrations();

/// Runs every entry of frameworkRegistrations() on `state` and logs
/// "Register lua type cost time: {0}" with the elapsed real time in seconds.
void registerFrameworkClasses(script::State& state, engine::Engine& engine);

/// The boot subsystem's own classes: GameMgr, LuaMgr, LuaComponent, CallCSharp and Delay.
void registerBootClasses(script::Registry& registry, engine::Engine& engine);

}  // namespace boot
