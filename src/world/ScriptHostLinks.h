// What the world's tools and monitors reach the script host through. The host lives in the
// boot layer above this one, so boot lends an implementation to the engine as a service.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/script/LuaApi.h"
#include "platform/script/Value.h"

namespace engine {
class Engine;
}

namespace world {

class ScriptHostLinks {
public:
    using Values = std::vector<script::Value>;

    virtual ~ScriptHostLinks() = default;

    /// The engine's service, or null when no boot layer lent one.
    static ScriptHostLinks* of(engine::Engine& engine);

    /// The game's script host is running (the game booted, not a tool).
    virtual bool GameHostRunning() const = 0;
    /// Runs a script file on the host, starting a tool host first when there is none.
    virtual Values DoToolFile(const std::string& file) = 0;
    /// Calls a global function by dotted name; a missing one is logged and yields no results.
    virtual Values CallFunc(const std::string& funcName, const Values& args = {}) = 0;
    /// The live host's state, or null.
    virtual lua_State* State() const = 0;
    /// The boot component's tweening defaults.
    virtual void ApplyTweenDefaults() = 0;

    /// Bytes the live host's state has allocated (0 without one).
    std::size_t ScriptHeapBytes() const;
};

}  // namespace world
