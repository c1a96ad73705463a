// Malformed bundles open as nothing with a reason, and bad asset data fails only that load.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "AssetTestUtil.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture.h"
#include "platform/engine/ZipWriter.h"

namespace engine {
namespace {

using testing::AssetEngine;
using testing::TempDir;

// Feeds damaged archives and damaged asset data to the bundle loader and checks that each failure
// gives null and a reason. malformedBundles supplies a table of functions that produce the bytes,
// either through zipOf or by spoiling other data. The first test opens every entry of the table
// both from a file and from memory. The second wraps bad entries in a valid index, so the bundle
// itself opens and the failures appear only when those assets are loaded.
struct Malformed {
    const char* name;
    std::function<Bytes()> bytes;
    const char* reason;
};

// The archive itself is well formed whatever the entries hold, so a case built here fails because
// of its contents.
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
             // The fixed seed gives the same bytes on every call, so the file and memory checks
             // see identical input.
             std::mt19937 rng(7);
             Bytes b(4096);
             for (auto& c : b) c = std::uint8_t(rng());
             return b;
         },
         ""},
        {"truncated",
         [] {
             Bytes b = testing::build(testing::everyTypeBundle());
             // Cutting off the last third removes the end of the archive, where a zip keeps its
             // central directory.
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
             // The index is valid JSON, but no entry in the archive matches the asset it lists.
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
        // Every round writes to the same path, replacing the bundle of the round before.
        std::string path = dir.file("bad.bundle");
        testing::writeBytes(path, m.bytes());
        std::string fromFile, fromMemory;
        EXPECT_EQ(nullptr, e.assets().loadFromFile(path, &fromFile)) << m.name;
        EXPECT_EQ(nullptr, e.assets().loadFromMemory(m.bytes(), &fromMemory)) << m.name;
        EXPECT_NE(std::string::npos, fromFile.find(path)) << m.name << ": " << fromFile;
        EXPECT_NE(std::string::npos, fromFile.find(m.reason)) << m.name << ": " << fromFile;
        EXPECT_NE(std::string::npos, fromMemory.find(m.reason)) << m.name << ": " << fromMemory;
        // The message has to go on after its fixed prefix, so a cause is given whatever text the
        // table asks for.
        EXPECT_GT(fromMemory.size(), std::string("cannot open bundle from memory: ").size())
            << m.name;
    }
    std::string reason;
    EXPECT_EQ(nullptr, e.assets().loadFromFile(dir.file("missing.bundle"), &reason));
    EXPECT_NE(std::string::npos, reason.find("missing.bundle"));
    // None of the failed opens may leave a bundle registered.
    EXPECT_TRUE(e.assets().bundles().empty());
}

TEST(AssetBundleMalformed, BadAssetDataFailsThatLoadOnly) {
    AssetEngine e;
    BundleIndex index;
    index.assets = {{"ok.txt", AssetType::text},
                    {"bad.mat", AssetType::material},
                    {"bad.png", AssetType::texture},
                    {"bad.prefab", AssetType::prefab}};
    // All four listed assets have an entry, which is why the bundle opens. The material is JSON
    // cut short, the texture starts like a PNG but holds no image, and the prefab is valid JSON
    // with a number where its name belongs.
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
    // Loaded after the three failures to show that the bundle is still usable.
    EXPECT_EQ("fine", b->load<TextAsset>("ok.txt")->text());
}

}  // namespace
}  // namespace engine
