// Prefabs and scenes with components: fields set through the component field table before
// the components wake up, references by path inside one file, and problems reported with the
// file, the object path and the name.
#include <gtest/gtest.h>

#include "AssetTestUtil.h"
#include "platform/engine/Component.h"
#include "platform/engine/FieldRegistry.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneAsset.h"
#include "platform/engine/SceneObject.h"

namespace engine {
namespace {

using testing::AssetEngine;

// Registers two small components in the engine's field table and builds them from prefab and scene
// JSON packed into bundles in memory. The types are defined before the bundle is loaded, because
// the file is checked against the table when its asset is loaded. Instantiating the prefab or
// loading the scene then creates the objects, sets fields and references, and only after that
// wakes the components; awake() records what it saw to prove that order. Mistakes in a file are
// skipped and reported while the rest is built.
struct Label : Component {
    std::string text;
    int shown = 0;
};

// Has one field for each kind of value the files set: a number, a vector, and references to an
// object, a transform and another component. It is registered as Mover, so files find it by that
// name and not by the C++ type name.
struct PrefabMover : Component {
    float speed = 1;
    Vector3 direction;
    Ref<SceneObject> target;
    Ref<Transform> anchor;
    Ref<Label> buddy;
    // Neither the default speed 1 nor the file's 4.5 is -1, so an awake() that never ran can be
    // told from one that ran too early.
    float speedAtAwake = -1;
    bool targetAtAwake = false;
    void awake() override {
        speedAtAwake = speed;
        targetAtAwake = bool(target);
    }
};

// Has to run before a file that uses these names is loaded; otherwise Mover and Label would be
// unknown types, as Ghost is.
void defineTypes(Engine& engine) {
    engine.fields()
        .define<PrefabMover>("Mover")
        .field("speed", &PrefabMover::speed)
        .field("direction", &PrefabMover::direction)
        .field("target", &PrefabMover::target)
        .field("anchor", &PrefabMover::anchor)
        .field("buddy", &PrefabMover::buddy);
    // shown gets a getter and no setter. It is therefore known but read-only, and a file that sets
    // it gets another message than for an unknown field.
    engine.fields()
        .define<Label>("Label")
        .field("text", &Label::text)
        .property<int>("shown", [](const Label& l) { return l.shown; });
}

// Hero and Body are correct, while Odd collects six mistakes: an unknown type, an unknown field, a
// string for a number, a path that leads nowhere, a reference given to a vector, and a write to a
// read-only field. Reference paths start with the root's own name, as in Hero/Body/Hand, whereas
// find() on Hero starts below it with Body/Hand.
constexpr const char* kHeroPrefab = R"({"root": {
    "name": "Hero",
    "components": [
        {"type": "Mover", "fields": {"speed": 4.5, "direction": [0, 1, 0],
                                      "target": {"ref": "Hero/Body/Hand"},
                                      "anchor": {"ref": "Hero/Body"},
                                      "buddy": {"ref": "Hero/Body"}}},
        {"type": "Label", "enabled": false, "fields": {"text": "hi"}}
    ],
    "children": [
        {"name": "Body", "components": [{"type": "Mover", "fields": {"speed": 2}},
                                        {"type": "Label", "fields": {"text": "body"}}],
         "children": [{"name": "Hand"}]},
        {"name": "Odd", "components": [
            {"type": "Ghost"},
            {"type": "Mover", "fields": {"nope": 1, "speed": "fast", "target": {"ref": "Hero/Nowhere"},
                                          "direction": {"ref": "Hero"}}},
            {"type": "Label", "fields": {"shown": 3}}
        ]}
    ]}})";

// The build succeeds despite the mistakes in Odd; they come to light when the prefab is loaded.
// The bundle name heroes is what the problem messages begin with.
AssetBundle* heroBundle(AssetEngine& e) {
    BundleBuilder b;
    // The range ends before the terminating zero, which is not part of the JSON.
    b.addEncoded("Hero.prefab", AssetType::prefab,
                 Bytes(kHeroPrefab, kHeroPrefab + std::strlen(kHeroPrefab)));
    return e.assets().loadFromMemory(testing::build(b), nullptr, "heroes");
}

// An engine with the test types and the hero prefab loaded from its bundle.
class HeroPrefab : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests use prefab without
    // checking it again.
    void SetUp() override {
        defineTypes(e.engine);
        b = heroBundle(e);
        ASSERT_NE(nullptr, b);
        prefab = b->load<Prefab>("Hero.prefab");
        ASSERT_NE(nullptr, prefab);
    }

    AssetEngine e;
    AssetBundle* b = nullptr;
    Prefab* prefab = nullptr;
};

TEST_F(HeroPrefab, FieldsAndReferencesAreSetBeforeAwake) {
    SceneObject* hero = prefab->instantiate(e.engine);
    ASSERT_NE(nullptr, hero);
    auto* mover = hero->getComponent<PrefabMover>();
    ASSERT_NE(nullptr, mover);
    EXPECT_FLOAT_EQ(4.5f, mover->speed);
    EXPECT_FLOAT_EQ(1.0f, mover->direction.y);
    // Had the fields been set after awake(), this would be the default 1.
    EXPECT_FLOAT_EQ(4.5f, mover->speedAtAwake);
    EXPECT_TRUE(mover->targetAtAwake);
    SceneObject* body = hero->find("Body");
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(hero->find("Body/Hand"), mover->target.get());
    EXPECT_EQ(&body->transform(), mover->anchor.get());  // a transform field takes the transform
    EXPECT_EQ(body->getComponent<Label>(), mover->buddy.get());  // a component field, the component
    EXPECT_EQ("body", mover->buddy->text);
    // Body has a Mover of its own, and the two components keep separate values.
    EXPECT_FLOAT_EQ(2.0f, body->getComponent<PrefabMover>()->speed);
    auto* label = hero->getComponent<Label>();
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("hi", label->text);
    // Disabled in the file, yet the component is created and its text is set.
    EXPECT_FALSE(label->enabled());

    // What could not be applied was skipped; the rest of the object was built.
    SceneObject* odd = hero->find("Odd");
    ASSERT_NE(nullptr, odd);
    ASSERT_NE(nullptr, odd->getComponent<PrefabMover>());
    // "fast" is not a number, so the default of 1 stays.
    EXPECT_FLOAT_EQ(1.0f, odd->getComponent<PrefabMover>()->speed);
    EXPECT_FALSE(odd->getComponent<PrefabMover>()->target);
    // These are the Mover and the Label. Ghost leaves no placeholder behind.
    EXPECT_EQ(2u, odd->components().size());

    // A second copy refers to its own objects, not the first copy's.
    SceneObject* second = prefab->instantiate(e.engine);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second->find("Body/Hand"), second->getComponent<PrefabMover>()->target.get());
    // And cloning a built copy keeps its references inside the clone.
    SceneObject& third = e.engine.instantiate(*hero);
    EXPECT_EQ(third.find("Body/Hand"), third.getComponent<PrefabMover>()->target.get());
}

TEST_F(HeroPrefab, ProblemsNameTheFileTheObjectAndTheField) {
    const std::string at = "heroes:Hero.prefab: object 'Hero/Odd': ";
    // Compared by index below, so the order counts: it is the order of the file, down to the keys
    // inside one fields object.
    const std::vector<std::string> expected = {
        at + "unknown component type 'Ghost'",
        at + "component 'Mover': unknown field 'nope'",
        at + "component 'Mover': field 'speed': ",
        at + "component 'Mover': field 'target' refers to 'Hero/Nowhere', which the file does not "
             "hold",
        at + "component 'Mover': field 'direction' is not a reference",
        at + "component 'Label': field 'shown' is read-only",
    };
    // An ASSERT, because the loop indexes problems() up to the expected count.
    ASSERT_EQ(expected.size(), prefab->problems().size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Position 0 means the problem starts with the expected text. The message for speed goes
        // on with a detail that is not pinned down here.
        EXPECT_EQ(0u, prefab->problems()[i].find(expected[i])) << prefab->problems()[i];
        EXPECT_TRUE(e.log->contains("[W] " + prefab->problems()[i]));
    }
    // Reported once, when loaded; taking the cached asset again says nothing new.
    auto lines = e.log->lines().size();
    b->load<Prefab>("Hero.prefab");
    prefab->instantiate(e.engine);
    EXPECT_EQ(lines, e.log->lines().size());
}

TEST(AssetPrefab, ScenesBuildTheirComponentsWhenLoaded) {
    AssetEngine e;
    defineTypes(e.engine);
    const char* scene = R"({"objects": [
        {"name": "Camera", "components": [{"type": "Mover", "fields": {"target": {"ref": "Player"}}}]},
        {"name": "Player", "position": [3, 0, 0], "components": [{"type": "Label", "fields": {"text": "me"}}]}
    ]})";
    BundleBuilder builder;
    builder.addEncoded("Arena.scene", AssetType::scene, Bytes(scene, scene + std::strlen(scene)));
    AssetBundle* b = e.assets().loadFromMemory(testing::build(builder), nullptr, "arena");
    ASSERT_NE(nullptr, b);
    // The scene manager finds Arena through the loaded bundle, without the scene asset being
    // loaded by hand first.
    ASSERT_TRUE(e.engine.scenes().loadScene("Arena"));
    SceneObject* camera = e.engine.findObject("Camera");
    SceneObject* player = e.engine.findObject("Player");
    ASSERT_TRUE(camera && player);
    // Camera stands before Player in the file and refers forward to it, so references can be bound
    // only after both objects exist.
    EXPECT_EQ(player, camera->getComponent<PrefabMover>()->target.get());
    EXPECT_TRUE(camera->getComponent<PrefabMover>()->targetAtAwake);
    EXPECT_EQ("me", player->getComponent<Label>()->text);
    EXPECT_EQ(&e.engine.scenes().activeScene(), &player->scene());
    EXPECT_TRUE(b->load<SceneAsset>("Arena.scene")->problems().empty());
}

}  // namespace
}  // namespace engine
