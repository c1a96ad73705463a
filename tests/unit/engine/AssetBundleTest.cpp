// Asset bundles through the real asset system: every asset type written by the builder and
// read back from files and from memory.
#include <gtest/gtest.h>

#include "AssetTestUtil.h"
#include "platform/engine/CurveAsset.h"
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

// Writes bundles with the builder and loads them back through a real asset system. The
// parameterised tests run twice, once with the bytes written to a temporary file and once with
// them handed over in memory, and both runs must give the same assets; only the bundle's own name
// differs. The fixture's open() hides that choice from the test bodies. The writer tests need no
// engine: they check that equal input gives equal output and that bad input is refused with a
// reason.
enum class Source { file, memory };

class AssetBundleRoundTrip : public ::testing::TestWithParam<Source> {
protected:
    // Returns null when the load fails. The EXPECT only records the failure with its reason and
    // does not stop the test, so callers still have to ASSERT the result before using it.
    AssetBundle* open(const BundleBuilder& builder) {
        Bytes bytes = testing::build(builder);
        std::string reason;
        AssetBundle* b = nullptr;
        if (GetParam() == Source::file) {
            std::string path = dir.file("every.bundle");
            testing::writeBytes(path, bytes);
            b = e.assets().loadFromFile(path, &reason);
        } else {
            // The bytes are moved away here, so nothing after this may read them. The last
            // argument becomes the bundle's name, while a bundle from a file is named after the
            // file, every.bundle.
            b = e.assets().loadFromMemory(std::move(bytes), &reason, "every");
        }
        EXPECT_NE(nullptr, b) << reason;
        return b;
    }
    // Declared before the engine and so destroyed after it: the directory with the bundle file is
    // removed once the engine is gone.
    TempDir dir;
    AssetEngine e;
};

TEST_P(AssetBundleRoundTrip, EveryAssetTypeComesBackAsWritten) {
    AssetBundle* b = open(testing::everyTypeBundle());
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(GetParam() == Source::file ? "every.bundle" : "every", b->name());
    // The names come back sorted by character code, not in the order they were added. Capitals
    // come first, which puts Unlit.shader before blob.bytes.
    EXPECT_EQ((std::vector<std::string>{"AssetBundleManifest", "City.scene", "Hero.lua.bytes",
                                        "Hero.mat", "Hero.prefab", "Jump.curve", "Unlit.shader",
                                        "blob.bytes", "hero.png"}),
              b->assetNames());
    // A scene name is the asset name without its .scene extension.
    EXPECT_EQ(std::vector<std::string>{"City"}, b->sceneNames());

    auto* text = b->load<TextAsset>("Hero.lua.bytes");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("return { hp = 10 }\n", text->text());
    EXPECT_EQ("Hero.lua.bytes", text->name());
    // Zeros in the middle and at the end must survive, and 255 never occurs in UTF-8, so handling
    // the content as a C string or as text would show here.
    EXPECT_EQ((Bytes{0, 1, 2, 255, 0}), b->load<TextAsset>("blob.bytes")->bytes());

    auto* tex = b->load<Texture>("hero.png");
    ASSERT_NE(nullptr, tex);
    EXPECT_EQ(testing::gradient(8, 4), tex->image());

    auto* curve = b->load<CurveAsset>("Jump.curve");
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(AnimationCurve::easeInOut(0, 0, 1, 5), curve->curve());

    auto* manifest = b->load<BundleManifest>("AssetBundleManifest");
    ASSERT_NE(nullptr, manifest);
    // The fixture only states that ui needs atlas and atlas needs tex. The answer follows both
    // steps and puts tex ahead of atlas, which needs it.
    EXPECT_EQ((std::vector<std::string>{"tex", "atlas"}), manifest->allDependencies("ui"));

    auto* mat = b->load<Material>("Hero.mat");
    ASSERT_NE(nullptr, mat);
    EXPECT_EQ(tex, mat->getTexture("_MainTex"));  // bound to the texture of the same bundle
    ASSERT_NE(nullptr, mat->shader());            // and to the shader packed beside it
    EXPECT_EQ("Tavrin/Unlit", mat->shader()->programName());
    // The material, the asset name and the program name must all lead to one shader object.
    // Pointers are compared, so a second equal copy would fail.
    EXPECT_EQ(mat->shader(), b->load<Shader>("Unlit.shader"));
    EXPECT_EQ(mat->shader(), e.assets().findShader("Tavrin/Unlit"));
    EXPECT_FLOAT_EQ(0.25f, mat->getColor("_Color").b);
    EXPECT_FLOAT_EQ(2.0f, mat->getVector("_Tiling").y);
    // The fixture sets a queue neither on the material nor on the shader, so the default is what
    // remains.
    EXPECT_EQ(Shader::kDefaultRenderQueue, mat->renderQueue());

    auto* prefab = b->load<Prefab>("Hero.prefab");
    ASSERT_NE(nullptr, prefab);
    // Comparing the written forms covers whatever the prefab format stores without listing it
    // field by field.
    EXPECT_EQ(testing::heroTree().writePrefab(), prefab->tree().writePrefab());
    EXPECT_TRUE(prefab->problems().empty());
    auto* scene = b->load<SceneAsset>("City.scene");
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(2u, scene->tree().roots.size());

    // Checked last, so that a line logged by one of the loads above fails the test.
    EXPECT_TRUE(e.log->lines().empty());
}

TEST_P(AssetBundleRoundTrip, LoadsAreCachedAndTypeChecked) {
    AssetBundle* b = open(testing::everyTypeBundle());
    ASSERT_NE(nullptr, b);
    Asset* any = b->load("Hero.lua.bytes");
    ASSERT_NE(nullptr, any);
    EXPECT_EQ(AssetType::text, any->assetType());
    EXPECT_EQ(any, b->load<TextAsset>("Hero.lua.bytes"));  // same object the second time
    // Counted after the one good load, to show that the failing loads below leave no asset behind.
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
                             // The test framework appends this to the test name and accepts only
                             // letters, digits and underscores, each suffix once per suite.
                             return param.param == Source::file ? "File" : "Memory";
                         });

// The builder is filled anew for each file, so content taken from object addresses or from the
// target path would show as a difference.
TEST(AssetBundleWriter, IdenticalInputGivesIdenticalBytes) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(testing::everyTypeBundle().writeFile(dir.file("a"), error)) << error;
    ASSERT_TRUE(testing::everyTypeBundle().writeFile(dir.file("b"), error)) << error;
    std::ifstream a(dir.file("a"), std::ios::binary), b(dir.file("b"), std::ios::binary);
    std::string sa((std::istreambuf_iterator<char>(a)), {}),
        sb((std::istreambuf_iterator<char>(b)), {});
    // Two files that could not be read would both give empty strings and compare equal, so that is
    // ruled out first.
    EXPECT_FALSE(sa.empty());
    EXPECT_EQ(sa, sb);
}

// Each case puts one mistake into a fresh builder. The add calls return the builder for chaining,
// and the refusal is expected from build().
TEST(AssetBundleWriter, RefusesBadAssets) {
    struct Case {
        const char* what;
        std::function<void(BundleBuilder&)> add;
        // Text that has to occur somewhere in the error; the rest of the message is left open.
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
             // Two bytes are shorter than the eight-byte PNG signature. Content that is already
             // encoded is therefore still checked when the bundle is built.
             b.addEncoded("t.png", AssetType::texture, {1, 2});
         },
         "not a PNG"},
        {"broken prefab",
         [](BundleBuilder& b) {
             // This is valid JSON, so the refusal must come from checking the prefab's structure
             // and not from the parser.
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

}  // namespace
}  // namespace engine
