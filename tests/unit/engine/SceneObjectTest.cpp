// Scene objects: handles, lookup by name and path, activation propagation, cloning.
#include <gtest/gtest.h>

#include <cstdint>

#include "LifecycleRecorder.h"
#include "platform/engine/FieldRegistry.h"

using namespace engine;
using namespace enginetest;

namespace {

// Exercises scene objects through a live engine: weak handles, lookup, activation, cloning and
// component queries. Objects are created as roots and linked into trees by setParent, and tests
// that care about hooks read them from a shared log. Handles are compared before and after
// destruction, since plain references to a destroyed object can no longer be used. The component
// types declared between the tests exist to be cloned, either by copying or through a table of
// registered fields.
class SceneObjects : public ::testing::Test {
protected:
    Events ev;
    QuietEngine q;
    Engine& e = q.engine;
};

TEST_F(SceneObjects, RefsEmptyAfterDestructionAndSlotsAreNotConfused) {
    SceneObject& a = e.createObject("a");
    auto& comp = a.addComponent<Recorder>(&ev, "a");
    Ref<SceneObject> ra = a.ref();
    Ref<Component> rc = comp.ref();
    Ref<Transform> rt(a.transform());
    Ref<Recorder> typed(comp);
    EXPECT_EQ(&a, ra.get());
    EXPECT_EQ(&comp, typed.get());
    EXPECT_EQ(&comp, rc.as<Recorder>());
    EXPECT_NE(a.instanceId(), comp.instanceId());
    EXPECT_EQ(&a, e.objects().findByInstanceId(a.instanceId()));
    // Read beforehand because a must not be touched once it is destroyed.
    int id = a.instanceId();
    e.destroyImmediate(a);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rt);
    EXPECT_FALSE(typed);
    EXPECT_EQ(nullptr, e.objects().findByInstanceId(id));
    // New objects reuse the freed slots; the old handles must still read as empty.
    for (int i = 0; i < 10; ++i) e.createObject("n" + std::to_string(i));
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rc);
    Ref<SceneObject> empty;
    EXPECT_FALSE(empty);
    EXPECT_TRUE(empty == Ref<SceneObject>());
    // A handle to a destroyed object must not match a living one, even one that may sit in the
    // same slot.
    EXPECT_FALSE(ra == Ref<SceneObject>(e.createObject("x")));
}

TEST_F(SceneObjects, ChildMovedOutOfATreePendingDestructionIsStillDestroyed) {
    SceneObject& p = e.createObject("p");
    SceneObject& c = e.createObject("c");
    SceneObject& keep = e.createObject("keep");
    c.transform().setParent(&p.transform());
    c.addComponent<Recorder>(&ev, "c");
    Ref<SceneObject> cr = c.ref();
    // Marks the tree under p, including c, and leaves the actual destruction to the next frame.
    e.destroy(p);
    // Leaving the marked tree does not rescue c, but c must now be removed from keep's child list
    // as well, which the last check confirms.
    c.transform().setParent(&keep.transform());
    e.destroy(c);  // already pending: no second destruction
    e.runFrame();
    EXPECT_FALSE(cr);
    EXPECT_EQ(1, std::count(ev.begin(), ev.end(), "c.onDestroy"));
    EXPECT_EQ(0u, keep.transform().childCount());
}

TEST_F(SceneObjects, FindByNameAndPath) {
    SceneObject& root = e.createObject("UI Root");
    SceneObject& cam = e.createObject("Camera");
    SceneObject& wnd = e.createObject("Wnd");
    cam.transform().setParent(&root.transform());
    wnd.transform().setParent(&cam.transform());
    EXPECT_EQ(&root, e.findObject("UI Root"));
    EXPECT_EQ(&cam, e.findObject("Camera"));
    EXPECT_EQ(&wnd, e.findObject("UI Root/Camera/Wnd"));
    // Paths given to find() start below the object, so the root's own name is left out.
    EXPECT_EQ(&wnd, root.find("Camera/Wnd"));
    EXPECT_EQ(nullptr, e.findObject("/Camera")) << "a leading slash only matches roots";
    EXPECT_EQ(nullptr, e.findObject("Nope"));
    // Wnd is not switched off itself; it becomes inactive through its parent.
    cam.setActive(false);
    EXPECT_EQ(nullptr, e.findObject("Wnd")) << "engine-wide lookup sees active objects only";
    EXPECT_EQ(&wnd, root.find("Camera/Wnd")) << "child paths see inactive ones";
    // The lookup for many objects does include inactive ones, unlike findObject.
    EXPECT_EQ(1u, e.findAllObjects("Wnd").size());
}

TEST_F(SceneObjects, ActivationPropagatesThroughTheHierarchy) {
    SceneObject& p = e.createObject("p");
    SceneObject& c = e.createObject("c");
    SceneObject& g = e.createObject("g");
    c.transform().setParent(&p.transform());
    g.transform().setParent(&c.transform());
    p.addComponent<Recorder>(&ev, "p");
    c.addComponent<Recorder>(&ev, "c");
    g.addComponent<Recorder>(&ev, "g");
    e.runFrame();
    ev.clear();

    g.setActive(false);
    EXPECT_EQ((Events{"g.onDisable"}), ev);
    ev.clear();
    p.setActive(false);
    // The parent is told before its child. g was already off, so its state does not change and it
    // gets no second onDisable.
    EXPECT_EQ((Events{"p.onDisable", "c.onDisable"}), ev);
    EXPECT_FALSE(c.activeInHierarchy());
    // A child keeps its own switch when a parent goes inactive, which is how it knows to come back
    // when the parent does.
    EXPECT_TRUE(c.activeSelf());
    ev.clear();
    e.runFrame();
    EXPECT_TRUE(ev.empty()) << "inactive objects get no hooks";
    p.setActive(true);
    EXPECT_EQ((Events{"p.onEnable", "c.onEnable"}), ev);
    EXPECT_FALSE(g.activeInHierarchy()) << "g stays off by itself";
    ev.clear();
    // The rest of the chain is active again, so its own switch is enough to bring g back.
    g.setActive(true);
    EXPECT_EQ((Events{"g.onEnable"}), ev);

    // Moving under an inactive parent deactivates; moving out reactivates.
    SceneObject& off = e.createObject("off");
    off.setActive(false);
    // Drops whatever creating and switching off the new parent may have logged.
    ev.clear();
    c.transform().setParent(&off.transform());
    EXPECT_EQ((Events{"c.onDisable", "g.onDisable"}), ev);
    ev.clear();
    // A null parent makes c a root again, with nothing inactive above it.
    c.transform().setParent(nullptr);
    EXPECT_EQ((Events{"c.onEnable", "g.onEnable"}), ev);
}

// Can be copied as a whole, including the raw counter pointer. A clone therefore shares the
// counter with its original and bumps it when it awakes.
struct Health : Component {
    int hp = 10;
    std::string label;
    int* awakeCount = nullptr;
    void awake() override {
        if (awakeCount) ++*awakeCount;
    }
};

// The unique_ptr member removes the copy constructor, so this component cannot be cloned by
// copying.
struct Uncopyable : Component {
    std::unique_ptr<int> owned = std::make_unique<int>(1);
};

TEST_F(SceneObjects, InstantiateClonesTheTreeWithComponentFields) {
    SceneObject& src = e.createObject("enemy");
    src.setLayer(5);
    src.setTag("Foe");
    src.transform().setPosition({1, 2, 3});
    src.transform().setEulerAngles({0, 30, 0});
    auto& h = src.addComponent<Health>();
    h.hp = 42;
    h.label = "boss";
    int awakes = 0;
    // Set after addComponent, when the original has already awoken, so the counter sees just the
    // clone: 1, not 2.
    h.awakeCount = &awakes;
    src.addComponent<Uncopyable>();
    SceneObject& weapon = e.createObject("weapon");
    weapon.transform().setParent(&src.transform(), false);
    weapon.transform().setLocalPosition({0, 1, 0});
    weapon.addComponent<Health>().hp = 7;
    SceneObject& hidden = e.createObject("hidden");
    hidden.transform().setParent(&weapon.transform(), false);
    hidden.setActive(false);

    SceneObject& copy = e.instantiate(src);
    EXPECT_EQ("enemy(Clone)", copy.name());
    EXPECT_NE(src.instanceId(), copy.instanceId());
    EXPECT_EQ(5, copy.layer());
    EXPECT_EQ("Foe", copy.tag());
    EXPECT_EQ(src.transform().position(), copy.transform().position());
    auto* ch = copy.getComponent<Health>();
    ASSERT_NE(nullptr, ch);
    EXPECT_NE(&h, ch);
    EXPECT_EQ(42, ch->hp);
    EXPECT_EQ("boss", ch->label);
    EXPECT_EQ(1, awakes) << "the copy was awoken";
    EXPECT_EQ(nullptr, copy.getComponent<Uncopyable>()) << "uncopyable components are left out";
    // A component that cannot be copied does not make the clone fail; it is skipped with a
    // warning.
    EXPECT_TRUE(q.captured->contains(
        "[W] component of 'enemy' cannot be copied and was left out of the clone"));
    SceneObject* w = copy.find("weapon");
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(7, w->getComponent<Health>()->hp);
    // The child's local offset is applied in the frame of the copied parent, so position and the
    // 30 degree yaw both have to be carried over.
    EXPECT_EQ(copy.transform().transformPoint({0, 1, 0}), w->transform().position());
    SceneObject* hc = copy.find("weapon/hidden");
    ASSERT_NE(nullptr, hc);
    // The object's own switch is cloned too: hidden stays off while the weapon above it is active.
    EXPECT_FALSE(hc->activeSelf());
    EXPECT_FALSE(hc->activeInHierarchy());
    EXPECT_TRUE(w->activeInHierarchy());
    // Changing the copy leaves the original alone.
    ch->hp = 1;
    EXPECT_EQ(42, h.hp);

    SceneObject& under = e.instantiate(weapon, &copy.transform());
    EXPECT_EQ(&copy.transform(), under.transform().parent());
    // The local position is carried over as it is and now counts from the new parent.
    EXPECT_EQ(Vector3(0, 1, 0), under.transform().localPosition());
}

// Holds an uncopyable member, so only its field table can clone it.
struct Launcher : Component {
    std::unique_ptr<int> cache = std::make_unique<int>(0);
    float power = 1;
    Ref<SceneObject> target;   // inside the tree: remapped to the copy
    Ref<SceneObject> outside;  // outside the tree: kept
    Ref<Component> partner;
};

TEST_F(SceneObjects, InstantiateUsesFieldTablesAndRemapsReferencesIntoTheCopy) {
    // Must be in place before instantiate() runs, because the unique_ptr member rules out an
    // ordinary copy.
    e.fields()
        .define<Launcher>("Launcher")
        .field("power", &Launcher::power)
        .field("target", &Launcher::target)
        .field("outside", &Launcher::outside)
        .field("partner", &Launcher::partner);
    // A root of its own, outside the turret's tree, so a reference to it has to stay as it is.
    SceneObject& world = e.createObject("world");
    SceneObject& src = e.createObject("turret");
    SceneObject& barrel = e.createObject("barrel");
    barrel.transform().setParent(&src.transform());
    auto& l = src.addComponent<Launcher>();
    auto& partner = barrel.addComponent<Health>();
    l.power = 9;
    l.target = barrel.ref();
    l.outside = world.ref();
    l.partner = partner.ref();

    SceneObject& copy = e.instantiate(src);
    auto* cl = copy.getComponent<Launcher>();
    ASSERT_NE(nullptr, cl);
    // The default is 1, so 9 can come from nowhere but the source object.
    EXPECT_EQ(9, cl->power);
    EXPECT_EQ(copy.find("barrel"), cl->target.get());
    EXPECT_EQ(&world, cl->outside.get());
    // References to components are remapped like those to objects: this one points at the barrel's
    // copy, not at the original barrel.
    EXPECT_EQ(copy.find("barrel")->getComponent<Health>(), cl->partner.get());
    EXPECT_NE(nullptr, cl->cache) << "made fresh by the table's factory, not copied";
}

TEST_F(SceneObjects, ComponentsAndTransformsShareTheirObjectsNameDetachedCopiesKeepTheirOwn) {
    SceneObject& o = e.createObject("hero");
    auto& h = o.addComponent<Health>();
    EXPECT_EQ("hero", h.name());
    // An attached component has no name of its own. Setting it renames the object, and the
    // transform below does the same.
    h.setName("knight");
    EXPECT_EQ("knight", o.name());
    o.transform().setName("squire");
    EXPECT_EQ("squire", h.name());
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(&h) % 64) << "components start on a line";

    // The clone belongs to no object yet and is owned by the caller. It starts with an empty name
    // instead of the one its source shows through the object.
    std::unique_ptr<Component> copy = h.clone();
    ASSERT_NE(nullptr, copy);
    EXPECT_FALSE(copy->attached());
    EXPECT_EQ("", copy->name());
    copy->setName("spare");
    EXPECT_EQ("spare", copy->name());
    EXPECT_EQ("squire", o.name());
    EXPECT_EQ("spare", copy->clone()->name()) << "a detached copy's copy keeps its name";
    // Ownership moves to the object and copy is null from here on, so the returned reference is
    // the way to reach the component. Once attached it shows the object's name, no longer "spare".
    Component& added = o.addComponent(std::move(copy));
    EXPECT_EQ("squire", added.name());
}

TEST_F(SceneObjects, ComponentQueries) {
    SceneObject& p = e.createObject("p");
    SceneObject& c = e.createObject("c");
    c.transform().setParent(&p.transform());
    auto& h1 = p.addComponent<Health>();
    auto& h2 = p.addComponent<Health>();
    auto& h3 = c.addComponent<Health>();
    EXPECT_EQ(&h1, p.getComponent<Health>());
    // Components come back in the order they were added, and in the tree query below the parent's
    // come before the child's.
    EXPECT_EQ((std::vector<Health*>{&h1, &h2}), p.getComponents<Health>());
    EXPECT_EQ((std::vector<Health*>{&h1, &h2, &h3}), p.getComponentsInChildren<Health>());
    c.setActive(false);
    // Components on inactive children are skipped unless the argument is true, which leaves the
    // two on p.
    EXPECT_EQ(2u, p.getComponentsInChildren<Health>().size());
    EXPECT_EQ(3u, p.getComponentsInChildren<Health>(true).size());
    // Destroys one component and not its object, so the second one becomes the first match.
    e.destroyImmediate(h1);
    EXPECT_EQ(&h2, p.getComponent<Health>());
    // The transform is not part of this list, so one remaining Health gives 1.
    EXPECT_EQ(1u, p.components().size());
}

}  // namespace
