// The script host as the world's tools and monitors see it (world::ScriptHostLinks): the
// world layer sits below boot, so boot lends the engine this implementation.
#pragma once

#include "world/ScriptHostLinks.h"

namespace engine {
class Engine;
}

namespace boot {

class WorldHostLinks final : public world::ScriptHostLinks {
public:
    explicit WorldHostLinks(engine::Engine& engine) : engine_(engine) {}

    /// Makes the engine's links (replacing any).
    static WorldHostLinks& install(engine::Engine& engine);

    bool GameHostRunning() const override;
    Values DoToolFile(const std::string& file) override;
    Values CallFunc(const std::string& funcName, const Values& args) override;
    lua_State* State() const override;
    void ApplyTweenDefaults() override;

private:
    engine::Engine& engine_;
};

}  // namespace boot
