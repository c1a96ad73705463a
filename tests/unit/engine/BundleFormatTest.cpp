// Bundle file formats: zip reading and reproducible writing, the index, PNG and the
// prefab/scene trees, each checked by writing and reading back.
#include <gtest/gtest.h>

#include <zip.h>

#include <string>

#include "platform/engine/BundleIndex.h"
#include "platform/engine/Image.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/ZipArchive.h"
#include "platform/engine/ZipWriter.h"
#include "unit/engine/BytesOf.h"

namespace engine {
namespace {

using testing::bytesOf;

std::string textOf(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Adds the entries in the order given, so a test can pass them unsorted, and finishes the archive
// in memory. A failed finish is recorded with EXPECT and yields an empty vector, because gtest's
// fatal ASSERT macros can't be used in a function that returns a value. The calling test then
// carries on with no bytes.
Bytes buildZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    ZipWriter w;
    for (const auto& [name, data] : entries) w.add(name, bytesOf(data));
    std::string error;
    auto out = w.finish(error);
    EXPECT_TRUE(out) << error;
    return out ? *out : Bytes{};
}

// The entries go in as b.txt, a.txt, big, empty and must be listed by name as a.txt, b.txt, big,
// empty. The empty entry must read back as a present value of zero bytes, unlike a name that is
// not in the archive, which gives no value and an error that mentions the name.
TEST(ZipFormat, WritesSortedEntriesAndReadsThemBack) {
    std::string big(100000, 'x');
    Bytes zip = buildZip({{"b.txt", "second"}, {"a.txt", "first"}, {"big", big}, {"empty", ""}});
    std::string error;
    auto archive = ZipArchive::openMemory(zip, error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt", "big", "empty"}), archive->entryNames());
    EXPECT_EQ("first", textOf(*archive->read("a.txt", error)));
    EXPECT_EQ(big, textOf(*archive->read("big", error)));
    EXPECT_EQ("", textOf(*archive->read("empty", error)));
    // The bound is 100000 / 10 = 10000 bytes for the whole archive, headers and other entries
    // included, which a stored run of x could not meet.
    EXPECT_LT(zip.size(), big.size() / 10);  // deflated
    EXPECT_FALSE(archive->read("missing", error));
    EXPECT_NE(std::string::npos, error.find("missing"));
}

// Equal bytes need both a fixed entry order and a timestamp that does not come from the clock. The
// comparison covers the order; the date is then read through libzip itself, since it has to be the
// one recorded in the entry.
TEST(ZipFormat, OutputIsReproducibleWithFixedTimestamps) {
    Bytes a = buildZip({{"one", "1"}, {"two", "22"}});
    Bytes b = buildZip({{"two", "22"}, {"one", "1"}});  // insertion order must not matter
    EXPECT_EQ(a, b);
    zip_error_t err;
    zip_error_init(&err);
    // The 0 tells libzip not to free the buffer. It reads the bytes in place, so the vector must
    // outlive the open archive.
    zip_source_t* src = zip_source_buffer_create(a.data(), a.size(), 0, &err);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
    ASSERT_NE(nullptr, za);
    zip_stat_t st;
    ASSERT_EQ(0, zip_stat_index(za, 0, 0, &st));
    std::tm tm{};
    time_t mtime = st.mtime;
    // Zip dates carry no time zone and libzip turns them into time_t as local time, so converting
    // back with localtime_r gives the stored fields in whichever zone the test runs.
    localtime_r(&mtime, &tm);
    // tm_year counts from 1900 and tm_mon from 0, while tm_mday counts from 1, so 80, 0, 1 is 1
    // January 1980.
    EXPECT_EQ(80, tm.tm_year);  // 1980, the earliest zip date
    EXPECT_EQ(0, tm.tm_mon);
    EXPECT_EQ(1, tm.tm_mday);
    // Closes the archive without writing anything. The archive took over the source when it was
    // opened, so src must not be freed separately.
    zip_discard(za);
    zip_error_fini(&err);
}

TEST(ZipFormat, DetectsDamage) {
    Bytes zip = buildZip({{"data", std::string(5000, 'q') + "tail"}});
    std::string error;
    // Truncated: the end-of-archive record is gone.
    Bytes truncated(zip.begin(), zip.begin() + zip.size() / 2);
    EXPECT_FALSE(ZipArchive::openMemory(truncated, error));
    // The error string is shared by the calls below and checked here, while nothing earlier could
    // have filled it. The missing file further down is checked by its name instead, since by then
    // a non-empty string would prove nothing.
    EXPECT_FALSE(error.empty());
    // Not a zip at all, and nothing at all.
    EXPECT_FALSE(ZipArchive::openMemory(bytesOf("hello, this is not an archive"), error));
    EXPECT_FALSE(ZipArchive::openMemory({}, error));
    EXPECT_FALSE(ZipArchive::openFile("/nonexistent/dir/none.bundle", error));
    EXPECT_NE(std::string::npos, error.find("none.bundle"));
}

TEST(ZipFormat, CorruptedEntryDataFailsItsChecksum) {
    ZipWriter w;
    // Stored without compression so that the byte changed below is a content byte at a known
    // place: the name takes 4 bytes, so offset 30 + 4 + 100 = 134 is byte 100 of the contents. In
    // a deflated entry the change could break the decompression before any checksum is compared.
    w.add("data", bytesOf(std::string(3000, 'z')), ZipWriter::Method::store);
    std::string error;
    Bytes zip = *w.finish(error);
    // Stored data starts after the 30-byte local header and the name.
    zip[30 + 4 + 100] ^= 0x55;
    // The change leaves the directory at the end of the archive whole, so opening must still
    // succeed and the failure must come from read().
    auto archive = ZipArchive::openMemory(zip, error);
    ASSERT_TRUE(archive) << error;
    EXPECT_FALSE(archive->read("data", error));
    EXPECT_FALSE(error.empty());
}

// Assets are given out of order and must come back in byte order, capitals first: City.scene,
// Hero.prefab, z.txt. Writing the parsed index again must give the same text, so one set of assets
// has one written form.
TEST(BundleIndexFormat, RoundTripsAndSortsCanonically) {
    BundleIndex index;
    index.assets = {{"z.txt", AssetType::text},
                    {"Hero.prefab", AssetType::prefab},
                    {"City.scene", AssetType::scene}};
    std::string text = index.write();
    std::string error;
    auto back = BundleIndex::parse(text, error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(3u, back->assets.size());
    EXPECT_EQ("City.scene", back->assets[0].name);
    EXPECT_EQ(AssetType::prefab, back->find("Hero.prefab")->type);
    // The scenes list was left unset above, so it is derived from the asset of type scene, with
    // the .scene ending dropped.
    EXPECT_EQ(std::vector<std::string>{"City"}, back->scenes);
    EXPECT_EQ(nullptr, back->find("nothing"));
    EXPECT_EQ(text, back->write());
}

// The rows go from the outside in: no JSON, a wrong top level, missing or mistyped assets, bad
// entries, and a scenes list that disagrees with the scene assets in either direction. A reason is
// just a part of the message, so the text around it is free to change.
TEST(BundleIndexFormat, RefusesBadIndexes) {
    struct Case {
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {"", "not valid JSON"},
        {"[1,2]", "not a JSON object"},
        {"{}", "no 'assets'"},
        {R"({"assets": {}})", "not an array"},
        {R"({"assets": [{"name": "a"}]})", "string 'name' and 'type'"},
        {R"({"assets": [{"name": "a", "type": "sound"}]})", "unknown type 'sound'"},
        {R"({"assets": [{"name": "a", "type": "text"}, {"name": "a", "type": "text"}]})",
         "listed twice"},
        {R"({"assets": [{"name": "bundle.json", "type": "text"}]})", "bad asset name"},
        {R"({"assets": [], "scenes": ["Ghost"]})", "no scene asset"},
        {R"({"assets": [{"name": "A.scene", "type": "scene"}], "scenes": []})",
         "missing from 'scenes'"},
    };
    for (const Case& c : cases) {
        // A new string for each row, so a message left from an earlier row can't satisfy the
        // search below.
        std::string error;
        EXPECT_FALSE(BundleIndex::parse(c.json, error)) << c.json;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.json << " -> " << error;
    }
}

// Gives the text write() makes for the assets as they are. Duplicate or empty names are written
// too, and parse() is what refuses them, which lets the rows below build faulty indexes in the
// writer's own layout.
std::string indexText(std::vector<BundleIndex::Entry> assets) {
    BundleIndex index;
    index.assets = std::move(assets);
    return index.write();
}

// Changes the first match and leaves later ones alone: in the two-entry index, replacing "text" by
// "sound" alters the first entry's type and not the second's. A pattern that isn't there fails the
// test, so a change in the layout of write() shows up here and not as a row that quietly tests
// unedited text.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// What the builder writes is read without a JSON document; everything else, valid or not, must
// come out of parse() exactly as the full reading gives it.
TEST(BundleIndexFormat, QuickPathTakesTheWritersLayoutAndLeavesTheRest) {
    const auto text = [](const char* name) { return BundleIndex::Entry{name, AssetType::text}; };
    const auto scene = [](const char* name) { return BundleIndex::Entry{name, AssetType::scene}; };
    const std::string two = indexText({text("a"), text("b")});
    // The quick flag and the reason are separate: false with a null reason marks a valid index
    // that the quick path leaves to the full reading. The names and scenes are compared for valid
    // rows alone.
    struct Case {
        std::string json;
        bool quick;          // read by the quick path
        const char* reason;  // parse()'s error, or null for a valid index
        std::vector<std::string> names;
        std::vector<std::string> scenes;
    };
    // City and City.scene are two assets that give the same scene name, so City is listed once in
    // the expected scenes. The nested replacement turns a, b into c, a, which is valid but
    // unsorted; the full reading must return a, c. Replacing "A" with its quotes touches the
    // scenes list and not the asset, whose quoted name is "A.scene".
    const Case cases[] = {
        {indexText({}), true, nullptr, {}, {}},
        {indexText({text("Hero.lua.bytes"), text("ui/a b.txt")}),
         true,
         nullptr,
         {"Hero.lua.bytes", "ui/a b.txt"},
         {}},
        {indexText({scene("B.scene"), scene("City.scene"), scene("City")}),
         true,
         nullptr,
         {"B.scene", "City", "City.scene"},
         {"B", "City"}},
        // Valid, but not for the quick path: escapes, non-ASCII, another order or layout.
        {indexText({text("q\"x")}), false, nullptr, {"q\"x"}, {}},
        {indexText({text("h\xc3\xa9ros")}), false, nullptr, {"h\xc3\xa9ros"}, {}},
        {replaced(replaced(two, "\"a\"", "\"c\""), "\"b\"", "\"a\""),
         false,
         nullptr,
         {"a", "c"},
         {}},
        {R"({"assets":[{"name":"a","type":"text"}],"scenes":[]})", false, nullptr, {"a"}, {}},
        {indexText({scene("B.scene"), scene("C.scene")}) + " ",
         false,
         nullptr,
         {"B.scene", "C.scene"},
         {"B", "C"}},
        // Faults in the writer's layout: the full reading words them.
        {indexText({text("a"), text("a")}), false, "listed twice", {}, {}},
        {indexText({text("bundle.json")}), false, "bad asset name", {}, {}},
        {indexText({text("")}), false, "bad asset name", {}, {}},
        {replaced(two, "\"text\"", "\"sound\""), false, "unknown type 'sound'", {}, {}},
        {replaced(indexText({scene("A.scene")}), "\"A\"", "\"B\""),
         false,
         "no scene asset",
         {},
         {}},
        {replaced(indexText({scene("A.scene")}), "[\n    \"A\"\n  ]", "[]"),
         false,
         "missing from 'scenes'",
         {},
         {}},
        {replaced(two, "\"b\"", "\"b"), false, "not valid JSON", {}, {}},
    };
    for (const Case& c : cases) {
        // parseCanonical() takes no error string: an empty result says that the text is not for
        // the quick path, whether it is valid or faulty. The call to parse() must then give the
        // row's outcome either way.
        EXPECT_EQ(c.quick, BundleIndex::parseCanonical(c.json).has_value()) << c.json;
        std::string error;
        auto index = BundleIndex::parse(c.json, error);
        if (c.reason != nullptr) {
            EXPECT_FALSE(index) << c.json;
            EXPECT_NE(std::string::npos, error.find(c.reason)) << c.json << " -> " << error;
            continue;
        }
        // The dereferences below need a value. ASSERT ends the whole test, so later rows are not
        // tried once a valid index has been refused.
        ASSERT_TRUE(index) << c.json << " -> " << error;
        std::vector<std::string> names;
        for (const auto& e : index->assets) names.push_back(e.name);
        EXPECT_EQ(c.names, names) << c.json;
        EXPECT_EQ(c.scenes, index->scenes) << c.json;
        // Text the quick path accepts must be exactly what write() gives for the parsed index.
        // Other valid rows may differ from it, such as the compact one or the one with a trailing
        // space.
        if (c.quick) {
            EXPECT_EQ(c.json, index->write());
        }
    }
}

TEST(ImageFormat, PngRoundTripKeepsEveryPixel) {
    // Width and height differ so that swapped axes would show, and the four channels follow
    // different formulas so that swapped channels would too. The last pixel, x 6 and y 2, holds
    // 180, 160, 4, 249; the largest products stay below 256, so nothing wraps.
    Image img(7, 3);
    for (std::uint32_t y = 0; y < img.height; ++y)
        for (std::uint32_t x = 0; x < img.width; ++x) {
            std::uint8_t* p = img.at(x, y);
            p[0] = std::uint8_t(x * 30);
            p[1] = std::uint8_t(y * 80);
            p[2] = std::uint8_t(x ^ y);
            p[3] = std::uint8_t(255 - x);
        }
    std::string error;
    auto png = img.encodePng(error);
    ASSERT_TRUE(png) << error;
    // 0x89 is the first byte of the PNG signature.
    EXPECT_EQ(0x89, (*png)[0]);
    auto back = Image::decodePng(png->data(), png->size(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(img, *back);
    EXPECT_EQ(*png, *back->encodePng(error));  // deterministic encoding
}

TEST(ImageFormat, RefusesBrokenPng) {
    Image img(4, 4);
    std::string error;
    Bytes png = *img.encodePng(error);
    // Half the file still begins with the PNG signature, so the decoder has to notice the missing
    // rest and give no partial image.
    EXPECT_FALSE(Image::decodePng(png.data(), png.size() / 2, error));
    EXPECT_FALSE(error.empty());
    Bytes junk = bytesOf("definitely not a png");
    EXPECT_FALSE(Image::decodePng(junk.data(), junk.size(), error));
    // A null pointer with length 0 must end in an ordinary refusal as well.
    EXPECT_FALSE(Image::decodePng(nullptr, 0, error));
}

TEST(ObjectTreeFormat, PrefabRoundTripAndPathLookup) {
    const char* json = R"({"root": {
        "name": "Hero", "layer": 5, "tag": "Player", "position": [1, 2, 3],
        "rotation": [0, 0.7071068, 0, 0.7071068], "scale": [2, 2, 2],
        "components": [{"type": "Mover", "enabled": false,
                        "fields": {"speed": 4.5, "target": {"ref": "Hero/Body/Hand"}}}],
        "children": [{"name": "Body", "active": false,
                      "children": [{"name": "Hand"}]}]}})";
    std::string error;
    auto tree = ObjectTree::parsePrefab(json, error);
    ASSERT_TRUE(tree) << error;
    const ObjectDesc& hero = tree->roots.at(0);
    EXPECT_EQ(5, hero.layer);
    EXPECT_EQ("Player", hero.tag);
    EXPECT_FLOAT_EQ(3.0f, hero.position[2]);
    EXPECT_FALSE(hero.components.at(0).enabled);
    // A field is an object reference when its value is an object with a "ref" path. The plain
    // number in speed gives no path.
    EXPECT_EQ("Hero/Body/Hand", *objectReferencePath(hero.components[0].fields["target"]));
    EXPECT_FALSE(objectReferencePath(hero.components[0].fields["speed"]));
    // Hand sits under Body, which is inactive, and both are still found: the lookup goes by name
    // and does not skip inactive objects.
    ASSERT_NE(nullptr, tree->find("Hero/Body/Hand"));
    EXPECT_FALSE(tree->find("Hero/Body")->active);
    EXPECT_EQ(nullptr, tree->find("Hero/Nope"));
    // Paths start at a root's name, so a child's name alone finds nothing.
    EXPECT_EQ(nullptr, tree->find("Body"));

    auto again = ObjectTree::parsePrefab(tree->writePrefab(), error);
    ASSERT_TRUE(again) << error;
    // The source text leaves out values, such as the active flag of Hand, so the written form is
    // compared with a second writing and not with the source.
    EXPECT_EQ(tree->writePrefab(), again->writePrefab());
}

TEST(ObjectTreeFormat, RefusesMalformedTrees) {
    // The second row has the layout of a scene, which the prefab reader must not take. The others
    // each break one rule: a missing or non-string name, a slash in a name (it separates path
    // steps), a vector with two numbers, a layer out of range, and a component without a type.
    const char* cases[] = {
        "",
        R"({"objects": []})",
        R"({"root": {"active": true}})",
        R"({"root": {"name": "a/b"}})",
        R"({"root": {"name": "a", "position": [1, 2]}})",
        R"({"root": {"name": "a", "layer": 99}})",
        R"({"root": {"name": "a", "components": [{"fields": {}}]}})",
        R"({"root": {"name": "a", "children": [{"name": 3}]}})",
    };
    for (const char* json : cases) {
        std::string error;
        EXPECT_FALSE(ObjectTree::parsePrefab(json, error)) << json;
        EXPECT_FALSE(error.empty()) << json;
    }
    // Arrays nested 5000 deep and left open must come back as a refusal and not run the parser out
    // of stack.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "[";
    std::string error;
    EXPECT_FALSE(ObjectTree::parseScene(R"({"objects": )" + deep, error));
    // A scene holds a list under "objects" and may have several roots, where a prefab has the
    // single "root".
    auto scene = ObjectTree::parseScene(R"({"objects": [{"name": "A"}, {"name": "B"}]})", error);
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(2u, scene->roots.size());
}

}  // namespace
}  // namespace engine
