// Creature models: attach points found by node name when they were lost, followed each frame
// without taking the bone's rotation, the mesh nodes by the model's name, and the particle
// scales under the model.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "unit/engine/MathTestUtil.h"
#include "world/AnimationIds.h"
#include "world/MetaCreature.h"

namespace world {
namespace {

using engine::Vector3;

// Builds creature models from plain nodes. The clock runs at 0.25 s a frame, and the log is
// captured before any model starts so that messages from its first frame are kept.
class MetaCreatureTest : public ::testing::Test {
protected:
    MetaCreatureTest() {
        e.clock().setTargetFrameRate(4);
        log = e.log().capture();
    }
    engine::SceneObject& node(const std::string& name, engine::SceneObject& parent) {
        engine::SceneObject& o = e.createObject(name);
        o.transform().setParent(&parent.transform(), false);
        return o;
    }
    // A model with every attach node of the table under a skeleton root, a body and an
    // equipment mesh, and one particle-scale effect. Inactive until the test starts it.
    engine::SceneObject& model(const std::string& name) {
        engine::SceneObject& m = e.createObject(name);
        m.setActive(false);
        engine::SceneObject& bones = node("Bip", m);
        engine::SceneObject& marks = node("MySke", m);
        // Both ends of each pair come from the component's own table, so a pair added there gets
        // its nodes here without further work.
        for (const MetaCreature::Pair& p : MetaCreature::pairs()) {
            const std::string f = p.followerName, s = p.sourceName;
            // rfind with position 0 can match nowhere but at the start, so it tests for the
            // prefix. Marked names go under MySke, the others under the skeleton.
            node(s, s.rfind("MySke - ", 0) == 0 ? marks : bones);
            node(f, f.rfind("MySke - ", 0) == 0 ? marks : bones);
        }
        return m;
    }
    void addMesh(engine::SceneObject& parent, const std::string& name) {
        node(name, parent).addComponent<render::MeshRenderer>(render::Mesh::quad());
    }

    engine::Engine e;
    std::shared_ptr<engine::CaptureLogSink> log;
};

TEST_F(MetaCreatureTest, LostAttachPointsAreFoundByNameAndMeshesByTheModelsName) {
    engine::SceneObject& m = model("10203_npc_wolf(Clone)");
    addMesh(m, "10200_npc_wolf_mo");
    addMesh(m, "10200_equ_wolf_mo");
    // A decoy: it carries the model's exact number, but the search goes for the number rounded
    // down to the hundred, 10200, so this mesh must stay out of the result.
    addMesh(m, "10203_npc_wolf_mo");
    node("Fx", m).addComponent<ParticleSystemScale>();
    auto& c = m.addComponent<MetaCreature>();
    m.setActive(true);
    e.runFrame();
    EXPECT_TRUE(log->contains("[E] 骨骼关系丢了，重新查找，模型=10203_npc_wolf(Clone)"));
    for (const MetaCreature::Pair& p : MetaCreature::pairs()) {
        // The table holds pointers to members, so c.*p.follower reads the very field of this
        // creature that the pair describes.
        ASSERT_TRUE(c.*p.follower) << p.followerName;
        ASSERT_TRUE(c.*p.source) << p.sourceName;
        EXPECT_EQ((c.*p.follower)->name(), p.followerName);
        EXPECT_EQ((c.*p.source)->name(), p.sourceName);
    }
    EXPECT_EQ(c.skeletonE_1->name(), "E_1") << "effect points follow the MySke node";
    EXPECT_EQ(c.skeletonE_12->name(), "MySke - E_1");
    ASSERT_TRUE(c.mats);
    ASSERT_EQ(c.mats->size(), 2u);
    EXPECT_EQ((*c.mats)[0]->name(), "10200_npc_wolf_mo");
    // The body mesh comes first and the equipment mesh second, so the order of the list matters
    // here.
    EXPECT_EQ((*c.mats)[1]->name(), "10200_equ_wolf_mo");
    EXPECT_EQ(c.pss.size(), 1u);
}

TEST_F(MetaCreatureTest, MeshNamesFromModelNames) {
    struct Case {
        const char* model;
        const char* body;
        const char* equipment;
    } cases[] = {
        {"10203_npc_wolf(Clone)", "10200_npc_wolf_mo", "10200_equ_wolf_mo"},
        {"10250_npc_dragon (1)", "10200_npc_dragon _mo", "10200_equ_dragon _mo"},
        {" -250_npc_x_npc_y", "-200_npc_x_npc_y_mo", "-200_equ_x_equ_y_mo"},
        {"99_hero", "0_hero_mo", "0_hero_mo"},
    };
    for (const Case& c : cases) {
        auto names = MetaCreature::meshNamesFor(c.model);
        ASSERT_TRUE(names) << c.model;
        EXPECT_EQ(names->body, c.body);
        EXPECT_EQ(names->equipment, c.equipment);
    }
    // These are refused for want of a whole number before the first underscore: no digits,
    // letters, nothing at all, a number too large for 32 bits, and a fraction.
    for (const char* bad : {"wolf", "abc_npc_wolf", "_npc", "99999999999_npc_x", "1.5_npc"})
        EXPECT_FALSE(MetaCreature::meshNamesFor(bad)) << bad;
}

TEST_F(MetaCreatureTest, ABadNameKeepsTheAttachPointsAndSetsNoMeshes) {
    engine::SceneObject& m = model("wolf");
    auto& c = m.addComponent<MetaCreature>();
    m.setActive(true);
    e.runFrame();
    // The attach points are searched by fixed node names, so they are found even when the model's
    // name yields no mesh names.
    EXPECT_TRUE(c.skeletonHead);
    EXPECT_FALSE(c.mats);
    EXPECT_TRUE(c.pss.empty());
}

TEST_F(MetaCreatureTest, StoredFieldsAreKeptAndTheFollowerKeepsItsRotation) {
    engine::SceneObject& m = model("10300_npc_bear");
    auto& c = m.addComponent<MetaCreature>();
    // A list that is present but empty still counts as stored. Leaving it unset would start the
    // search and fill in the other fields.
    c.mats = std::vector<NodeRef>{};  // came with the model: nothing is searched
    engine::SceneObject* body = m.find("Bip/D_Body");
    engine::SceneObject* mark = m.find("MySke/MySke - D_Body");
    ASSERT_TRUE(body && mark);
    // Here the mark is the follower and the bone is its source, so each frame the mark moves to
    // the bone's position.
    c.skeletonBody = NodeRef(mark->transform());
    c.skeletonBody2 = NodeRef(body->transform());
    // An angle of its own, about a different axis from the clip's turn, so a rotation copied from
    // the bone would be noticed.
    mark->transform().setLocalEulerAngles({0, 0, 30});
    // The body bone is lifted and turned by an attack clip.
    auto controller = std::make_shared<engine::AnimatorController>();
    // The state parameter starts at the attack's id, so the clip plays from the first frame
    // without a further call.
    controller->addParameter(AnimationNames::argState, AnimationIds::atk01);
    auto clip = std::make_shared<engine::TransformClip>("atk01", true);
    engine::BoneTrack track{"Bip/D_Body", {}, {}};
    track.localPosition = engine::CurveVector3{engine::AnimationCurve::constant(0, 1, 1),
                                               engine::AnimationCurve::linear(0, 0, 1, 4),
                                               engine::AnimationCurve::constant(0, 1, 0)};
    track.localEulerAngles = engine::CurveVector3{engine::AnimationCurve::constant(0, 1, 0),
                                                  engine::AnimationCurve::linear(0, 0, 1, 90),
                                                  engine::AnimationCurve::constant(0, 1, 0)};
    clip->addTrack(track);
    controller->addState({AnimationIds::atk01, "atk01", clip, 1.0f, {}});
    m.addComponent<engine::Animator>(controller);
    m.transform().setPosition({10, 0, 0});
    m.setActive(true);
    // The first frame shows the clip at 0 and the next two add 0.25 s each. At 0.5 s the bone is
    // at y = 4 * 0.5 = 2 and turned by 90 * 0.5 = 45 degrees; its x of 1 plus the model's 10 gives
    // 11.
    e.runFrames(3);  // 0.5 s into the clip
    EXPECT_FALSE(log->contains("[E] 骨骼关系丢了，重新查找，模型=10300_npc_bear"));
    EXPECT_FALSE(c.skeletonHead) << "no search: the other fields stay empty";
    EXPECT_TRUE(near3(body->transform().position(), {11, 2, 0}));
    EXPECT_TRUE(near3(mark->transform().position(), body->transform().position()));
    EXPECT_TRUE(near3(mark->transform().localEulerAngles(), {0, 0, 30})) << "rotation kept";
    EXPECT_TRUE(near3(body->transform().localEulerAngles(), {0, 45, 0}));
    body->transform().setPosition({0, 7, 0});
    e.runFrame();
    // The clip keeps playing and may move the bone again, so the mark is compared with where the
    // bone is now and not with the position set by hand.
    EXPECT_TRUE(near3(mark->transform().position(), body->transform().position()));
}

}  // namespace
}  // namespace world
