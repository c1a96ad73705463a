// Trigger contacts per fixed step (moving, deactivated and destroyed objects), the shape tests,
// the broad phase against all pairs, and picking rays.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"

using namespace engine;

namespace {

// Writes "enter:b", "exit:b" and one "stay:b xN" line per run of stays; counts fixed steps.
struct Contacts : Component {
    // Must be set before the first contact, because the callbacks write through it unchecked;
    // box() does so when it adds the component.
    std::vector<std::string>* log = nullptr;
    int* steps = nullptr;
    std::string lastStay;
    int stays = 0;
    // Writes the pending run of stays, for example "stay:b x8", and resets the count, so a second
    // call adds nothing.
    void flush() {
        if (stays) log->push_back(lastStay + " x" + std::to_string(stays));
        stays = 0;
    }
    void onTriggerEnter(Collider& o) override {
        // The run has to be written before the new event, or the log would show them in the wrong
        // order.
        flush();
        log->push_back("enter:" + o.name());
    }
    void onTriggerStay(Collider& o) override {
        // Only the latest name is kept, so a run is meant for a single partner at a time.
        lastStay = "stay:" + o.name();
        ++stays;
    }
    void onTriggerExit(Collider& o) override {
        flush();
        log->push_back("exit:" + o.name());
    }
};

// Moves its object along x by `speed` units every fixed step.
struct BodyMover : Component {
    float speed = 1.0f;
    int steps = 0;
    void fixedUpdate() override {
        ++steps;
        transform().translate(Vector3(speed, 0, 0), Space::World);
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    Engine e;
    std::vector<std::string> aLog, bLog;

    PhysicsTest() { e.clock().setMode(ClockMode::FixedStep); }

    SceneObject& box(const char* name, Vector3 at, std::vector<std::string>& log, bool trigger) {
        SceneObject& o = e.createObject(name);
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>().isTrigger = trigger;
        o.addComponent<Contacts>().log = &log;
        return o;
    }
    // A run that is still open exists only as a count. Without this call before comparing,
    // trailing stays would be missing from the logs.
    void flushAll() {
        for (SceneObject* o : e.findAllObjects("a")) o->getComponent<Contacts>()->flush();
        for (SceneObject* o : e.findAllObjects("b")) o->getComponent<Contacts>()->flush();
    }
};

TEST_F(PhysicsTest, MovingTriggerEntersOnceStaysEveryStepAndExitsOnce) {
    SceneObject& a = box("a", Vector3(-5, 0, 0), aLog, true);
    box("b", Vector3(0, 0, 0), bLog, false);
    BodyMover& m = a.addComponent<BodyMover>();
    m.speed = 0.25f;
    int inside = 0;
    // Bounded by fixed steps, not frames: after 60 steps of 0.25 the box has gone from x = -5 to
    // at least 10, well past b.
    while (m.steps < 60) {
        e.runFrame();
    }
    // Touching counts: |x| <= 1 after a step, i.e. x = -1 .. 1 in 0.25 steps: 9 steps.
    for (int s = 1; s <= m.steps; ++s) {
        // Multiples of 0.25 are exact in binary, so both edges compare exactly: step 16 gives x =
        // -1 and step 24 gives x = 1.
        const float x = -5 + 0.25f * s;
        inside += (x >= -1.0f && x <= 1.0f) ? 1 : 0;
    }
    flushAll();
    // The first overlapping step reports the enter and not a stay, so 9 steps inside give 8 stays.
    const std::vector<std::string> expectA = {"enter:b", "stay:b x" + std::to_string(inside - 1),
                                              "exit:b"};
    const std::vector<std::string> expectB = {"enter:a", "stay:a x" + std::to_string(inside - 1),
                                              "exit:a"};
    EXPECT_EQ(aLog, expectA);
    EXPECT_EQ(bLog, expectB);
    EXPECT_EQ(e.physics().contactCount(), 0u);
}

TEST_F(PhysicsTest, DestroyedDisabledAndDeactivatedCollidersExitOnceAndAreThenSilent) {
    enum How { Destroy, DestroyNow, DisableCollider, Deactivate };
    for (How how : {Destroy, DestroyNow, DisableCollider, Deactivate}) {
        SCOPED_TRACE(how);
        // The logs are shared by all four rounds, so each has to start with empty ones.
        aLog.clear();
        bLog.clear();
        SceneObject& a = box("a", Vector3(0, 0, 0), aLog, true);
        SceneObject& b = box("b", Vector3(0.5f, 0, 0), bLog, false);
        // Several frames are needed to get both the enter and a run of stays before b goes away.
        e.runFrames(3);
        switch (how) {
            case Destroy:
                e.destroy(b);
                break;
            case DestroyNow:
                e.destroyImmediate(b);
                break;
            case DisableCollider:
                b.getComponent<BoxCollider>()->setEnabled(false);
                break;
            case Deactivate:
                b.setActive(false);
                break;
        }
        e.runFrames(3);
        // The exit has already closed its own run, so this adds a line only if a stay arrived
        // after the exit. The size check of 3 (enter, stays, exit) would then fail.
        a.getComponent<Contacts>()->flush();
        // Has to stop the test on failure, since front and back must not be called on an empty
        // vector.
        ASSERT_GE(aLog.size(), 3u);
        EXPECT_EQ(aLog.front(), "enter:b");
        EXPECT_EQ(aLog.back(), "exit:b");
        EXPECT_EQ(std::count(aLog.begin(), aLog.end(), "exit:b"), 1);
        EXPECT_EQ(aLog.size(), 3u);
        EXPECT_EQ(e.physics().contactCount(), 0u);
        e.destroyImmediate(a);
        // After the two destroy cases b is already gone and its reference must not be used. In the
        // other two it still exists and would meet the next round's boxes.
        if (how == DisableCollider || how == Deactivate) e.destroyImmediate(b);
        e.runFrame();
    }
}

TEST_F(PhysicsTest, PairsWithoutATriggerReportNothing) {
    // Same overlap as in the test above, but with no trigger on either side: no callback and no
    // counted contact.
    box("a", Vector3(0, 0, 0), aLog, false);
    box("b", Vector3(0.5f, 0, 0), bLog, false);
    e.runFrames(3);
    EXPECT_TRUE(aLog.empty());
    EXPECT_EQ(e.physics().contactCount(), 0u);
}

// A sphere stores its radius in all three half extents, and its bounds are the box around it. Both
// must follow the center, so moving a sphere means building it anew.
ColliderShape sphereAt(Vector3 c, float r) {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = c;
    s.halfExtents = Vector3(r, r, r);
    s.boundsMin = c - s.halfExtents;
    s.boundsMax = c + s.halfExtents;
    return s;
}

TEST(ColliderShapes, OverlapOfTurnedBoxesAndSpheres) {
    Engine e;
    SceneObject& o = e.createObject("box");
    // Turned by 45 degrees about z, a corner of the 2 x 2 box points along x at 1.414, while along
    // the diagonal its face is only 1 away.
    o.transform().setRotation(Quaternion::euler(0, 0, 45));
    auto& b = o.addComponent<BoxCollider>();
    b.size = Vector3(2, 2, 2);
    const ColliderShape box = b.worldShape();
    // The turned box reaches sqrt(2) along x at y = 0, but only 1 at a corner of its bounds.
    EXPECT_TRUE(shapesOverlap(box, sphereAt(Vector3(1.8f, 0, 0), 0.45f)));
    // The bounds overlap here, since the sphere reaches down to 1.0 on both axes. Its center,
    // however, is 1.84 out along the diagonal, 0.84 from the face and more than the radius of 0.3.
    EXPECT_FALSE(shapesOverlap(box, sphereAt(Vector3(1.3f, 1.3f, 0), 0.3f)));
    // Touching counts as overlap: the distance of 2 equals the sum of the radii, and 2.01 is
    // already too far.
    EXPECT_TRUE(shapesOverlap(sphereAt({0, 0, 0}, 1), sphereAt({2, 0, 0}, 1)));
    EXPECT_FALSE(shapesOverlap(sphereAt({0, 0, 0}, 1), sphereAt({2.01f, 0, 0}, 1)));
    SceneObject& p = e.createObject("other");
    p.transform().setPosition(Vector3(1.8f, 0, 0));
    auto& c = p.addComponent<BoxCollider>();
    EXPECT_TRUE(shapesOverlap(box, c.worldShape()));  // corner of the turned box at x = 1.414
    // The default box is 1 wide, so its nearest corner is (1.4, 1.4). That lies inside the bounds
    // at 1.414 but 1.98 out along the diagonal, beyond the face at 1.
    p.transform().setPosition(Vector3(1.9f, 1.9f, 0));
    EXPECT_FALSE(shapesOverlap(box, c.worldShape()));  // the bounds touch, the boxes do not
    EXPECT_GT(box.boundsMax.x, 1.41f);
}

TEST(ColliderShapes, SweepFindsExactlyThePairsAllPairsFinds) {
    // The fixed seed gives the same shapes on every run with the same standard library.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(0, 50), rad(0.2f, 3);
    std::vector<ColliderShape> shapes;
    for (int i = 0; i < 300; ++i)
        shapes.push_back(sphereAt({pos(rng), pos(rng), pos(rng)}, rad(rng)));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> swept, all;
    Physics::sweepPairs(shapes, swept);
    Physics::allPairs(shapes, all);
    // The sweep finds pairs in its own order, so they are sorted before comparing. The list from
    // allPairs is compared as it comes.
    std::sort(swept.begin(), swept.end());
    EXPECT_EQ(swept, all);
    // Guards against passing on two empty or nearly empty lists.
    EXPECT_GT(all.size(), 10u);
    // Kept between steps, the order is re-sorted after the shapes moved.
    std::vector<std::uint32_t> order;
    std::uniform_real_distribution<float> nudge(-2, 2);
    for (int step = 0; step < 5; ++step) {
        // Rebuilt through sphereAt so that the bounds move along with the center. Only x changes,
        // and the radius is read back from the half extents.
        for (ColliderShape& s : shapes)
            s = sphereAt(s.center + Vector3(nudge(rng), 0, 0), s.halfExtents.x);
        Physics::sweepPairs(shapes, order, swept);
        Physics::allPairs(shapes, all);
        std::sort(swept.begin(), swept.end());
        EXPECT_EQ(swept, all) << "step " << step;
    }
}

TEST(Raycast, NearestColliderInTheMaskAndTriggersOnRequest) {
    Engine e;
    auto make = [&](const char* name, Vector3 at, bool trigger, int layer) -> SceneObject& {
        SceneObject& o = e.createObject(name);
        o.transform().setPosition(at);
        o.setLayer(layer);
        o.addComponent<SphereCollider>().isTrigger = trigger;
        return o;
    };
    make("far", Vector3(0, 0, 10), false, 0);
    make("near", Vector3(0, 0, 5), true, 0);
    make("nearest", Vector3(0, 0, 3), false, 8);
    // Lowest z of all, but 3 units off the ray, so it must not be hit.
    make("beside", Vector3(3, 0, 1), false, 0);
    const Ray ray(Vector3(0, 0, 0), Vector3(0, 0, 1));
    RaycastHit hit;
    ASSERT_TRUE(e.physics().raycast(ray, hit));
    EXPECT_EQ(hit.collider->name(), "nearest");
    // The distance is to the surface, not the center: 3 minus the radius of 0.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-5f);
    EXPECT_NEAR(hit.point.z, 2.5f, 1e-5f);
    // The mask has every bit set except that of layer 8, which hides "nearest". Triggers count by
    // default, so "near" is hit.
    ASSERT_TRUE(e.physics().raycast(ray, hit, 1000, ~(1u << 8)));
    EXPECT_EQ(hit.collider->name(), "near");
    // With triggers excluded as well only "far" is left, whose surface is at 9.5. That is why the
    // next ray, limited to 9, finds nothing.
    ASSERT_TRUE(e.physics().raycast(ray, hit, 1000, ~(1u << 8), false));
    EXPECT_EQ(hit.collider->name(), "far");
    EXPECT_FALSE(e.physics().raycast(ray, hit, 9.0f, ~(1u << 8), false));
    // Pointing the other way, the ray must not report colliders behind its origin.
    EXPECT_FALSE(e.physics().raycast(Ray(Vector3(0, 0, 0), Vector3(0, 0, -1)), hit));
}

}  // namespace
