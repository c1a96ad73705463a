// Lifecycle order of components, including changes made while the frame loop runs.
#include <gtest/gtest.h>

#include "LifecycleRecorder.h"
#include "platform/engine/Collider.h"

using namespace engine;
using namespace enginetest;

namespace {

// Gives each test a new engine and an empty event list, to which Recorder components write entries
// such as "a.update". Tests clear the list to look at one stretch of the run at a time. The
// reference e points into q, so q must be declared before it.
class ComponentLifecycle : public ::testing::Test {
protected:
    Events ev;  // declared first: components still write to it while the engine shuts down
    QuietEngine q;
    Engine& e = q.engine;
};

TEST_F(ComponentLifecycle, FullOrderOverOneLife) {
    e.clock().setTargetFrameRate(50);  // exactly one 0.02 s fixed step per frame
    SceneObject& o = e.createObject("a");
    auto& r = o.addComponent<Recorder>(&ev, "a");
    EXPECT_EQ((Events{"a.awake", "a.onEnable"}), ev)
        << "awake and onEnable run inside addComponent";
    ev.clear();
    e.runFrame();
    // onGUI twice: the layout pass and the repaint pass of a frame without input.
    EXPECT_EQ(
        (Events{"a.start", "a.fixedUpdate", "a.update", "a.lateUpdate", "a.onPreRender",
                "a.onRenderObject", "a.onPostRender", "a.onGUI", "a.onGUI", "a.onEndOfFrame"}),
        ev);
    ev.clear();
    e.runFrame();
    EXPECT_EQ("a.fixedUpdate", ev.front()) << "start runs only once";
    ev.clear();
    // Destroys the component and not its object. The request comes between two frames, and the
    // next frame carries it out without calling any other hook on it.
    e.destroy(r);
    EXPECT_TRUE(ev.empty()) << "deferred destroy waits for the end of the frame";
    e.runFrame();
    EXPECT_EQ((Events{"a.onDisable", "a.onDestroy"}), ev)
        << "not called in the frame it was destroyed";
}

TEST_F(ComponentLifecycle, DelayedDestroyWaitsGameTime) {
    e.clock().setTargetFrameRate(10);
    SceneObject& o = e.createObject("o");
    o.addComponent<Recorder>(&ev, "o");
    Ref<SceneObject> ref = o.ref();
    // At 0.1 s a frame, three frames reach 0.3 s, short of 0.35, and the fourth passes it. The Ref
    // can still be tested once the object is gone, where a plain reference could not.
    e.destroy(o, 0.35);
    e.runFrames(3);
    EXPECT_TRUE(ref);
    e.runFrame();  // game time reaches 0.4
    EXPECT_FALSE(ref);
    EXPECT_EQ("o.onDestroy", ev.back());
    SceneObject& gone = e.createObject("gone");
    e.destroy(gone, 0.1);
    e.destroyImmediate(gone);
    e.runFrames(3);  // the pending delayed destroy finds nothing
    EXPECT_EQ(0u, e.routines().count());
}

// Components 1 and 3 sit on one object and 2 on the other. The order must be 1, 2, 3 as added,
// where going object by object would give 1, 3, 2.
TEST_F(ComponentLifecycle, ComponentsRunInOrderAddedAcrossObjects) {
    SceneObject& a = e.createObject("a");
    SceneObject& b = e.createObject("b");
    a.addComponent<Recorder>(&ev, "1");
    b.addComponent<Recorder>(&ev, "2");
    a.addComponent<Recorder>(&ev, "3");
    e.runFrames(2);
    EXPECT_EQ((Events{"1.start", "2.start", "3.start"}), endingWith(ev, ".start"));
    EXPECT_EQ((Events{"1.update", "2.update", "3.update", "1.update", "2.update", "3.update"}),
              endingWith(ev, ".update"));
}

TEST_F(ComponentLifecycle, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdate) {
    SceneObject& o = e.createObject("host");
    auto& host = o.addComponent<Recorder>(&ev, "host");
    host.onUpdate = [&](Recorder& self) {
        // Inside the second frame's update the count already reads 2, so the component is added
        // once, part-way through that frame.
        if (e.clock().frameCount() == 2) self.sceneObject().addComponent<Recorder>(&ev, "late");
    };
    e.runFrames(3);
    Events late;
    // Fixed updates are left out because their number in a frame depends on the frame rate, which
    // this test does not set.
    for (auto& s : only(ev, "late."))
        if (s != "late.fixedUpdate") late.push_back(s);
    // Added mid-update in frame 2: awake/onEnable at once, no calls for the rest of frame 2
    // except the phases after update, start before its first update in frame 3.
    ASSERT_GE(late.size(), 4u);
    EXPECT_EQ("late.awake", late[0]);
    EXPECT_EQ("late.onEnable", late[1]);
    EXPECT_EQ("late.start", late[2]);
    EXPECT_EQ("late.update", late[3]);
    auto frame3Start = std::find(ev.begin(), ev.end(), "late.start");
    // Searching from late.start on finds the host's update of frame 3 and passes over those of
    // frames 1 and 2.
    auto hostUpdate3 = std::find(frame3Start, ev.end(), "host.update");
    EXPECT_LT(frame3Start, hostUpdate3) << "starts run before anyone's update";
    EXPECT_EQ(0, std::count(ev.begin(), frame3Start, "late.lateUpdate"))
        << "an unstarted component gets no per-frame hooks";
}

// The killer was added first, so it runs ahead of the victim and the other object, and in frame 2
// both are destroyed before their turn comes. Frame 1 passes untouched, so both have already been
// started and updated normally.
TEST_F(ComponentLifecycle, DestroyDuringUpdateSkipsTheRestOfTheFrame) {
    SceneObject& o = e.createObject("o");
    auto& killer = o.addComponent<Recorder>(&ev, "killer");
    auto& victim = o.addComponent<Recorder>(&ev, "victim");
    SceneObject& other = e.createObject("other");
    other.addComponent<Recorder>(&ev, "other");
    Ref<Component> victimRef = victim.ref();
    Ref<SceneObject> otherRef = other.ref();
    killer.onUpdate = [&](Recorder&) {
        if (e.clock().frameCount() != 2) return;
        e.destroy(*victimRef);
        e.destroy(*otherRef);
    };
    e.runFrames(2);
    // The list is first cut after the killer's update of frame 1, then up to its update of frame
    // 2. What is left starts at the moment of destruction, so the earlier updates of the victims
    // are not counted.
    Events frame2(std::find(ev.begin(), ev.end(), "killer.update") + 1, ev.end());
    frame2.erase(frame2.begin(), std::find(frame2.begin(), frame2.end(), "killer.update"));
    EXPECT_EQ(0, std::count(frame2.begin(), frame2.end(), "victim.update"));
    EXPECT_EQ(0, std::count(frame2.begin(), frame2.end(), "other.lateUpdate"));
    // Counted over the whole list, to show that each onDestroy runs exactly once.
    EXPECT_EQ(1, std::count(ev.begin(), ev.end(), "victim.onDestroy"));
    EXPECT_EQ(1, std::count(ev.begin(), ev.end(), "other.onDestroy"));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(otherRef);
    ev.clear();
    e.runFrame();
    EXPECT_EQ((Events{"killer.update"}), endingWith(ev, ".update"));
}

// The component removes its own object while its update is still running, and a second component
// on that object is waiting for its turn.
TEST_F(ComponentLifecycle, DestroyImmediateDuringUpdateOfItsOwnObject) {
    SceneObject& o = e.createObject("o");
    auto& self = o.addComponent<Recorder>(&ev, "self");
    o.addComponent<Recorder>(&ev, "next");
    Ref<SceneObject> ref = o.ref();
    self.onUpdate = [&](Recorder& r) {
        if (e.clock().frameCount() == 2) e.destroyImmediate(r.sceneObject());
    };
    e.runFrames(2);
    EXPECT_FALSE(ref);
    Events tail(std::find(ev.begin(), ev.end(), "self.onDisable"), ev.end());
    // Both components are disabled before either is destroyed, so an onDestroy finds its
    // neighbours already disabled. The exact match also shows that the second component gets no
    // update after the destruction.
    EXPECT_EQ((Events{"self.onDisable", "next.onDisable", "self.onDestroy", "next.onDestroy"}),
              tail);
    e.runFrames(2);  // nothing left to call, nothing freed twice
    EXPECT_EQ(0u, e.scenes().activeScene().objectCount());
}

// Adds enough components from inside an update that a container growing in place would have to
// move its storage while the loop is going over it.
TEST_F(ComponentLifecycle, ManyAddsDuringUpdateDoNotInvalidateTheLoop) {
    SceneObject& o = e.createObject("spawner");
    auto& spawner = o.addComponent<Recorder>(&ev, "spawner");
    spawner.onUpdate = [&](Recorder&) {
        for (int i = 0; i < 200; ++i) e.createObject("spawned").addComponent<Recorder>(&ev, "s");
    };
    e.runFrames(3);
    // 200 spawned in frame 1 updated in frames 2 and 3, 200 from frame 2 in frame 3.
    EXPECT_EQ(600, std::count(ev.begin(), ev.end(), "s.update"));
}

TEST_F(ComponentLifecycle, DisabledComponentIsSkippedAndStartsWhenEnabled) {
    SceneObject& o = e.createObject("o");
    e.clock().setFixedDeltaTime(1000);  // no fixed steps in this test
    auto& r = o.addComponent<Recorder>(&ev, "r");
    r.setEnabled(false);
    e.runFrames(2);
    // onEnable has already run inside addComponent, so disabling gives onDisable at once. The two
    // frames then add nothing, not even a start.
    EXPECT_EQ((Events{"r.awake", "r.onEnable", "r.onDisable"}), ev);
    ev.clear();
    r.setEnabled(true);
    e.runFrame();
    ASSERT_GE(ev.size(), 3u);
    // The start that was put off comes in the first frame after enabling, ahead of the update.
    // Just the first three events are compared, since the later hooks of the frame follow them.
    EXPECT_EQ((Events{"r.onEnable", "r.start", "r.update"}), Events(ev.begin(), ev.begin() + 3));
}

// An inactive object holds back even awake, which a disabled component does get. Activating the
// object runs awake and onEnable at once, without waiting for a frame.
TEST_F(ComponentLifecycle, InactiveObjectDefersAwakeUntilActivated) {
    SceneObject& o = e.createObject("o");
    o.setActive(false);
    o.addComponent<Recorder>(&ev, "r");
    e.runFrame();
    EXPECT_TRUE(ev.empty());
    o.setActive(true);
    EXPECT_EQ((Events{"r.awake", "r.onEnable"}), ev);
}

TEST_F(ComponentLifecycle, FocusPauseAndTriggersReachActiveComponents) {
    SceneObject& a = e.createObject("a");
    SceneObject& b = e.createObject("b");
    a.addComponent<Recorder>(&ev, "a");
    auto& off = b.addComponent<Recorder>(&ev, "b");
    auto& aBox = a.addComponent<BoxCollider>();
    auto& bBox = b.addComponent<BoxCollider>();
    aBox.center = bBox.center = Vector3(100, 0, 0);  // apart: the engine reports no contacts
    e.runFrame();
    // The component is disabled but its object stays active, so the missing events from b show
    // that pause, focus and trigger calls check the component as well.
    off.setEnabled(false);
    ev.clear();
    e.setApplicationPause(true);
    e.setApplicationFocus(false);
    a.notifyTrigger(TriggerPhase::Enter, bBox);
    a.notifyTrigger(TriggerPhase::Stay, bBox);
    a.notifyTrigger(TriggerPhase::Exit, bBox);
    b.notifyTrigger(TriggerPhase::Enter, aBox);
    // The name after the colon is that of the object owning the other collider.
    EXPECT_EQ(
        (Events{"a.pause", "a.unfocus", "a.triggerEnter:b", "a.triggerStay:b", "a.triggerExit:b"}),
        ev);
    EXPECT_TRUE(e.isPaused());
    EXPECT_FALSE(e.hasFocus());
}

TEST_F(ComponentLifecycle, HooksOnlyRunForTypesThatOverrideThem) {
    struct UpdateOnly : Component {
        int* n;
        explicit UpdateOnly(int* count) : n(count) {}
        void update() override { ++*n; }
    };
    // The mask has one bit for each hook a type overrides: UpdateOnly has the Update bit alone,
    // and the base class has none.
    EXPECT_EQ(hookBit(Hook::Update), Component::hookMaskOf<UpdateOnly>());
    EXPECT_EQ(0u, Component::hookMaskOf<Component>());
    // The component keeps a pointer to n, which goes out of scope before the engine does. That
    // works because n is written in update() alone and no frame runs after the last one here.
    int n = 0;
    e.createObject("o").addComponent<UpdateOnly>(&n);
    e.runFrames(3);
    EXPECT_EQ(3, n);
}

TEST_F(ComponentLifecycle, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void update() override { throw std::runtime_error("boom"); }
    };
    // The throwing component is added first, so the Recorder's update shows that the loop went on
    // past the exception.
    e.createObject("t").addComponent<Thrower>();
    e.createObject("r").addComponent<Recorder>(&ev, "r");
    e.runFrame();
    EXPECT_EQ(1, std::count(ev.begin(), ev.end(), "r.update"));
    EXPECT_TRUE(q.captured->contains("[E] component hook failed: boom"));
}

TEST_F(ComponentLifecycle, NonStandardExceptionsAndNestedFramesAreRefused) {
    struct Odd : Component {
        void update() override {
            // The inner call must return without running anything, which is why the frame count
            // stays at 1. Execution then reaches the throw.
            engine().runFrame();
            // An int has no what() text, so the log can say no more than "unknown exception".
            throw 42;
        }
    };
    e.createObject("odd").addComponent<Odd>();
    e.runFrame();
    EXPECT_EQ(1, e.clock().frameCount());
    EXPECT_TRUE(q.captured->contains("[E] runFrame called from inside a frame; ignored"));
    EXPECT_TRUE(q.captured->contains("[E] component hook failed: unknown exception"));
}

}  // namespace
