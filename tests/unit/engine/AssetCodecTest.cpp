// The JSON asset formats (manifest, shader, material, curve), each checked by writing and reading
// back.
#include <gtest/gtest.h>

#include <string>

#include <limits>
#include "platform/engine/BundleManifest.h"
#include "platform/engine/CurveAsset.h"
#include "platform/engine/Material.h"
#include "platform/engine/Shader.h"
#include "unit/engine/BytesOf.h"

namespace engine {
namespace {

using testing::bytesOf;

// Checks the JSON formats on their own, with neither an engine nor a bundle. The round-trip tests
// build an object in code, encode it, decode the bytes and compare the result with the original;
// where the encoded forms are compared too, writing again must give the same bytes. Malformed
// input must make decode() return an empty result. The manifest test also checks how direct
// dependencies are turned into complete, ordered lists.
TEST(ManifestFormat, ClosureListsDependenciesBeforeDependents) {
    // tex is reached through both atlas and font but may be listed only once. loop1 and loop2 need
    // each other, so following them must stop at a bundle already visited.
    auto m = BundleManifest::fromDirect({{"ui", {"atlas", "font"}},
                                         {"atlas", {"tex"}},
                                         {"font", {"tex"}},
                                         {"loop1", {"loop2"}},
                                         {"loop2", {"loop1"}}});
    // ui names atlas and then font. atlas puts tex in front of itself, and font adds only itself
    // because tex is already listed.
    EXPECT_EQ((std::vector<std::string>{"tex", "atlas", "font"}), m->allDependencies("ui"));
    EXPECT_EQ(std::vector<std::string>{"tex"}, m->allDependencies("atlas"));
    EXPECT_TRUE(m->allDependencies("tex").empty());
    // tex has no entry of its own above; being named as a dependency is enough to be known.
    EXPECT_TRUE(m->contains("tex"));
    // Even in a cycle a bundle is not listed as its own dependency.
    EXPECT_EQ(std::vector<std::string>{"loop2"}, m->allDependencies("loop1"));
    // An unknown bundle gives the same empty list as one without dependencies, so the list alone
    // cannot tell them apart.
    EXPECT_TRUE(m->allDependencies("unknown").empty());

    std::string error;
    auto back = BundleManifest::decode(m->encode(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(m->entries(), back->entries());
    EXPECT_EQ(m->encode(), back->encode());
}

TEST(ManifestFormat, ReadsHandWrittenAndRefusesMalformed) {
    std::string error;
    // c has no deps key at all, which is read as an empty list.
    auto m = BundleManifest::decode(
        bytesOf(R"({"bundles": {"a": {"deps": ["b", "c"]}, "b": {"deps": []}, "c": {}}})"), error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ((std::vector<std::string>{"b", "c"}), m->allDependencies("a"));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), m->allBundles());
    // The mistakes go deeper step by step: no JSON, no bundles, bundles as a list, an entry that
    // is a number, deps as a string, and a dependency that is a number.
    for (const char* bad :
         {"", "{}", R"({"bundles": []})", R"({"bundles": {"a": 1}})",
          R"({"bundles": {"a": {"deps": "b"}}})", R"({"bundles": {"a": {"deps": [1]}}})"}) {
        EXPECT_FALSE(BundleManifest::decode(bytesOf(bad), error)) << bad;
    }
}

TEST(ShaderFormat, RoundTrip) {
    Shader s("Tavrin/Unlit", {{"Base", {{"LightMode", "Always"}}}, {"Outline", {}}}, 3000);
    std::string error;
    auto back = Shader::decode(s.encode(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ("Tavrin/Unlit", back->programName());
    EXPECT_EQ(s.passes(), back->passes());
    EXPECT_EQ(3000, back->renderQueue());
    ASSERT_NE(nullptr, back->findPass("Base"));
    EXPECT_EQ("Always", back->findPass("Base")->tags.at("LightMode"));
    // The first text lacks the shader's name, the second the name of a pass. Empty tags are no
    // problem, as the Outline pass shows.
    EXPECT_FALSE(Shader::decode(bytesOf(R"({"passes": []})"), error));
    EXPECT_FALSE(Shader::decode(bytesOf(R"({"name": "x", "passes": [{"tags": {}}]})"), error));
}

TEST(MaterialFormat, RoundTripKeepsEveryPropertyKind) {
    Material m("Tavrin/Unlit");
    m.setRenderQueue(2450);
    m.setFloat("_Cutoff", 0.25f);
    m.setVector("_Offset", Vector4(1, 2, 3, 4));
    m.setColor("_Color", Color(0.5f, 0.25f, 1, 0.75f));
    m.setTextureName("_MainTex", "hero.png");
    std::string error;
    auto back = Material::decode(m.encode(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ("Tavrin/Unlit", back->shaderName());
    EXPECT_EQ(2450, back->renderQueue());
    EXPECT_FLOAT_EQ(0.25f, back->getFloat("_Cutoff"));
    EXPECT_FLOAT_EQ(3.0f, back->getVector("_Offset").z);
    EXPECT_FLOAT_EQ(0.75f, back->getColor("_Color").a);
    // No asset system takes part, so the texture is compared as the stored name and not as a
    // loaded object.
    EXPECT_EQ("hero.png", back->textures().at("_MainTex").asset);
    // A property that was never set gives the caller's fallback.
    EXPECT_FLOAT_EQ(9.0f, back->getFloat("_Missing", 9.0f));
    EXPECT_EQ(m.encode(), back->encode());
    EXPECT_FALSE(Material::decode(bytesOf(R"({"floats": {"a": "x"}})"), error));
    // The reason has to name the property, so that the bad value can be found in the file.
    EXPECT_NE(std::string::npos, error.find("'a'"));
    // Three numbers do not make a colour; a missing alpha is not filled in.
    EXPECT_FALSE(Material::decode(bytesOf(R"({"colors": {"c": [1, 2, 3]}})"), error));
}

TEST(CurveFormat, RoundTripKeepsKeysIncludingStepTangents) {
    // JSON has no number for infinity, so step tangents are what a plain number writer would lose.
    const float inf = std::numeric_limits<float>::infinity();
    CurveAsset c(AnimationCurve(
        {Keyframe(0, 1, 0, 2, 1), Keyframe(0.5f, 3, inf, -inf, 3), Keyframe(2, -1, 0.25f, 0)}));
    std::string error;
    auto back = CurveAsset::decode(c.encode(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(c.curve(), back->curve());
    // 1.2 lies between the keys at 0.5 and 2, the stretch that starts with an infinite tangent.
    EXPECT_FLOAT_EQ(c.curve().evaluate(1.2f), back->curve().evaluate(1.2f));
    EXPECT_EQ(c.encode(), back->encode());
}

TEST(CurveFormat, RefusesMalformedKeys) {
    std::string error;
    // Time and value are enough for a key. Time 5 is past the only key, and the curve holds that
    // key's value there.
    auto plain = CurveAsset::decode(bytesOf(R"({"keys": [{"time": 0, "value": 1}]})"), error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FLOAT_EQ(1.0f, plain->curve().evaluate(5));
    // Tangents may be infinite but a time may not, so "inf" is refused there, and a fractional
    // tangentMode is refused instead of being rounded.
    for (const char* bad : {"{}", R"({"keys": {}})", R"({"keys": [{"time": 0}]})",
                            R"({"keys": [{"time": "inf", "value": 0}]})",
                            R"({"keys": [{"time": 0, "value": 0, "inTangent": "up"}]})",
                            R"({"keys": [{"time": 0, "value": 0, "tangentMode": 1.5}]})"}) {
        EXPECT_FALSE(CurveAsset::decode(bytesOf(bad), error)) << bad;
    }
}

}  // namespace
}  // namespace engine
