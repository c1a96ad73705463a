// Assets reach scripts with their own members, and an unloaded asset reads as nil.
#include <gtest/gtest.h>

#include "ScriptTestUtil.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/BundleBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture.h"
#include "platform/script/EngineBindings.h"

namespace {

using script::testing::TestState;

// Builds a bundle in memory with a text, a texture and a prefab, loads it into an engine, and
// reads the assets from Lua. The engine is bound to the script state before that state starts.
// Each test publishes loaded assets as Lua globals and evaluates expressions on them, including
// after the bundle is unloaded.
class AssetBindings : public ::testing::Test {
protected:
    AssetBindings() : s(/*startNow=*/false) {
        e.log().setEnabled(false);
        script::bindEngine(s, e);
        s.start();
        engine::BundleBuilder b;
        // The explicit length keeps the embedded zero: 8 + 1 + 3 = 12 bytes. Without it the string
        // would end after "line one".
        b.addText("notes.txt", std::string("line one\0two", 12));
        engine::Image image;
        image.width = 2;
        image.height = 3;
        // Four bytes per pixel, so 2 by 3 pixels take 24 bytes.
        image.pixels.assign(2 * 3 * 4, 255);
        b.addTexture("icon.png", image);
        std::string json = R"({"root": {"name": "Panel", "children": [{"name": "Ok"}]}})";
        b.addEncoded("Panel.prefab", engine::AssetType::prefab,
                     engine::Bytes(json.begin(), json.end()));
        std::string error;
        auto bytes = b.build(error);
        EXPECT_TRUE(bytes) << error;
        bundle = e.assets().loadFromMemory(*bytes, &error, "test bundle");
        EXPECT_NE(nullptr, bundle);
    }

    template <class T>
    void publish(const char* global, T* asset) {
        // A failed ASSERT leaves only this helper; the calling test goes on with the global unset.
        ASSERT_NE(nullptr, asset);
        script::pushPointer(s.L(), asset);
        lua_setglobal(s.L(), global);
    }

    // Must be declared before s, so that it is built first and outlives the state bound to it.
    engine::Engine e;
    TestState s;
    engine::AssetBundle* bundle = nullptr;
};

TEST_F(AssetBindings, TextTextureAndPrefabMembers) {
    publish("notes", bundle->load<engine::TextAsset>("notes.txt"));
    publish("icon", bundle->load<engine::Texture>("icon.png"));
    publish("panel", bundle->load<engine::Prefab>("Panel.prefab"));
    EXPECT_EQ(std::string("line one\0two", 12), s.eval<std::string>("notes.text"));
    EXPECT_EQ(12, s.eval<int>("#notes.bytes"));
    EXPECT_EQ("notes.txt", s.eval<std::string>("notes.name"));
    EXPECT_EQ(2, s.eval<int>("icon.width"));
    EXPECT_EQ(3, s.eval<int>("icon.height"));
    EXPECT_EQ("Panel(Clone)", s.eval<std::string>("panel:Instantiate().name"));
    EXPECT_TRUE(s.eval<bool>("panel:Instantiate():Find('Ok') ~= nil"));
}

TEST_F(AssetBindings, AssetsOfAnUnloadedBundleReadAsNil) {
    publish("notes", bundle->load<engine::TextAsset>("notes.txt"));
    bundle->unload(true);
    // Lua finds a userdata unequal to nil without asking any metamethod, so a stale handle needs
    // the IsNull half.
    EXPECT_TRUE(s.eval<bool>("notes == nil or Engine.IsNull(notes)"));
    // Picks the error message, the second result of a failed pcall.
    auto result = s.eval<std::string>("select(2, pcall(function() return notes.text end))");
    EXPECT_NE(std::string::npos, result.find("attempt to index text on a nil value")) << result;
}

}  // namespace
