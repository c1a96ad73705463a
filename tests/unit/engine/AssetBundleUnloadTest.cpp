// Asset bundles through the real asset system: unloading with and without the taken assets,
// scenes by name while their bundle is loaded, and prefabs instantiated from a bundle.
#include <gtest/gtest.h>

#include "AssetTestUtil.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneAsset.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture.h"

namespace engine {
namespace {

using testing::AssetEngine;
using testing::TempDir;

// Follows what happens to assets when their bundle goes away. The unload tests take assets, hold
// them in Ref handles, unload the bundle and then look at the handles, which turn false once their
// object is destroyed, and at the asset system's count. unload(false) leaves the taken assets
// alive, while unload(true) destroys them with the bundle. The scene and prefab tests use the same
// kind of bundle to load a scene by name and to build objects in the engine.
TEST(AssetBundleUnload, KeepingTakenAssetsLeavesThemAlive) {
    AssetEngine e;
    AssetBundle* b = e.assets().loadFromMemory(testing::build(testing::everyTypeBundle()));
    ASSERT_NE(nullptr, b);
    Ref<AssetBundle> bundle(b);
    Ref<TextAsset> text(b->load<TextAsset>("Hero.lua.bytes"));
    Ref<Texture> tex(b->load<Texture>("hero.png"));
    // Only loaded assets count as taken, here two of the nine in the bundle.
    EXPECT_EQ(2u, b->takenAssets().size());
    b->unload(false);
    EXPECT_FALSE(bundle);
    EXPECT_TRUE(e.assets().bundles().empty());
    ASSERT_TRUE(text);
    EXPECT_EQ("return { hp = 10 }\n", text->text());
    // Still destroyable as assets, through the engine like any other object.
    e.engine.destroyImmediate(*text);
    EXPECT_FALSE(text);
    EXPECT_TRUE(tex);
    // Two were taken and the text was destroyed, which leaves the texture.
    EXPECT_EQ(1u, e.assets().assetCount());
}

TEST(AssetBundleUnload, DestroyingTakenAssetsEmptiesTheirHandles) {
    AssetEngine e;
    // Both bundles have identical content, so the test shows that unloading one does not touch the
    // asset of the same name taken from the other.
    AssetBundle* keep = e.assets().loadFromMemory(testing::build(testing::everyTypeBundle()));
    AssetBundle* drop = e.assets().loadFromMemory(testing::build(testing::everyTypeBundle()));
    ASSERT_TRUE(keep && drop);
    Ref<TextAsset> kept(keep->load<TextAsset>("Hero.lua.bytes"));
    Ref<TextAsset> dropped(drop->load<TextAsset>("Hero.lua.bytes"));
    Ref<Material> mat(drop->load<Material>("Hero.mat"));  // takes texture and shader too
    EXPECT_EQ(4u, drop->takenAssets().size());
    drop->unload(true);
    EXPECT_FALSE(dropped);
    EXPECT_FALSE(mat);
    EXPECT_TRUE(kept);
    // Five assets were alive, one from keep and four from drop. Only the kept text remains.
    EXPECT_EQ(1u, e.assets().assetCount());
    EXPECT_EQ(std::vector<AssetBundle*>{keep}, e.assets().bundles());
}

TEST(AssetBundleUnload, ManifestOutlivesItsBundleUntilDestroyedAsAnAsset) {
    AssetEngine e;
    TempDir dir;
    std::string error;
    ASSERT_TRUE(BundleBuilder()
                    .addManifest(*BundleManifest::fromDirect({{"a", {"b"}}, {"b", {"c"}}}))
                    .writeFile(dir.file("mainbundles"), error))
        << error;
    AssetBundle* b = e.assets().loadFromFile(dir.file("mainbundles"), &error);
    ASSERT_NE(nullptr, b) << error;
    Ref<BundleManifest> manifest(b->load<BundleManifest>(BundleManifest::kAssetName));
    b->unload(false);
    ASSERT_TRUE(manifest);
    // Asked after the bundle is gone, so the answer cannot depend on it. a needs b and b needs c,
    // hence c comes first.
    EXPECT_EQ((std::vector<std::string>{"c", "b"}), manifest->allDependencies("a"));
    e.engine.destroy(*manifest);  // deferred to the end of the frame like any object
    EXPECT_TRUE(manifest);
    e.engine.runFrame();
    EXPECT_FALSE(manifest);
    EXPECT_EQ(0u, e.assets().assetCount());
}

// Destroying the bundle through the engine acts like unload(false): the bundle's handle empties
// but the taken text stays alive.
TEST(AssetBundleUnload, DestroyingTheBundleObjectUnloadsIt) {
    AssetEngine e;
    AssetBundle* b = e.assets().loadFromMemory(testing::build(testing::everyTypeBundle()));
    ASSERT_NE(nullptr, b);
    Ref<TextAsset> text(b->load<TextAsset>("Hero.lua.bytes"));
    Ref<AssetBundle> bundle(b);
    e.engine.destroy(*b);  // at the end of the frame
    e.engine.runFrame();
    EXPECT_FALSE(bundle);
    EXPECT_TRUE(text);
}

TEST(AssetBundleScenes, ScenesAreLoadableByNameWhileTheirBundleIsLoaded) {
    AssetEngine e;
    SceneManager& scenes = e.engine.scenes();
    EXPECT_FALSE(scenes.canLoad("City"));
    AssetBundle* b = e.assets().loadFromMemory(testing::build(testing::everyTypeBundle()));
    ASSERT_NE(nullptr, b);
    // Loading the bundle is enough; the scene asset itself has not been loaded at this point.
    EXPECT_TRUE(scenes.canLoad("City"));
    ASSERT_TRUE(scenes.loadScene("City"));
    EXPECT_EQ("City", scenes.activeScene().name());
    auto roots = scenes.activeScene().rootObjects();
    ASSERT_EQ(2u, roots.size());
    EXPECT_EQ("Ground", roots[0]->name());
    // Roots keep the order of the file, Ground and then Lamp, which stands at x = 4.
    EXPECT_FLOAT_EQ(4.0f, roots[1]->transform().localPosition().x);
    b->unload(false);
    EXPECT_FALSE(scenes.canLoad("City"));
    EXPECT_FALSE(scenes.loadScene("City"));
}

TEST(AssetBundlePrefab, InstantiateBuildsACopyOfTheTree) {
    AssetEngine e;
    AssetBundle* b = e.assets().loadFromMemory(testing::build(testing::everyTypeBundle()));
    ASSERT_NE(nullptr, b);
    auto* prefab = b->load<Prefab>("Hero.prefab");
    ASSERT_NE(nullptr, prefab);
    SceneObject* hero = prefab->instantiate(e.engine);
    ASSERT_NE(nullptr, hero);
    EXPECT_EQ("Hero(Clone)", hero->name());
    EXPECT_EQ("Player", hero->tag());
    EXPECT_TRUE(hero->activeInHierarchy());
    EXPECT_FLOAT_EQ(2.0f, hero->transform().localPosition().y);
    EXPECT_FLOAT_EQ(2.0f, hero->transform().localScale().x);
    // The file's quaternion holds the sine and cosine of 45 degrees, half the angle, which makes a
    // turn of 90 degrees about y. Converting it back rounds, hence the tolerance.
    EXPECT_NEAR(90.0f, hero->transform().localEulerAngles().y, 1e-3f);
    SceneObject* hand = hero->find("Body/Hand");
    ASSERT_NE(nullptr, hand);
    EXPECT_EQ(3, hero->find("Body")->layer());
    // Local pose from the file, world pose through the rotated, scaled parent.
    EXPECT_FLOAT_EQ(0.5f, hand->transform().localPosition().x);
    // The hand is 0.5 along x inside Body, which adds no offset. Hero's scale of 2 makes that 1,
    // its turn about y carries +x to -z, and its own z of 3 gives 2. Less 3, that is -1.
    EXPECT_NEAR(-1.0f, hand->transform().position().z - 3.0f, 1e-4f);
    SceneObject* hidden = hero->find("Hidden");
    ASSERT_NE(nullptr, hidden);
    // An inactive object is still built and can still be found by path.
    EXPECT_FALSE(hidden->activeSelf());

    // A second copy is independent of the first.
    SceneObject* again = prefab->instantiate(e.engine, &hand->transform());
    ASSERT_NE(nullptr, again);
    EXPECT_NE(hero, again);
    EXPECT_EQ(&hand->transform(), again->transform().parent());
    EXPECT_FLOAT_EQ(1.0f, again->transform().localPosition().x);
}

}  // namespace
}  // namespace engine
