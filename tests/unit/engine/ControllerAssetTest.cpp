// Animation controller assets: what the file holds becomes the parameters, states, clips and
// transitions an Animator plays; files that cannot be played are refused with the reason.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/ControllerAsset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "unit/engine/BytesOf.h"

namespace engine {
namespace {

using testing::bytesOf;

// Idle holds the body still at 0.7; walking (aniState 2) bobs it up to 0.9 and back each half
// second, and turns the weapon bone; aniState 51 goes back to idle.
constexpr const char* kCreature = R"({
  "parameters": {"aniState": 51},
  "defaultState": 51,
  "states": [
    {"id": 2, "name": "walk", "loop": true, "tracks": [
      {"path": "D_Body", "localPosition": {
        "x": [{"time": 0, "value": 0}],
        "y": [{"time": 0, "value": 0.7}, {"time": 0.25, "value": 0.9}, {"time": 0.5, "value": 0.7}],
        "z": [{"time": 0, "value": 0}]}},
      {"path": "D_Body/D_WeaponR", "localEulerAngles": {
        "x": [{"time": 0, "value": 0}, {"time": 0.5, "value": 40}],
        "y": [{"time": 0, "value": 0}], "z": [{"time": 0, "value": 0}]}}]},
    {"id": 51, "name": "idle"}
  ],
  "transitions": [
    {"to": 2, "parameter": "aniState", "mode": "Equals", "threshold": 2},
    {"to": 51, "parameter": "aniState", "mode": "Equals", "threshold": 51}
  ]
})";

TEST(ControllerAsset, AnAnimatorPlaysWhatTheFileHolds) {
    std::string error;
    // Decodes by asset type and not through ControllerAsset directly, so the test also covers that
    // the controller type leads to that class.
    auto asset = decodeAsset(AssetType::controller, bytesOf(kCreature), error);
    ASSERT_NE(asset, nullptr) << error;
    auto* c = dynamic_cast<ControllerAsset*>(asset.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->controller()->defaultState(), 51);
    EXPECT_EQ(c->controller()->states().size(), 2u);
    EXPECT_TRUE(c->controller()->state(2)->clip->loop());
    // The idle state has no tracks in the file, so it gets no clip at all and playing it moves
    // nothing.
    EXPECT_EQ(c->controller()->state(51)->clip, nullptr);

    Engine e;
    SceneObject& model = e.createObject("model");
    // Tracks find their objects by path below the model, so the names and nesting here must match
    // "D_Body" and "D_Body/D_WeaponR" in the file.
    SceneObject& body = e.createObject("D_Body");
    body.transform().setParent(&model.transform(), false);
    body.transform().setLocalPosition({0, 0.7f, 0});
    SceneObject& weapon = e.createObject("D_WeaponR");
    weapon.transform().setParent(&body.transform(), false);
    Animator& a = model.addComponent<Animator>(c->controller());
    // The parameter starts at 51 and so does the default state, so the animator stays in idle and
    // the body keeps the 0.7 it was given by hand.
    a.step(0.1f);
    EXPECT_EQ(a.currentStateId(), 51);
    EXPECT_FLOAT_EQ(body.transform().localPosition().y, 0.7f);
    a.setInteger("aniState", 2);
    // A step of zero length lets the transition happen without moving the clip on. The next step
    // of 0.25 s then lands exactly on the key that holds 0.9; with time spent here it would land
    // beside it.
    a.step(0.0f);
    EXPECT_EQ(a.currentStateId(), 2);
    a.step(0.25f);
    EXPECT_NEAR(body.transform().localPosition().y, 0.9f, 1e-4f);
    // The curve goes from 0 to 40 degrees in 0.5 s, so a straight line would be at 20 by now. The
    // low bound asks just that the bone has clearly turned, whatever the shape of the curve
    // between the keys.
    EXPECT_GT(weapon.transform().localEulerAngles().x, 5.0f);
    a.setInteger("aniState", 51);
    a.step(0.0f);
    EXPECT_EQ(a.currentStateId(), 51);
}

// The rows cover the top level, the ids, references to states that do not exist, and faults deep
// inside a curve. Messages give the place by index from 0, such as state 0 track 0
// localPosition.x, so someone editing a file can find the entry.
TEST(ControllerAsset, FilesThatCannotBePlayedAreRefused) {
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"[1, 2]", "not a JSON object with a 'states' array"},
        {R"({"states": [{"name": "idle"}]})", "state 0 needs an integer 'id'"},
        {R"({"states": [{"id": 1}, {"id": 1}]})", "two states have the id 1"},
        {R"({"states": [{"id": 1}], "defaultState": 2})", "the default state 2 is not there"},
        {R"({"states": [{"id": 1}], "transitions": [{"to": 3}]})",
         "transition 0 names state 3, which is not there"},
        {R"({"states": [{"id": 1}], "transitions": [{"to": 1, "mode": "Between"}]})",
         "transition 0: 'mode' is not Equals, NotEqual, Greater or Less"},
        {R"({"states": [{"id": 1}], "parameters": {"aniState": "idle"}})",
         "parameter 'aniState' is not an integer"},
        {R"({"states": [{"id": 1, "tracks": [{"path": "a", "localPosition": {"x": [], "y": []}}]}]})",
         "state 0 track 0 localPosition lacks its 'z' curve"},
        {R"({"states": [{"id": 1, "tracks": [{"path": "a", "localPosition":
            {"x": [{"time": 0}], "y": [], "z": []}}]}]})",
         "state 0 track 0 localPosition.x: curve: key 0 needs numeric 'time' and 'value'"},
    };
    for (const auto& c : cases) {
        std::string error;
        // Calls the decoder directly. A refused file gives null, so there is no controller with
        // some of its states left out.
        EXPECT_EQ(ControllerAsset::decode(bytesOf(c.file), error), nullptr) << c.file;
        // The prefix is joined on here, so the table holds the reasons alone while the check still
        // asks that the message says which kind of asset failed.
        EXPECT_NE(error.find(std::string("controller: ") + c.reason), std::string::npos)
            << c.file << " gave: " << error;
    }
}

}  // namespace
}  // namespace engine
