// Asset bundles through the real asset system: every asset type written by the builder and
// read back from files and from memory, unloading, and malformed bundles.
#include <gtest/gtest.h>

#include <random>

#include "AssetTestUtil.h"
#include "platform/engine/CurveAsset.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneAsset.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture.h"
#include "platform/engine/ZipWriter.h"

namespace engine {
namespace {

using testing::AssetEngine;
using testing::TempDir;

enum class Source { file, memory };

class AssetBundleRoundTrip : public ::testing::TestWithParam<Source> {
protected:
    AssetBundle* open(const BundleBuilder& builder) {
        Bytes bytes = testing::build(builder);
        std::string reason;
        AssetBundle* b = nullptr;
        if (GetParam() == Source::file) {
            std::string path = dir.file("every.bundle");
            testing::writeBytes(path, bytes);
            b = e.assets().loadFromFile(path, &reason);
        } else {
            b = e.assets().loadFromMemory(std::move(bytes), &reason, "every");
        }
        EXPECT_NE(nullptr, b) << reason;
        return b;
    }
    TempDir dir;
    AssetEngine e;
};

TEST_P(AssetBundleRoundTrip, EveryAssetTypeComesBackAsWritten) {
    AssetBundle* b = open(testing::everyTypeBundle());
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(GetParam() == Source::file ? "every.bundle" : "every", b->name());
    EXPECT_EQ((std::vector<std::string>{"AssetBundleManifest", "City.scene", "Hero.lua.bytes",
                                        "Hero.mat", "Hero.prefab", "Jump.curve", "Unlit.shader",
                                        "blob.bytes", "hero.png"}),
              b->assetNames());
    EXPECT_EQ(std::vector<std::string>{"City"}, b->sceneNames());

    auto* text = b->load<TextAsset>("Hero.lua.bytes");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("return { hp = 10 }\n", text->text());
    EXPECT_EQ("Hero.lua.bytes", text->name());
    EXPECT_EQ((Bytes{0, 1, 2, 255, 0}), b->load<TextAsset>("blob.bytes")->bytes());

    auto* tex = b->load<Texture>("hero.png");
    ASSERT_NE(nullptr, tex);
    EXPECT_EQ(testing::gradient(8, 4), tex->image());

    auto* curve = b->load<CurveAsset>("Jump.curve");
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(AnimationCurve::easeInOut(0, 0, 1, 5), curve->curve());

    auto* manifest = b->load<BundleManifest>("AssetBundleManifest");
    ASSERT_NE(nullptr, manifest);
    EXPECT_EQ((std::vector<std::string>{"tex", "atlas"}), manifest->allDependencies("ui"));

    auto* mat = b->load<Material>("Hero.mat");
    ASSERT_NE(nullptr, mat);
    EXPECT_EQ(tex, mat->getTexture("_MainTex"));  // bound to the texture of the same bundle
    ASSERT_NE(nullptr, mat->shader());            // and to the shader packed beside it
    EXPECT_EQ("Tavrin/Unlit", mat->shader()->programName());
    EXPECT_EQ(mat->shader(), b->load<Shader>("Unlit.shader"));
    EXPECT_EQ(mat->shader(), e.assets().findShader("Tavrin/Unlit"));
    EXPECT_FLOAT_EQ(0.25f, mat->getColor("_Color").b);
    EXPECT_FLOAT_EQ(2.0f, mat->getVector("_Tiling").y);
    EXPECT_EQ(Shader::kDefaultRenderQueue, mat->renderQueue());

    auto* prefab = b->load<Prefab>("Hero.prefab");
    ASSERT_NE(nullptr, prefab);
    EXPECT_EQ(testing::heroTree().writePrefab(), prefab->tree().writePrefab());
    EXPECT_TRUE(prefab->problems().empty());
    auto* scene = b->load<SceneAsset>("City.scene");
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(2u, scene->tree().roots.size());

    EXPECT_TRUE(e.log->lines().empty());
}

TEST_P(AssetBundleRoundTrip, LoadsAreCachedAndTypeChecked) {
    AssetBundle* b = open(testing::everyTypeBundle());
    ASSERT_NE(nullptr, b);
    Asset* any = b->load("Hero.lua.bytes");
    ASSERT_NE(nullptr, any);
    EXPECT_EQ(AssetType::text, any->assetType());
    EXPECT_EQ(any, b->load<TextAsset>("Hero.lua.bytes"));  // same object the second time
    std::size_t count = e.assets().assetCount();

    std::string reason;
    EXPECT_EQ(nullptr, b->load<Texture>("Hero.lua.bytes", &reason));
    EXPECT_NE(std::string::npos, reason.find("is a text, not a texture")) << reason;
    EXPECT_EQ(nullptr, b->load<TextAsset>("nothing.bytes", &reason));
    EXPECT_NE(std::string::npos, reason.find("no asset named 'nothing.bytes'")) << reason;
    EXPECT_EQ(nullptr, b->load("bundle.json", {}, &reason));  // the index is not an asset
    EXPECT_EQ(count, e.assets().assetCount());
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, AssetBundleRoundTrip,
                         ::testing::Values(Source::file, Source::memory), [](const auto& param) {
                             return param.param == Source::file ? "File" : "Memory";
                         });

TEST(AssetBundleWriter, IdenticalInputGivesIdenticalBytes) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testing::everyTypeBundle().writeFile(dir.file("a"), error)) << error;
    ASSERT_TRUE(testing::everyTypeBundle().writeFile(dir.file("b"), error)) << error;
    std::ifstream a(dir.file("a"), std::ios::binary), b(dir.file("b"), std::ios::binary);
    std::string sa((std::istreambuf_iterator<char>(a)), {}),
        sb((std::istreambuf_iterator<char>(b)), {});
    EXPECT_FALSE(sa.empty());
    EXPECT_EQ(sa, sb);
}

TEST(AssetBundleWriter, RefusesBadAssets) {
    struct Case {
        const char* what;
        std::function<void(BundleBuilder&)> add;
        const char* reason;
    };
    const Case cases[] = {
        {"reserved name", [](BundleBuilder& b) { b.addText("bundle.json", "x"); },
         "bad asset name"},
        {"empty name", [](BundleBuilder& b) { b.addText("", "x"); }, "bad asset name"},
        {"twice", [](BundleBuilder& b) { b.addText("a", "x").addText("a", "y"); }, "added twice"},
        {"empty image", [](BundleBuilder& b) { b.addTexture("t.png", Image()); },
         "texture 't.png'"},
        {"broken png",
         [](BundleBuilder& b) {
             b.addEncoded("t.png", AssetType::texture, {1, 2});
         },
         "not a PNG"},
        {"broken prefab",
         [](BundleBuilder& b) {
             b.addEncoded("p.prefab", AssetType::prefab, {'{', '}'});
         },
         "no 'root'"},
        {"rootless prefab", [](BundleBuilder& b) { b.addPrefab("p.prefab", ObjectTree{}); },
         "exactly one root"},
        {"name not UTF-8",
         [](BundleBuilder& b) { b.addShader("s.shader", Shader("bad\xff name", {})); },
         "shader 's.shader'"},
    };
    for (const Case& c : cases) {
        BundleBuilder b;
        c.add(b);
        std::string error;
        EXPECT_FALSE(b.build(error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.what << ": " << error;
    }
}

TEST(AssetBundleUnload, KeepingTakenAssetsLeavesThemAlive) {
    AssetEngine e;
    AssetBundle* b = e.assets().loadFromMemory(testing::build(testing::everyTypeBundle()));
    ASSERT_NE(nullptr, b);
    Ref<AssetBundle> bundle(b);
    Ref<TextAsset> text(b->load<TextAsset>("Hero.lua.bytes"));
    Ref<Texture> tex(b->load<Texture>("hero.png"));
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
    EXPECT_EQ(1u, e.assets().assetCount());
}

TEST(AssetBundleUnload, DestroyingTakenAssetsEmptiesTheirHandles) {
    AssetEngine e;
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
    EXPECT_EQ((std::vector<std::string>{"c", "b"}), manifest->allDependencies("a"));
    e.engine.destroy(*manifest);  // deferred to the end of the frame like any object
    EXPECT_TRUE(manifest);
    e.engine.runFrame();
    EXPECT_FALSE(manifest);
    EXPECT_EQ(0u, e.assets().assetCount());
}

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
    EXPECT_TRUE(scenes.canLoad("City"));
    ASSERT_TRUE(scenes.loadScene("City"));
    EXPECT_EQ("City", scenes.activeScene().name());
    auto roots = scenes.activeScene().rootObjects();
    ASSERT_EQ(2u, roots.size());
    EXPECT_EQ("Ground", roots[0]->name());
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
    EXPECT_NEAR(90.0f, hero->transform().localEulerAngles().y, 1e-3f);
    SceneObject* hand = hero->find("Body/Hand");
    ASSERT_NE(nullptr, hand);
    EXPECT_EQ(3, hero->find("Body")->layer());
    // Local pose from the file, world pose through the rotated, scaled parent.
    EXPECT_FLOAT_EQ(0.5f, hand->transform().localPosition().x);
    EXPECT_NEAR(-1.0f, hand->transform().position().z - 3.0f, 1e-4f);
    SceneObject* hidden = hero->find("Hidden");
    ASSERT_NE(nullptr, hidden);
    EXPECT_FALSE(hidden->activeSelf());

    // A second copy is independent of the first.
    SceneObject* again = prefab->instantiate(e.engine, &hand->transform());
    ASSERT_NE(nullptr, again);
    EXPECT_NE(hero, again);
    EXPECT_EQ(&hand->transform(), again->transform().parent());
    EXPECT_FLOAT_EQ(1.0f, again->transform().localPosition().x);
}

struct Malformed {
    const char* name;
    std::function<Bytes()> bytes;
    const char* reason;
};

Bytes zipOf(std::vector<std::pair<std::string, std::string>> entries) {
    ZipWriter w;
    for (auto& [n, d] : entries) w.add(n, Bytes(d.begin(), d.end()));
    std::string error;
    return *w.finish(error);
}

std::vector<Malformed> malformedBundles() {
    return {
        {"empty", [] { return Bytes{}; }, ""},
        {"random",
         [] {
             std::mt19937 rng(7);
             Bytes b(4096);
             for (auto& c : b) c = std::uint8_t(rng());
             return b;
         },
         ""},
        {"truncated",
         [] {
             Bytes b = testing::build(testing::everyTypeBundle());
             b.resize(b.size() * 2 / 3);
             return b;
         },
         ""},
        {"no index",
         [] {
             return zipOf({{"a.txt", "hello"}});
         },
         "no bundle.json"},
        {"index names missing entry",
         [] {
             return zipOf({{"bundle.json", R"({"assets": [{"name": "gone", "type": "text"}]})"}});
         },
         "names 'gone'"},
        {"bad index JSON",
         [] {
             return zipOf({{"bundle.json", "{\"assets\": [}"}});
         },
         "not valid JSON"},
    };
}

TEST(AssetBundleMalformed, OpensAsNothingWithAReason) {
    AssetEngine e;
    TempDir dir;
    for (const Malformed& m : malformedBundles()) {
        std::string path = dir.file("bad.bundle");
        testing::writeBytes(path, m.bytes());
        std::string fromFile, fromMemory;
        EXPECT_EQ(nullptr, e.assets().loadFromFile(path, &fromFile)) << m.name;
        EXPECT_EQ(nullptr, e.assets().loadFromMemory(m.bytes(), &fromMemory)) << m.name;
        EXPECT_NE(std::string::npos, fromFile.find(path)) << m.name << ": " << fromFile;
        EXPECT_NE(std::string::npos, fromFile.find(m.reason)) << m.name << ": " << fromFile;
        EXPECT_NE(std::string::npos, fromMemory.find(m.reason)) << m.name << ": " << fromMemory;
        EXPECT_GT(fromMemory.size(), std::string("cannot open bundle from memory: ").size())
            << m.name;
    }
    std::string reason;
    EXPECT_EQ(nullptr, e.assets().loadFromFile(dir.file("missing.bundle"), &reason));
    EXPECT_NE(std::string::npos, reason.find("missing.bundle"));
    EXPECT_TRUE(e.assets().bundles().empty());
}

TEST(AssetBundleMalformed, BadAssetDataFailsThatLoadOnly) {
    AssetEngine e;
    BundleIndex index;
    index.assets = {{"ok.txt", AssetType::text},
                    {"bad.mat", AssetType::material},
                    {"bad.png", AssetType::texture},
                    {"bad.prefab", AssetType::prefab}};
    Bytes zip = zipOf({{"bundle.json", index.write()},
                       {"ok.txt", "fine"},
                       {"bad.mat", "{\"floats\": 3"},
                       {"bad.png", "\x89PNG but not really"},
                       {"bad.prefab", "{\"root\": {\"name\": 5}}"}});
    AssetBundle* b = e.assets().loadFromMemory(zip);
    ASSERT_NE(nullptr, b);
    for (const char* name : {"bad.mat", "bad.png", "bad.prefab"}) {
        std::string reason;
        EXPECT_EQ(nullptr, b->load(name, {}, &reason)) << name;
        EXPECT_NE(std::string::npos, reason.find(name)) << reason;
    }
    EXPECT_EQ("fine", b->load<TextAsset>("ok.txt")->text());
}

}  // namespace
}  // namespace engine
