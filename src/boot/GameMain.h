// The tweening defaults shared by the boot and the editor-tool start-up, and the tool start.
#pragma once

namespace engine {
class Engine;
}
namespace tween {
struct Settings;
}

namespace boot {

class GameMain {
public:
    /// Sets the library-wide tween defaults the game is written against.
    static void SetTweenDefaults(tween::Settings& settings);
    /// The same on the engine's tween manager (nothing when it has none).
    static void SetTweenDefaults(engine::Engine& engine);
    /// Sets the defaults; would then start the battle camera editor's battle, which this build
    /// does not have.
    static void Start(engine::Engine& engine);
};

}  // namespace boot
