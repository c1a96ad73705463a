// Randomised sequences of object-model operations, inside and outside frames, checked against
// the hierarchy, activation, handle and routine invariants after every frame.
#include <gtest/gtest.h>

#include <random>

#include "LifecycleRecorder.h"
#include "platform/engine/AsyncOperation.h"

using namespace engine;
using namespace enginetest;

namespace {

// Declared ahead because Chaos points to the world while World::step creates Chaos components.
struct World;

// A component that, when updated, applies a random operation to the world.
struct Chaos : Component {
    World* world = nullptr;
    explicit Chaos(World* w) : world(w) {}
    void update() override;
    void lateUpdate() override;
};

Routine wander(World* w, int frames);

struct World {
    Engine& e;
    std::mt19937 rng;
    // Entries are never removed from these lists, so many refer to objects that are already gone.
    // get() then gives null, which must be tested on each use.
    std::vector<Ref<SceneObject>> objects;
    std::vector<Ref<Component>> comps;
    std::vector<Ref<Object>> destroyed;  // handles that must stay empty
    std::vector<RoutineHandle> handles;
    // Operations that routines are waiting on, shared with the waiting routine. They stay pending
    // until step picks and finishes them.
    std::vector<std::shared_ptr<ManualOperation>> ops;

    World(Engine& eng, unsigned seed) : e(eng), rng(seed) {}

    // Yields 0 to n - 1, so n must be at least 1; callers check that a list is not empty before
    // passing its size.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    // Tries up to four random handles, as some may be dead, and returns null if none is alive.
    // Callers have to allow for null even when live objects exist.
    SceneObject* anyObject() {
        for (int tries = 0; tries < 4 && !objects.empty(); ++tries)
            if (SceneObject* o = objects[pick(int(objects.size()))].get()) return o;
        return nullptr;
    }
    Component* anyComponent() {
        for (int tries = 0; tries < 4 && !comps.empty(); ++tries)
            if (Component* c = comps[pick(int(comps.size()))].get()) return c;
        return nullptr;
    }

    // Called between frames by the test loop and also from component hooks and routines, so each
    // kind of operation can hit the engine in the middle of a frame as well.
    void step() {
        switch (pick(11)) {
            case 0:
            case 1:
                objects.push_back(e.createObject("o").ref());
                break;
            case 2:
                if (auto* o = anyObject()) comps.push_back(o->addComponent<Chaos>(this).ref());
                break;
            case 3:
                // The second pick may be null, which makes the object a root. It may also be the
                // object itself or one of its descendants, so setParent is given impossible
                // requests too.
                if (auto* o = anyObject()) {
                    auto* p = anyObject();
                    o->transform().setParent(p ? &p->transform() : nullptr, pick(2) == 0);
                }
                break;
            case 4:
                if (auto* o = anyObject()) o->setActive(pick(2) == 0);
                break;
            case 5:
                if (auto* c = anyComponent()) c->setEnabled(pick(2) == 0);
                break;
            case 6:
                if (pick(2) == 0) break;  // destroy objects half as often as they are made
                if (auto* o = anyObject()) {
                    // The handle is taken before destroying, because after destroyImmediate the
                    // object can no longer be used.
                    destroyed.push_back(Ref<Object>(*o));
                    if (pick(2))
                        e.destroy(*o);
                    else
                        e.destroyImmediate(*o);
                }
                break;
            case 7:
                if (auto* c = anyComponent()) {
                    destroyed.push_back(Ref<Object>(*c));
                    if (pick(2))
                        e.destroy(*c);
                    else
                        e.destroyImmediate(*c);
                }
                break;
            case 8:
                if (auto* c = anyComponent())
                    handles.push_back(c->startRoutine(wander(this, 1 + pick(12))));
                if (!ops.empty() && pick(2) == 0) {
                    std::size_t i = std::size_t(pick(int(ops.size())));
                    // Finishing releases whoever waits on the operation; erasing it keeps later
                    // steps from picking it again.
                    ops[i]->finish();
                    ops.erase(ops.begin() + std::ptrdiff_t(i));
                }
                break;
            case 9:
                if (auto* o = anyObject()) {
                    // One time in three the object is cloned and the clone joins the list, so
                    // later steps can change it like any other.
                    if (pick(3) == 0)
                        objects.push_back(e.instantiate(*o).ref());
                    else
                        o->keepAcrossSceneLoads();
                }
                break;
            case 10:
                // Scene loads are kept rare, one in 11 * 40 = 440 steps, since they can clear much
                // of the world. The 2400 steps of the test loop give about five per seed.
                if (pick(40) == 0)
                    e.scenes().loadScene(pick(2) ? "Empty" : "Arena");
                else if (auto* c = anyComponent())
                    c->stopAllRoutines();
                break;
        }
    }

    // Must run between frames: deferred destroys are carried out by the end of a frame, so a check
    // in the middle of one would report objects that are still allowed to exist.
    void checkInvariants() {
        std::size_t owned = 0;
        for (const Ref<Object>& r : destroyed)
            if (Object* o = r.get()) {
                // Deferred destroys still exist until the end of their frame, never after.
                ADD_FAILURE() << "destroyed object " << o->instanceId() << " is still reachable";
            }
        for (const Ref<SceneObject>& r : objects) {
            SceneObject* o = r.get();
            if (!o) continue;
            Transform* p = o->transform().parent();
            // The expected state follows from the object's own flag and its parent's effective
            // state: activeSelf under an inactive parent must give false.
            bool want = o->activeSelf() && (!p || p->sceneObject().activeInHierarchy());
            EXPECT_EQ(want, o->activeInHierarchy());
            if (p) {
                EXPECT_EQ(&p->sceneObject().scene(), &o->scene());
                // Index and child list have to agree in both directions, which reparenting or
                // destroying siblings could upset. Roots have no parent to ask and are skipped.
                auto idx = o->transform().siblingIndex();
                EXPECT_EQ(&o->transform(), p->child(std::size_t(idx)));
            }
            for (Component* c : o->components()) {
                // A component that is being destroyed may still be listed, but it must already
                // count as inactive. It is left out of the routine total.
                if (c->destroying()) {
                    EXPECT_FALSE(c->isActiveAndEnabled());
                    continue;
                }
                EXPECT_EQ(c->enabled() && o->activeInHierarchy(), c->isActiveAndEnabled());
                if (!o->activeInHierarchy()) {
                    // Deactivating an object, or any ancestor, must have ended the routines of its
                    // components.
                    EXPECT_EQ(0u, c->routineCount());
                }
                owned += c->routineCount();
            }
        }
        // Only an upper bound: the engine may also count routines that this walk does not reach,
        // such as those on objects outside the list.
        EXPECT_LE(owned, e.routines().count());
    }
};

// Runs a step in one of four updates. The step may destroy this very component, so nothing after
// it touches a member.
void Chaos::update() {
    if (world->pick(4) == 0) world->step();
}
void Chaos::lateUpdate() {
    if (world->pick(8) == 0) world->step();
}

// Waits in every way a routine can, doing random world operations in between.
Routine wander(World* w, int frames) {
    // The routine works through the world pointer and never through its owner, which a random
    // operation may destroy while it waits.
    for (int i = 0; i < frames; ++i) {
        switch (w->pick(7)) {
            case 0:
                co_await nextFrame();
                break;
            case 1:
                // Waits 0 to 0.04 seconds, so a wait of zero is covered too.
                co_await waitSeconds(0.01 * w->pick(5));
                break;
            case 2:
                co_await endOfFrame();
                break;
            case 3:
                co_await nextFixedStep();
                break;
            case 4:
                // The nested routine gets fewer rounds than this one, so the recursion ends: with
                // frames = 5 and i = 1 it gets 3, and in the last round 0, which finishes at once.
                co_await wander(w, frames - i - 1);
                break;
            case 5:
                // The chosen handle may belong to a routine that is still running or to one that
                // ended long ago.
                if (!w->handles.empty()) co_await w->handles[w->pick(int(w->handles.size()))];
                break;
            case 6: {
                auto op = std::make_shared<ManualOperation>(w->e);
                // The operation has to be in the list before the wait begins, as step can finish
                // only what it finds there.
                w->ops.push_back(op);
                co_await *op;
                break;
            }
        }
        if (w->pick(3) == 0) w->step();
    }
}

class ObjectModelStress : public ::testing::TestWithParam<unsigned> {};

TEST_P(ObjectModelStress, InvariantsHoldUnderRandomOperations) {
    QuietEngine q;
    q.engine.scenes().registerScene("Arena", [](Engine& e, Scene&) { e.createObject("pillar"); });
    // Declared after the engine and therefore destroyed before it, so its handles and operations
    // never outlive the engine they refer to.
    World w(q.engine, GetParam());
    for (int frame = 0; frame < 300; ++frame) {
        for (int i = 0; i < 8; ++i) w.step();
        q.engine.runFrame();
        w.checkInvariants();
        // Stops at the first bad frame, since later ones would mostly repeat the damage. Seed and
        // frame tell where to look.
        if (HasFailure()) FAIL() << "seed " << GetParam() << ", frame " << frame;
    }
}

// Range leaves out its end, so the seeds are 1 to 16.
INSTANTIATE_TEST_SUITE_P(Seeds, ObjectModelStress, ::testing::Range(1u, 17u));

}  // namespace
