// Resumable routines: every wait kind, nesting, awaiting handles and operations, stopping.
#include <gtest/gtest.h>

#include "LifecycleRecorder.h"
#include "platform/engine/AsyncOperation.h"

using namespace engine;
using namespace enginetest;

namespace {

// Drives coroutines owned by a component through a real engine, one frame at a time, and checks in
// which frame and phase they resume. Test bodies call mark(), which tags an entry with the frame
// number, and marks() picks those entries out of the log they share with the component's hooks.
// Frames last 0.02 s, so second-based waits translate into frame counts. The members are public
// because many routine bodies receive the fixture as a plain pointer.
class Routines : public ::testing::Test {
public:
    // Declared first so that it is destroyed last: the recorders inside the engine hold its
    // address. The members below are initialised in this order too, each building on the one
    // before it.
    Events ev;
    QuietEngine q;
    Engine& e = q.engine;
    SceneObject& host = e.createObject("host");
    Recorder& comp = host.addComponent<Recorder>(&ev, "c");

    void SetUp() override { e.clock().setTargetFrameRate(50); }  // 0.02 s frames, 1 fixed step
    std::string frameTag() { return "f" + std::to_string(e.clock().frameCount()); }
    void mark(const std::string& what) { ev.push_back(what + "@" + frameTag()); }
    // Hook entries such as "c.update" carry no '@', so they drop out here and the order of the
    // marks remains.
    Events marks() {
        Events out;
        for (auto& s : ev)
            if (s.find('@') != std::string::npos) out.push_back(s);
        return out;
    }
};

TEST_F(Routines, RunsAtOnceUpToItsFirstWaitThenOncePerFrame) {
    auto body = [this]() -> Routine {
        mark("a");
        co_await nextFrame();
        mark("b");
        co_await nextFrame();
        mark("c");
    };
    e.runFrame();  // frame 1
    // Frame 1 has already run, so the part before the first wait is tagged f1 although no frame is
    // in progress.
    RoutineHandle h = comp.startRoutine(body());
    EXPECT_TRUE(h);
    e.runFrames(3);
    EXPECT_EQ((Events{"a@f1", "b@f2", "c@f3"}), marks());
    EXPECT_FALSE(e.routines().running(h));
    EXPECT_EQ(0u, comp.routineCount());
}

TEST_F(Routines, StartedDuringUpdateResumesNextFrameAfterUpdate) {
    comp.onUpdate = [this](Recorder& r) {
        // Update runs in each frame; the guard limits this to one routine.
        if (e.clock().frameCount() != 1) return;
        // The fixture comes in as a parameter, not a capture. Parameters are copied into the
        // coroutine's frame, whereas captures live in the lambda object, and this temporary one is
        // gone before the routine resumes.
        r.startRoutine([](Routines* t) -> Routine {
            co_await nextFrame();
            t->mark("resumed");
        }(this));
    };
    e.runFrames(3);
    EXPECT_EQ((Events{"resumed@f2"}), marks());
    auto resumed = std::find(ev.begin(), ev.end(), "resumed@f2");
    // Frame 2: update before the routine phase, late update after it.
    EXPECT_EQ("c.update", *(resumed - 1));
    EXPECT_EQ("c.lateUpdate", *(resumed + 1));
}

TEST_F(Routines, GameSecondsFollowTheTimeScaleRealSecondsDoNot) {
    comp.startRoutine([](Routines* t) -> Routine {
        co_await waitSeconds(0.1);
        t->mark("game");
    }(this));
    comp.startRoutine([](Routines* t) -> Routine {
        co_await waitRealSeconds(0.1);
        t->mark("real");
    }(this));
    // Set after both routines have begun to wait, so the game-time wait has to follow the clock as
    // it runs. Each frame now adds 0.01 s of game time, hence ten frames for 0.1 s.
    e.clock().setTimeScale(0.5);
    e.runFrames(12);
    // 0.02 s frames: real wait is over at 0.1 s (frame 5), game time reaches 0.1 at frame 10.
    EXPECT_EQ((Events{"real@f5", "game@f10"}), marks());
}

TEST_F(Routines, EndOfFrameAndFixedStepWaits) {
    comp.startRoutine([](Routines* t) -> Routine {
        co_await endOfFrame();
        t->mark("eof");
        co_await nextFixedStep();
        t->mark("fixed");
        co_await endOfFrame();
        t->mark("eof2");
    }(this));
    e.runFrames(2);
    // After the end of frame 1 the next fixed step belongs to frame 2. The third wait begins in
    // that step and still catches the end of the same frame.
    EXPECT_EQ((Events{"eof@f1", "fixed@f2", "eof2@f2"}), marks());
    // End-of-frame routines resume after the GUI phase.
    auto eof = std::find(ev.begin(), ev.end(), "eof@f1");
    EXPECT_EQ("c.onGUI", *(eof - 2));
    auto fixed = std::find(ev.begin(), ev.end(), "fixed@f2");
    EXPECT_EQ("c.fixedUpdate", *(fixed - 1));
}

TEST_F(Routines, NestedRoutineIsAwaitedAndStoppedWithItsCaller) {
    // This lambda does capture the fixture, which works because it is a named local that lives
    // until the test returns, longer than the routines made from it.
    auto inner = [this](int n) -> Routine {
        for (int i = 0; i < n; ++i) {
            mark("inner" + std::to_string(i));
            co_await nextFrame();
        }
    };
    auto outer = [this, inner]() -> Routine {
        mark("outer-start");
        co_await inner(2);
        mark("outer-after");
        co_await inner(0);  // finishes without waiting: the caller continues at once
        mark("outer-end");
    };
    comp.startRoutine(outer());
    // inner(2) marks in frames 0 and 1 and its loop ends in frame 2. The caller goes on within
    // that same frame, passes straight through inner(0) and finishes there.
    e.runFrames(3);
    EXPECT_EQ(
        (Events{"outer-start@f0", "inner0@f0", "inner1@f1", "outer-after@f2", "outer-end@f2"}),
        marks());
    EXPECT_EQ(0u, e.routines().count());

    ev.clear();
    comp.startRoutine(outer());
    // A caller and the routine it awaits are counted separately, and stopping has to end both.
    EXPECT_EQ(2u, e.routines().count());
    comp.stopAllRoutines();
    EXPECT_EQ(0u, e.routines().count());
    e.runFrames(3);
    EXPECT_EQ((Events{"outer-start@f3", "inner0@f3"}), marks());
}

TEST_F(Routines, AwaitingAHandleWaitsForThatRoutine) {
    RoutineHandle worker = comp.startRoutine([](Routines* t) -> Routine {
        // Frames end at 0.02, 0.04 and 0.06 s, so 0.05 s is first reached in frame 3. The waiter
        // wakes in that frame too, not one later.
        co_await waitSeconds(0.05);
        t->mark("worker-done");
    }(this));
    SceneObject& other = e.createObject("other");
    auto& otherComp = other.addComponent<Recorder>(&ev, "o");
    otherComp.startRoutine([](Routines* t, RoutineHandle w) -> Routine {
        co_await w;
        t->mark("waiter-woke");
    }(this, worker));
    e.runFrames(5);
    EXPECT_EQ((Events{"worker-done@f3", "waiter-woke@f3"}), marks());
}

TEST_F(Routines, AwaitingAStoppedRoutineResumesTheWaiter) {
    RoutineHandle worker = comp.startRoutine([]() -> Routine {
        for (;;) co_await nextFrame();
    }());
    // The waiter belongs to another object, so stopping the worker does not touch it directly; it
    // must be woken because what it waits for has ended.
    SceneObject& other = e.createObject("other");
    other.addComponent<Recorder>(&ev, "o").startRoutine(
        [](Routines* t, RoutineHandle w) -> Routine {
            co_await w;
            t->mark("waiter-woke");
        }(this, worker));
    e.runFrame();
    comp.stopRoutine(worker);
    e.runFrame();
    EXPECT_EQ((Events{"waiter-woke@f2"}), marks());
}

TEST_F(Routines, AwaitsAnAsyncOperationAndItsCallbacksRunInTheFrameLoop) {
    auto op = std::make_shared<ManualOperation>(e);
    // The shared pointer is copied into the routine's frame and keeps the operation alive for as
    // long as the routine waits on it.
    comp.startRoutine([](Routines* t, std::shared_ptr<ManualOperation> o) -> Routine {
        co_await *o;
        t->mark("loaded");
    }(this, op));
    op->onCompleted(
        [this](AsyncOperation& o) { mark(o.isDone() ? "callback-done" : "callback-early"); });
    e.runFrames(2);
    op->setProgress(0.5f);
    EXPECT_FLOAT_EQ(0.5f, op->progress());
    // Called between frames 2 and 3, so both the callback and the waiting routine run in frame 3,
    // the callback first.
    op->finish();
    EXPECT_TRUE(marks().empty()) << "finish() defers callbacks to the frame loop";
    e.runFrame();
    EXPECT_EQ((Events{"callback-done@f3", "loaded@f3"}), marks());
    EXPECT_FLOAT_EQ(1.0f, op->progress());
    // Awaiting a finished operation does not wait at all.
    comp.startRoutine([](Routines* t, std::shared_ptr<ManualOperation> o) -> Routine {
        co_await *o;
        t->mark("immediate");
    }(this, op));
    // No frame has run since, so this mark was made inside startRoutine itself.
    EXPECT_EQ("immediate@f3", marks().back());
}

TEST_F(Routines, DeactivationStopsRoutinesDisablingDoesNot) {
    int ticks = 0;
    auto ticker = [](int* n) -> Routine {
        for (;;) {
            ++*n;
            co_await nextFrame();
        }
    };
    comp.startRoutine(ticker(&ticks));
    e.runFrames(2);
    // One tick at the start, before the first wait, plus one for each of the two frames.
    EXPECT_EQ(3, ticks);
    comp.setEnabled(false);
    e.runFrames(2);
    EXPECT_EQ(5, ticks) << "a disabled component's routines go on";
    comp.setEnabled(true);
    SceneObject& child = e.createObject("child");
    child.transform().setParent(&host.transform());
    auto& childComp = child.addComponent<Recorder>(&ev, "child");
    int childTicks = 0;
    childComp.startRoutine(ticker(&childTicks));
    host.setActive(false);  // the child goes inactive in the hierarchy too
    EXPECT_EQ(0u, comp.routineCount());
    EXPECT_EQ(0u, childComp.routineCount());
    e.runFrames(2);
    EXPECT_EQ(5, ticks);
    // Just the tick from its start: the parent was switched off before a frame ran.
    EXPECT_EQ(1, childTicks);
    host.setActive(true);
    e.runFrames(2);
    EXPECT_EQ(5, ticks) << "reactivation does not restart stopped routines";
    EXPECT_TRUE(comp.startRoutine(ticker(&ticks)));
    host.setActive(false);
    EXPECT_FALSE(comp.startRoutine(ticker(&ticks))) << "refused on an inactive object";
    EXPECT_TRUE(q.captured->contains("[W] routine not started: scene object 'host' is inactive"));
}

TEST_F(Routines, DestroyingTheObjectStopsRoutinesAndFreesTheirFrames) {
    // Counts the coroutine frames that are alive, through a local whose destructor runs when its
    // frame is destroyed. Copying is disabled so that the count stays at one per frame.
    struct Probe {
        int* alive;
        explicit Probe(int* a) : alive(a) { ++*alive; }
        Probe(const Probe&) = delete;
        ~Probe() { --*alive; }
    };
    // The probes point at this local, and the fixture with its engine outlives the test body. The
    // frames must therefore be gone before the test returns.
    int alive = 0;
    for (int i = 0; i < 3; ++i)
        comp.startRoutine([](int* a) -> Routine {
            Probe p(a);
            co_await waitSeconds(100);
        }(&alive));
    EXPECT_EQ(3, alive);
    // destroy() is deferred; the frame that follows carries it out.
    e.destroy(host);
    e.runFrame();
    EXPECT_EQ(0, alive) << "the frames' locals were destroyed";
    EXPECT_EQ(0u, e.routines().count());
}

TEST_F(Routines, RoutineThatStopsItselfEndsAtItsNextWait) {
    comp.startRoutine([](Routines* t) -> Routine {
        t->mark("before");
        // The body is executing at this moment, so it cannot be torn down under itself. It runs on
        // to its next wait and ends there, never coming back.
        t->comp.stopAllRoutines();
        t->mark("still-running");
        co_await nextFrame();
        t->mark("never");
    }(this));
    e.runFrames(2);
    EXPECT_EQ((Events{"before@f0", "still-running@f0"}), marks());
    EXPECT_EQ(0u, e.routines().count());
}

TEST_F(Routines, RoutineStartedByAnotherOutlivesItUnlessNested) {
    auto worker = [](Routines* t) -> Routine {
        co_await nextFrame();
        t->mark("worker");
    };
    RoutineHandle boss = comp.startRoutine([](Routines* t, decltype(worker) w) -> Routine {
        // Started through the component instead of being awaited, so it is independent of the
        // boss. The worker lambda has no captures, so its routine needs nothing from the boss's
        // frame once that is gone.
        t->comp.startRoutine(w(t));
        co_await waitSeconds(100);
    }(this, worker));
    comp.stopRoutine(boss);
    e.runFrames(2);
    EXPECT_EQ((Events{"worker@f1"}), marks());
}

TEST_F(Routines, RoutineDestroyingItsOwnObjectEndsCleanly) {
    comp.startRoutine([](Routines* t) -> Routine {
        co_await nextFrame();
        t->mark("destroying");
        // From here on host and comp refer to destroyed objects. The routine may still use the
        // fixture, which is why it touches nothing but mark().
        t->e.destroyImmediate(t->host);
        t->mark("after-destroy");
        co_await nextFrame();
        t->mark("never");
    }(this));
    e.runFrames(3);
    EXPECT_EQ((Events{"destroying@f1", "after-destroy@f1"}), marks());
    EXPECT_EQ(0u, e.routines().count());
    EXPECT_EQ(nullptr, e.findObject("host"));
}

TEST_F(Routines, ExceptionEndsTheRoutineAndIsLogged) {
    comp.startRoutine([]() -> Routine {
        co_await nextFrame();
        // The exception must end just this routine and not escape from runFrame(), or the test
        // itself would fail here.
        throw std::runtime_error("bad step");
    }());
    e.runFrames(2);
    EXPECT_EQ(0u, e.routines().count());
    EXPECT_TRUE(q.captured->contains("[E] routine ended by an exception: bad step"));
}

TEST_F(Routines, OwnerBookkeepingSurvivesOutOfOrderEndings) {
    std::vector<RoutineHandle> handles;
    for (int i = 0; i < 50; ++i)
        handles.push_back(comp.startRoutine([](int frames) -> Routine {
            // Wait counts run from 1 to 11 in scattered order, for example 1, 8, 4, 11 for the
            // first four, so the routines end in a different order from the one they started in.
            for (int f = 0; f < frames; ++f) co_await nextFrame();
        }((i * 7) % 11 + 1)));
    // Stops indices 0, 5, up to 45, ten in total, which leaves 40.
    for (int i = 0; i < 50; i += 5) comp.stopRoutine(handles[i]);
    std::size_t expected = 40;
    EXPECT_EQ(expected, comp.routineCount());
    for (int frame = 1; frame <= 11; ++frame) {
        e.runFrame();
        expected = 0;
        for (int i = 0; i < 50; ++i) {
            // A routine with n waits ends in frame n. Index 1 has 7 % 11 + 1 = 8 waits, so it
            // still runs after frame 7 and is gone after frame 8.
            bool alive = i % 5 != 0 && (i * 7) % 11 + 1 > frame;
            EXPECT_EQ(alive, e.routines().running(handles[i])) << i << " at " << frame;
            expected += alive;
        }
        EXPECT_EQ(expected, comp.routineCount());
    }
    EXPECT_EQ(0u, e.routines().count());
}

TEST_F(Routines, ManySleepersWakeInDueOrder) {
    Events order;
    // Started with the longest wait first, so waking in start order would give the reverse of the
    // expected list.
    for (int i = 9; i >= 0; --i)
        comp.startRoutine([](Events* out, int n) -> Routine {
            // Due 1 ms before a frame boundary so that rounding cannot push a wake into the next
            // frame: routine 0 is due at 0.019 s and wakes in frame 1, routine 9 at 0.199 s in
            // frame 10.
            co_await waitSeconds(0.02 * (n + 1) - 0.001);
            out->push_back(std::to_string(n));
        }(&order, i));
    e.runFrames(10);
    EXPECT_EQ((Events{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}), order);
}

}  // namespace
