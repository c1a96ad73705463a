// Animation ids and names by the tables, and the state behaviours on a real controller whose
// clips move bones while a creature's attach point follows them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "unit/engine/MathTestUtil.h"
#include "world/AnimationIds.h"
#include "world/StateIdle.h"

namespace world {
namespace {

// Ids and names are checked in both directions, because the two lookups are not exact mirrors. An
// id outside the table gives the name "none", and a name outside it gives the id 0.
TEST(AnimationIds, NamesAndIdsByTheTables) {
    struct Case {
        int id;
        const char* name;
    } table1[] = {{1, "atk01"},     {9, "atk09"},       {11, "ready11"}, {21, "mv_tar21"},
                  {28, "mv_tar28"}, {31, "enter"},      {33, "hurt01"},  {34, "hurt02"},
                  {35, "win"},      {36, "bigshow"},    {37, "dead"},    {38, "yunxuan"},
                  {39, "shuimian"}, {40, "boss_enter"}, {41, "back41"},  {48, "back48"},
                  {51, "idle"},     {52, "didle"},      {61, "enter_1"}, {63, "enter_3"}};
    for (const Case& c : table1) EXPECT_EQ(AnimationIds::ToName(c.id), c.name) << c.id;
    // These are the gaps between the runs of ids and the values just past both ends. None of them
    // may borrow a neighbour's name: 10 lies between atk09 and ready11 and still gives "none".
    for (int id : {0, 10, 19, 20, 29, 30, 32, 49, 50, 53, 60, -1, 64})
        EXPECT_EQ(AnimationIds::ToName(id), "none") << id;
    // The hurt names do not lead back to their ids. 33 is named "hurt01", but only "hurt" finds
    // 33, while "hurt01" and "hurt02" both give 0.
    EXPECT_EQ(AnimationIds::ToId("hurt"), 33);
    EXPECT_EQ(AnimationIds::ToId("hurt01"), 0);
    EXPECT_EQ(AnimationIds::ToId("hurt02"), 0);
    EXPECT_EQ(AnimationIds::ToId("boss_enter"), 40);
    EXPECT_EQ(AnimationIds::ToId("Idle"), 0) << "case-sensitive";
    EXPECT_EQ(AnimationIds::ToId(std::nullopt), 0);
    // Each remaining id must survive the trip to its name and back. 33 and 34 are left out because
    // their names give 0, as checked above.
    for (int id : AnimationIds::All())
        if (id != 33 && id != 34) {
            EXPECT_EQ(AnimationIds::ToId(AnimationIds::ToName(id)), id);
        }

    // Here -1 is a real id with a name, so callers must test for 0, not for a negative number, to
    // detect an unknown name. The same name "didle" is 52 in the first table.
    EXPECT_EQ(AnimationIds2::ToName(-1), "didle");
    EXPECT_EQ(AnimationIds2::ToName(0), "none");
    EXPECT_EQ(AnimationIds2::ToName(10), "none");
    EXPECT_EQ(AnimationIds2::ToName(9), "call_enter");
    EXPECT_EQ(AnimationIds2::ToId("didle"), -1);
    EXPECT_EQ(AnimationIds2::ToId("speak5"), 7);
    // The tables do not fall back on each other: "atk01" is id 1 in the first one and unknown in
    // this one.
    EXPECT_EQ(AnimationIds2::ToId("atk01"), 0);
    EXPECT_EQ(AnimationIds4::ToName(3), "yunyu");
    EXPECT_EQ(AnimationIds4::ToName(4), "none");
    EXPECT_EQ(AnimationIds4::ToId("walk"), 2);
    EXPECT_EQ(AnimationIds4::ToId(std::nullopt), 0);
    EXPECT_STREQ(AnimationNames::argState, "aniState");
    EXPECT_STREQ(AnimationNames2::none, "none");
}

// The order of the list matters as well as its contents, so the tail is compared element by
// element. The total of 47 fits the runs 1-9, 11-18, 21-28 and 41-48, which make 33 ids, plus the
// 14 of the tail.
TEST(AnimationIds, AllIsAFreshArrayInPlayOrder) {
    std::vector<int> all = AnimationIds::All();
    ASSERT_EQ(all.size(), 47u);
    // The tail is not in numeric order: 33 follows 52, and 31 comes after 35. Sorting the list
    // would break this check.
    const std::vector<int> tail{51, 52, 33, 34, 35, 31, 37, 38, 39, 36, 40, 61, 62, 63};
    EXPECT_EQ(std::vector<int>(all.end() - 14, all.end()), tail);
    EXPECT_EQ(all[8], 9);
    EXPECT_EQ(all[9], 11);
    all[0] = 99;
    EXPECT_EQ(AnimationIds::All()[0], 1);
    // The negative id sits between 7 and 8, so this list is not sorted either.
    EXPECT_EQ(AnimationIds2::All(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, -1, 8, 9}));
    EXPECT_EQ(AnimationIds4::All(), (std::vector<int>{1, 2, 3}));
}

// A class is decided by the number as well as the prefix: "atk09" is an attack but "atk10" is not,
// and "ready19" and "mv_tar29" fall just past their ranges.
TEST(AnimationNames, NameClasses) {
    struct Case {
        const char* name;
        // At most one flag is true in a row, so the classes must not overlap. "idle" belongs to
        // none of them.
        bool atk, ready, back, mvtar;
    } cases[] = {{"atk01", true, false, false, false},    {"atk09", true, false, false, false},
                 {"atk10", false, false, false, false},   {"ready18", false, true, false, false},
                 {"ready19", false, false, false, false}, {"back41", false, false, true, false},
                 {"mv_tar21", false, false, false, true}, {"mv_tar29", false, false, false, false},
                 {"idle", false, false, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(AnimationNames::IsAtk(c.name), c.atk) << c.name;
        EXPECT_EQ(AnimationNames::IsReady(c.name), c.ready) << c.name;
        EXPECT_EQ(AnimationNames::IsBack(c.name), c.back) << c.name;
        EXPECT_EQ(AnimationNames::IsMvtar(c.name), c.mvtar) << c.name;
    }
    // A missing name is in no class and must not throw.
    EXPECT_FALSE(AnimationNames::IsAtk(std::nullopt));
}

// A model controller: idle (51) and atk01 (1), any state -> the id asked for by "aniState",
// atk01 back to idle when its clip ends. atk01's clip lifts and turns the bone "D_Body".
std::shared_ptr<engine::AnimatorController> modelController() {
    auto c = std::make_shared<engine::AnimatorController>("model");
    // The parameter starts at idle, so the any-state rule for idle is the one that matches until a
    // test asks for something else.
    c->addParameter(AnimationNames::argState, AnimationIds::idle);
    auto attack = std::make_shared<engine::TransformClip>("atk01");
    // The path names the bone from the animator's object downwards, so a test must build children
    // called Root and D_Body for the track to move anything.
    engine::BoneTrack body{"Root/D_Body", {}, {}};
    // Only y moves, from 0 at 0 s to 2 at 1 s, so half a second into the clip it is 1.
    body.localPosition = engine::CurveVector3{engine::AnimationCurve::constant(0, 1, 0),
                                              engine::AnimationCurve::linear(0, 0, 1, 2),
                                              engine::AnimationCurve::constant(0, 1, 0)};
    // The turn about y runs from 0 to 90 degrees over the same second, which gives 45 at the
    // halfway point.
    body.localEulerAngles = engine::CurveVector3{engine::AnimationCurve::constant(0, 1, 0),
                                                 engine::AnimationCurve::linear(0, 0, 1, 90),
                                                 engine::AnimationCurve::constant(0, 1, 0)};
    attack->addTrack(body);
    // Idle has no clip, only the behaviour that writes the parameter back when the state is
    // entered.
    c->addState({AnimationIds::idle, "idle", nullptr, 1.0f, {std::make_shared<StateIdle>()}});
    c->addState({AnimationIds::atk01, "atk01", attack, 1.0f, {}});
    // Each rule compares the parameter with the id of its own target, so writing a state's id into
    // "aniState" is enough to ask for that state.
    for (int id : {AnimationIds::idle, AnimationIds::atk01})
        c->addTransition({engine::AnimatorTransition::kAnyState, id, AnimationNames::argState,
                          engine::ConditionMode::Equals, id, false, false});
    // The rule has no parameter name: it fires on the end of the clip. The parameter would still
    // hold 1 at that moment, so without StateIdle's reset the any-state rule would start the
    // attack again.
    c->addTransition({AnimationIds::atk01, AnimationIds::idle, "", engine::ConditionMode::Equals, 0,
                      true, false});
    return c;
}

TEST(Animator, ParameterPicksTheStateAndTheClipMovesTheBone) {
    engine::Engine e;
    e.clock().setTargetFrameRate(4);  // 0.25 s frames
    auto& model = e.createObject("10203_npc_wolf");
    auto& root = e.createObject("Root");
    // Model, Root and D_Body must be nested in this order to match the path of the bone track.
    root.transform().setParent(&model.transform());
    auto& body = e.createObject("D_Body");
    body.transform().setParent(&root.transform());
    auto& animator = model.addComponent<engine::Animator>(modelController());
    e.runFrame();
    EXPECT_EQ(animator.currentStateId(), AnimationIds::idle);
    // Setting the parameter only records the request. The state is read after the next frame, when
    // the animator has applied the rules.
    animator.setInteger(AnimationNames::argState, AnimationIds::atk01);
    e.runFrame();
    EXPECT_EQ(animator.currentStateId(), AnimationIds::atk01);
    // The frame that entered atk01 left the clip at 0 s, so two more frames of 0.25 s bring it to
    // 0.5 s. Entering the state again on each frame would keep the clip from getting that far.
    e.runFrames(2);
    EXPECT_TRUE(near3(body.transform().localPosition(), {0, 1, 0}));  // 0.5 s into the clip
    EXPECT_TRUE(near3(body.transform().localEulerAngles(), {0, 45, 0}));
    EXPECT_EQ(animator.currentStateId(), AnimationIds::atk01)
        << "the any-state rule does not re-enter";
    // Three more frames bring the clip time to 1.25 s, past its end at 1 s.
    e.runFrames(3);  // the clip ends: back to idle, whose behaviour resets the parameter
    EXPECT_EQ(animator.currentStateId(), AnimationIds::idle);
    EXPECT_EQ(animator.getInteger(AnimationNames::argState), AnimationIds::idle);
    // Reading a parameter that was never added gives 0 instead of failing.
    EXPECT_EQ(animator.getInteger("missing"), 0);
}

// The animator is stepped by hand, so no engine frame runs and each change can be tied to one
// call.
TEST(Animator, StateBehavioursResetTheirParameters) {
    auto camera = std::make_shared<engine::AnimatorController>("camera");
    camera->addParameter("state", 0);
    camera->addState({0, "default", nullptr, 1.0f, {std::make_shared<CameraDefault>()}});
    // Shake has no behaviour, so the parameter keeps the 3 that led here.
    camera->addState({3, "shake", nullptr, 1.0f, {}});
    // No rule leads back to state 0, which is why the test has to use play to return there.
    camera->addTransition({engine::AnimatorTransition::kAnyState, 3, "state",
                           engine::ConditionMode::Equals, 3, false, false});
    engine::Engine e;
    auto& cam = e.createObject("Camera").addComponent<engine::Animator>(camera);
    cam.step(0.1f);
    cam.setInteger("state", 3);
    cam.step(0.1f);
    EXPECT_EQ(cam.currentStateId(), 3);
    EXPECT_EQ(cam.getInteger("state"), 3);
    // play enters the state at once: the parameter is read on the next line without another step.
    ASSERT_TRUE(cam.play(0));
    EXPECT_EQ(cam.getInteger("state"), 0) << "CameraDefault ran on entry";
    // An id without a state is refused with false.
    EXPECT_FALSE(cam.play(42));
}

}  // namespace
}  // namespace world
