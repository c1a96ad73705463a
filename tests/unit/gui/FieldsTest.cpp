// The toolkit's component types in the field table: a whole UI tree built from prefab JSON.
#include "GuiFixture.h"
#include "platform/engine/FieldRegistry.h"
#include "platform/engine/ObjectBuilder.h"
#include "platform/engine/ObjectTree.h"
#include "platform/gui/GuiFields.h"
#include "platform/gui/Label.h"
#include "platform/gui/ScrollView.h"

namespace guitest {
namespace {

// The enum values and the reference below are plain text that the build step resolves. The ref
// "List/Atlas" is a path that starts at the prefab's own root name, so renaming the root breaks
// it. spriteRects is a flat array with four numbers for each entry of spriteNames, in the same
// order: "ring" gets 0, 0, 16, 16 and "bg" gets 16, 0, 32, 32.
constexpr const char* kListPrefab = R"({"root": {
  "name": "List",
  "components": [
    {"type": "Panel", "fields": {"baseClipRegion": [0, -150, 300, 300], "depth": 4}},
    {"type": "ScrollView", "fields": {"movement": "Vertical", "restrictWithinPanel": true,
                                      "momentumAmount": 20}}
  ],
  "children": [
    {"name": "Atlas", "components": [{"type": "Atlas", "fields": {
        "spriteNames": ["ring", "bg"], "spriteRects": [0, 0, 16, 16, 16, 0, 32, 32]}}]},
    {"name": "Ring", "position": [0, 40, 0], "components": [{"type": "Sprite", "fields": {
        "width": 16, "height": 16, "pivot": "TopLeft", "depth": 3,
        "atlas": {"ref": "List/Atlas"}, "spriteName": "ring"}}]},
    {"name": "Title", "components": [{"type": "Label", "fields": {
        "text": "刷新", "fontSize": 24, "overflow": "ResizeFreely", "color": [1, 0, 0]}}]}
  ]}})";

TEST_F(GuiTest, APrefabHoldsAWholeUiTree) {
    // Registration has to come first: the check, the build and the read by name further down all
    // depend on the field table knowing the toolkit's types.
    gui::registerFields(e.fields());
    std::string error;
    auto tree = engine::ObjectTree::parsePrefab(kListPrefab, error);
    ASSERT_TRUE(tree) << error;
    // The check returns a list of problems, so an empty result means that each type and field
    // named in the prefab was accepted.
    EXPECT_TRUE(engine::checkObjectTree(*tree, e.fields(), "test:List.prefab").empty());
    auto roots = engine::buildObjectTree(e, *tree, &rootObject->transform(), false);
    ASSERT_EQ(roots.size(), 1u);
    engine::SceneObject& list = *roots[0];
    gui::Panel* panel = list.getComponent<gui::Panel>();
    gui::ScrollView* view = list.getComponent<gui::ScrollView>();
    ASSERT_TRUE(panel && view);
    EXPECT_EQ(panel->depth, 4);
    // The region's last two numbers are its size, so the height is the fourth entry of [0, -150,
    // 300, 300].
    EXPECT_EQ(panel->viewSize().y, 300.0f);
    EXPECT_EQ(view->movement, gui::Movement::Vertical);
    EXPECT_TRUE(view->restrictWithinPanel);
    EXPECT_EQ(view->momentumAmount, 20.0f);
    gui::Sprite* ring = list.find("Ring")->getComponent<gui::Sprite>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->pivot(), gui::Pivot::TopLeft);
    EXPECT_EQ(ring->width(), 16);
    // A non-null result needs both fields to have worked: the reference must have found the atlas,
    // and the sprite name must exist in it. The width of 16 then shows that the first rectangle
    // was picked.
    ASSERT_NE(ring->atlasSprite(), nullptr);
    EXPECT_EQ(ring->atlasSprite()->width, 16);
    gui::Label* title = list.find("Title")->getComponent<gui::Label>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->width(), 48);  // two full-width glyphs of 24
    EXPECT_EQ(title->color().g, 0.0f);
    // Field reads go through the same table.
    auto pivot = e.fields().get(*ring, "pivot");
    ASSERT_TRUE(pivot);
    // The table hands enums out as int inside a variant. Asking std::get for the enum type would
    // not match the stored alternative.
    EXPECT_EQ(std::get<int>(*pivot), int(gui::Pivot::TopLeft));
    // Copies carry the fields.
    engine::SceneObject& copy = e.instantiate(list);
    // The lookup starts at the copy, so it reads the copied label and not the one in the prefab's
    // tree.
    EXPECT_EQ(copy.find("Title")->getComponent<gui::Label>()->text(), "刷新");
    EXPECT_EQ(copy.getComponent<gui::Panel>()->baseClipRegion.z, 300.0f);
}

}  // namespace
}  // namespace guitest
