// Smoke program: builds a small scene, runs frames with a component and a routine, and prints
// what happened. Exits non-zero when the engine did not do what it should.
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Version.h"

namespace {

using namespace engine;

// Spins its object and counts frames; quits the program after a few seconds of game time.
class Spinner : public Component {
public:
    int updates = 0;
    void start() override { engine().log().info("spinner '" + name() + "' started"); }
    void update() override {
        ++updates;
        // Scaling by the frame's time keeps the spin at 90 degrees a second at any frame rate; a
        // frame of 1/30 s turns the object 3 degrees.
        transform().rotate(Vector3{0, 1, 0}, 90.0f * float(engine().clock().deltaTime()));
    }
};

// A coroutine that outlives the call starting it: the walker handle is taken by value, while the
// engine is held by reference and must outlast it. The handle is tested again after each wait, and
// one that tests false ends the walk early but still leads to the scene load.
Routine patrol(Engine& engine, Ref<SceneObject> walker) {
    for (int leg = 0; walker && leg < 4; ++leg) {
        walker->transform().translate({0, 0, 1});
        Vector3 p = walker->transform().position();
        engine.log().info(fmt::format("patrol leg {} at t={:.2f} position ({:.2f}, {:.2f}, {:.2f})",
                                      leg, engine.clock().time(), p.x, p.y, p.z));
        co_await waitSeconds(0.5);
    }
    engine.log().info("patrol finished, loading scene Arena");
    engine.scenes().loadScene("Arena");
}

}  // namespace

int main() {
    std::printf("tavrin %s smoke run\n", kVersion);
    // Pushes the banner out at once, so it isn't lost in a buffer if a later step crashes.
    std::fflush(stdout);
    Engine engine;
    engine.clock().setTargetFrameRate(30);

    // Has to be registered before the frames run, because patrol asks for the scene by this name.
    engine.scenes().registerScene("Arena", [](Engine& e, Scene&) {
        SceneObject& pillar = e.createObject("Pillar");
        pillar.transform().setPosition({0, 2, 0});
    });
    int sceneLoads = 0;
    engine.scenes().addSceneLoadedListener([&](Scene& s, SceneLoadMode) {
        ++sceneLoads;
        engine.log().info("scene loaded: " + s.name());
        // Closes the chain: patrol loads Arena, the load calls this listener, and the listener
        // asks the engine to stop.
        engine.requestQuit(0);
    });

    SceneObject& root = engine.createObject("Root");
    // Root carries the spinner and is Walker's parent, so the check for "Root/Walker" after the
    // run shows whether both came through the scene change.
    root.keepAcrossSceneLoads();
    SceneObject& walker = engine.createObject("Walker");
    walker.transform().setParent(&root.transform());
    walker.transform().setEulerAngles({0, 90, 0});
    Spinner& spinner = root.addComponent<Spinner>();
    spinner.startRoutine(patrol(engine, walker.ref()));

    // At 30 frames a second this is 10 s, ample for the patrol's four waits of 0.5 s.
    engine.runFrames(300);

    Vector3 e = root.transform().eulerAngles();
    std::printf("frames run: %lld, game time %.3f s, spinner updates %d, root yaw %.1f deg\n",
                static_cast<long long>(engine.clock().frameCount()), engine.clock().time(),
                spinner.updates, e.y);
    std::printf("active scene: %s, walker survived: %s, pillar present: %s\n",
                engine.scenes().activeScene().name().c_str(),
                engine.findObject("Root/Walker") ? "yes" : "no",
                engine.findObject("Pillar") ? "yes" : "no");
    // Exactly one load is demanded, so a scene that never loaded and one loaded twice both fail.
    bool ok = sceneLoads == 1 && engine.quitRequested() && engine.findObject("Root/Walker") &&
              engine.findObject("Pillar") && spinner.updates > 0;
    std::printf("smoke %s\n", ok ? "passed" : "FAILED");
    return ok ? engine.exitCode() : 1;
}
