// Scene loading: single and additive loads, survivors, unloading, notices and providers.
#include <gtest/gtest.h>

#include "LifecycleRecorder.h"

using namespace engine;
using namespace enginetest;

namespace {

// Loads and unloads scenes whose content comes from registered builder functions, and checks what
// is alive at each point. Recorder hooks and the scene-loaded listener write into one log, so the
// order of destruction, creation and notice can be compared directly. A load builds its scene
// before loadScene returns, but the notice waits for the next frame. Whether old objects go at
// once or at the end of the frame depends on whether a frame is running.
class Scenes : public ::testing::Test {
protected:
    // Comes before the engine so that it outlives it, because recorders and the listener hold on
    // to this log.
    Events ev;
    QuietEngine q;
    Engine& e = q.engine;
    SceneManager& sm = e.scenes();
    void SetUp() override {
        sm.registerScene("Town", [this](Engine& eng, Scene&) {
            eng.createObject("house").addComponent<Recorder>(&ev, "house");
        });
        sm.registerScene("Shop", [](Engine& eng, Scene&) { eng.createObject("counter"); });
        // Additive loads get a trailing "+" in the log, which lets a test tell the two modes
        // apart.
        sm.addSceneLoadedListener([this](Scene& s, SceneLoadMode m) {
            ev.push_back("loaded:" + s.name() + (m == SceneLoadMode::Additive ? "+" : ""));
        });
    }
};

TEST_F(Scenes, EmptyIsAlwaysThereAndActiveAtStart) {
    EXPECT_TRUE(sm.canLoad("Empty"));
    EXPECT_EQ("Empty", sm.activeScene().name());
    EXPECT_EQ(1u, sm.sceneCount());
}

TEST_F(Scenes, SingleLoadReplacesAllButSurvivors) {
    SceneObject& boot = e.createObject("boot");
    auto& bootComp = boot.addComponent<Recorder>(&ev, "boot");
    SceneObject& child = e.createObject("bootChild");
    child.transform().setParent(&boot.transform());
    // Applied to the root alone, after the child was attached; the child survives through its
    // parent.
    boot.keepAcrossSceneLoads();
    SceneObject& temp = e.createObject("temp");
    temp.addComponent<Recorder>(&ev, "temp");
    Ref<SceneObject> tempRef = temp.ref();
    EXPECT_TRUE(boot.survivesSceneChanges());
    EXPECT_TRUE(child.survivesSceneChanges()) << "the whole tree survives";

    // Gets the first hooks of the new objects out of the way, so that the log below holds just
    // what the load causes.
    e.runFrame();
    ev.clear();
    ASSERT_TRUE(sm.loadScene("Town"));
    EXPECT_EQ("Town", sm.activeScene().name());
    EXPECT_EQ(1u, sm.sceneCount());
    EXPECT_NE(nullptr, e.findObject("house")) << "the scene exists once loadScene returns";
    // The old scene's hooks come before the new scene's. No boot entry appears, as it is carried
    // over without being disabled, and no notice either, as that is still pending.
    EXPECT_EQ((Events{"temp.onDisable", "temp.onDestroy", "house.awake", "house.onEnable"}), ev)
        << "outside a frame the old objects go at once";
    EXPECT_FALSE(tempRef);
    ev.clear();
    e.runFrame();
    // Stops the test here if the log is empty, because front() on an empty vector is undefined.
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ("loaded:Town", ev.front()) << "notified at the start of the next frame";
    EXPECT_EQ(&boot, e.findObject("boot"));
    EXPECT_EQ(&child, e.findObject("boot/bootChild"));
    EXPECT_TRUE(bootComp.callable());
    ev.clear();
    e.runFrame();
    EXPECT_EQ(0, std::count(ev.begin(), ev.end(), "loaded:Town")) << "one notice per load";
}

TEST_F(Scenes, LoadDuringAFrameStopsOldObjectsAtOnceAndDestroysThemAtItsEnd) {
    SceneObject& old = e.createObject("old");
    auto& r = old.addComponent<Recorder>(&ev, "old");
    r.onUpdate = [this](Recorder&) {
        // Runs in the middle of the update phase, so the object that asked for the load is itself
        // among those being replaced.
        if (e.clock().frameCount() == 2) sm.loadScene("Town");
    };
    e.runFrames(2);
    // The slice starts when the new scene comes alive. The old object must get no late update in
    // the rest of that frame, and its onDestroy must come last, after the hooks of the new scene.
    Events after(std::find(ev.begin(), ev.end(), "house.awake"), ev.end());
    EXPECT_EQ(0, std::count(after.begin(), after.end(), "old.lateUpdate"));
    EXPECT_EQ("old.onDestroy", after.back());
    EXPECT_EQ(nullptr, e.findObject("old"));
}

TEST_F(Scenes, AdditiveLoadActiveSceneAndUnload) {
    e.createObject("first");
    ASSERT_TRUE(sm.loadScene("Shop", SceneLoadMode::Additive));
    EXPECT_EQ("Empty", sm.activeScene().name()) << "an additive load keeps the active scene";
    Scene* shop = sm.getSceneByName("Shop");
    ASSERT_NE(nullptr, shop);
    EXPECT_EQ(1u, shop->objectCount());
    EXPECT_EQ("counter", shop->rootObjects().front()->name());
    EXPECT_TRUE(sm.setActiveScene(*shop));
    // New objects are placed in the active scene, which is now Shop, although Empty was there
    // first.
    EXPECT_EQ(shop, &e.createObject("new").scene());
    e.runFrame();
    EXPECT_EQ((Events{"loaded:Shop+"}), only(ev, "loaded"));
    EXPECT_TRUE(sm.unloadScene("Shop"));
    EXPECT_EQ(nullptr, sm.getSceneByName("Shop"));
    // Unloading the active scene hands that role to the one that remains, so there is still an
    // active scene afterwards.
    EXPECT_EQ("Empty", sm.activeScene().name());
    EXPECT_EQ(nullptr, e.findObject("counter"));
    EXPECT_NE(nullptr, e.findObject("first"));
    EXPECT_FALSE(sm.unloadScene("Empty")) << "the last scene stays";
    EXPECT_FALSE(sm.unloadScene("Nowhere"));
}

TEST_F(Scenes, UnknownSceneFailsWithAnError) {
    EXPECT_FALSE(sm.loadScene("Castle"));
    EXPECT_TRUE(q.captured->contains(
        "[E] scene 'Castle' cannot be loaded: it is not registered and no provider has it"));
    // A failed load leaves the current scene in place.
    EXPECT_EQ("Empty", sm.activeScene().name());
}

TEST_F(Scenes, ProvidersSupplyScenesAfterBuiltIns) {
    // Claims a single name and builds it on request, without that scene being registered.
    struct BundleScenes : SceneProvider {
        bool hasScene(std::string_view n) const override { return n == "Dungeon"; }
        bool buildScene(std::string_view, Engine& eng, Scene&) override {
            eng.createObject("torch");
            return true;
        }
    } provider;
    sm.addProvider(provider);
    EXPECT_TRUE(sm.loadScene("Dungeon"));
    EXPECT_NE(nullptr, e.findObject("torch"));
    // The provider is a local and dies before the fixture's engine, so it is taken out again while
    // it still exists.
    sm.removeProvider(provider);
    EXPECT_FALSE(sm.canLoad("Dungeon"));
}

}  // namespace
