// The renderer's component types in the field table: values a prefab may hold, and the ones
// refused (not stored).
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/engine/FieldRegistry.h"
#include "platform/engine/ObjectBuilder.h"
#include "platform/engine/ObjectTree.h"
#include "platform/render/RenderFields.h"

namespace {

// Each child of Stage except Bad carries one component type with values the table accepts. Bad
// mixes two components whose values are refused. Both tests parse this same text. The first checks
// what was stored, and the second checks what Bad was left with.
constexpr const char* kStage = R"({"root": {"name": "Stage", "children": [
  {"name": "Eye", "components": [{"type": "Camera", "fields": {
      "fieldOfView": 40, "clearFlags": "Depth", "depth": 3, "cullingMask": 5,
      "rect": [0, 0, 0.5, 1], "nearClipPlane": 1, "farClipPlane": 50}}]},
  {"name": "Ball", "components": [{"type": "MeshRenderer", "fields": {
      "mesh": "sphere", "color": [0, 1, 0]}}]},
  {"name": "Tag", "components": [{"type": "SpriteRenderer", "fields": {
      "textureRect": [0, 0, 8, 4], "pivot": [0, 1], "pixelsPerUnit": 8, "flipX": true}}]},
  {"name": "Sign", "components": [{"type": "BillboardRenderer", "fields": {"size": [2, 3]}}]},
  {"name": "Bad", "components": [
      {"type": "Camera", "fields": {"clearFlags": 0}},
      {"type": "MeshRenderer", "fields": {"mesh": "teapot"}}]}
]}})";

TEST(RenderFields, APrefabDeclaresCamerasAndRenderers) {
    rendertest::Scene s;
    // The renderer's types go into this engine's own table first. The prefab build and the reads
    // at the end of the test both work on that table.
    render::registerFields(s.engine.fields());
    std::string error;
    auto tree = engine::ObjectTree::parsePrefab(kStage, error);
    // Fatal on failure, because the tree is dereferenced just below; the parser's message is
    // printed with it.
    ASSERT_TRUE(tree) << error;
    auto roots = engine::buildObjectTree(s.engine, *tree, nullptr, false);
    ASSERT_EQ(roots.size(), 1u);
    engine::SceneObject& stage = *roots[0];
    auto* eye = stage.find("Eye")->getComponent<render::Camera>();
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->fieldOfView, 40.0f);
    // The prefab wrote this value as the name "Depth", while Bad uses a number. The table takes
    // either form for the same field.
    EXPECT_EQ(eye->clearFlags, render::ClearFlags::depth);
    EXPECT_EQ(eye->depth, 3.0f);
    EXPECT_EQ(eye->cullingMask, 5);
    // The prefab's four numbers are x, y, width and height, so [0, 0, 0.5, 1] gives a width of
    // 0.5.
    EXPECT_EQ(eye->rect.width, 0.5f);
    EXPECT_EQ(eye->farClipPlane, 50.0f);
    auto* ball = stage.find("Ball")->getComponent<render::MeshRenderer>();
    ASSERT_NE(ball, nullptr);
    // The prefab's name is turned into a mesh by the table. A second lookup of "sphere" must
    // compare equal to it, so a shape name has to lead to one shared mesh.
    EXPECT_EQ(ball->mesh, render::Mesh::shape("sphere"));
    EXPECT_EQ(ball->color.r, 0.0f);
    auto* tag = stage.find("Tag")->getComponent<render::SpriteRenderer>();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->textureRect.height, 4.0f);
    EXPECT_EQ(tag->pivot.y, 1.0f);
    EXPECT_EQ(tag->pixelsPerUnit, 8.0f);
    EXPECT_TRUE(tag->flipX);
    auto* sign = stage.find("Sign")->getComponent<render::BillboardRenderer>();
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->size.y, 3.0f);
    // Reads go through the same table, by value name.
    EXPECT_EQ(std::get<std::string>(*s.engine.fields().get(*ball, "mesh")), "sphere");
    // Written as "Depth", read back as the integer 3. An enum field leaves the table as an int,
    // whichever form it came in by.
    EXPECT_EQ(std::get<int>(*s.engine.fields().get(*eye, "clearFlags")), 3);
}

TEST(RenderFields, ValuesNoCameraOrMeshCanTakeAreRefused) {
    rendertest::Scene s;
    render::registerFields(s.engine.fields());
    engine::SceneObject& o = s.engine.createObject("o");
    auto& cam = o.addComponent<render::Camera>();
    auto& mesh = o.addComponent<render::MeshRenderer>();
    const engine::FieldRegistry& f = s.engine.fields();
    // Zero, a negative number and 5 are each refused. The loop value is printed so that a failure
    // names the number that slipped through.
    for (int bad : {0, 5, -1})
        EXPECT_EQ(f.set(cam, "clearFlags", engine::FieldValue(bad)),
                  engine::FieldSetResult::Refused)
            << bad;
    // Checked after all three refusals: a refused set must leave the field as it was, not store
    // the value and then report it.
    EXPECT_EQ(cam.clearFlags, render::ClearFlags::skybox);
    EXPECT_EQ(f.set(mesh, "mesh", engine::FieldValue(std::string("teapot"))),
              engine::FieldSetResult::Refused);
    EXPECT_EQ(f.set(mesh, "mesh", engine::FieldValue(std::string("box"))),
              engine::FieldSetResult::Ok);
    EXPECT_EQ(f.set(mesh, "mesh", engine::FieldValue(std::string(""))), engine::FieldSetResult::Ok);
    // The last set was accepted and replaced the box with no mesh. Null is thus a value that can
    // be stored here, not the mark of a refusal.
    EXPECT_EQ(mesh.mesh, nullptr);
    // A prefab holding such values builds the rest and leaves those at their defaults.
    std::string error;
    auto tree = engine::ObjectTree::parsePrefab(kStage, error);
    ASSERT_TRUE(tree) << error;
    auto roots = engine::buildObjectTree(s.engine, *tree, nullptr, false);
    ASSERT_EQ(roots.size(), 1u);
    engine::SceneObject* bad = roots[0]->find("Bad");
    ASSERT_NE(bad, nullptr);
    // Bad asked for clearFlags 0, one of the numbers refused above, so the new camera still has
    // its starting value.
    EXPECT_EQ(bad->getComponent<render::Camera>()->clearFlags, render::ClearFlags::skybox);
    EXPECT_EQ(bad->getComponent<render::MeshRenderer>()->mesh, nullptr);
}

}  // namespace
