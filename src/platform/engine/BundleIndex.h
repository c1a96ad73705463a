// The `bundle.json` index of an asset bundle: which entries are assets of which type, and
// which scenes the bundle provides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AssetType {
    text,
    prefab,
    scene,
    shader,
    material,
    texture,
    curve,
    manifest,
    controller
};

// The index's spelling of each type ("text", "prefab", ...).
std::string_view assetTypeName(AssetType type);
std::optional<AssetType> assetTypeFromName(std::string_view name);

struct BundleIndex {
    static constexpr std::string_view kEntryName = "bundle.json";
    static constexpr std::string_view kSceneSuffix = ".scene";

    struct Entry {
        std::string name;
        AssetType type;
    };
    std::vector<Entry> assets;        // sorted by name
    std::vector<std::string> scenes;  // sorted scene names

    const Entry* find(std::string_view name) const;

    // Parses and validates an index (names unique and non-empty, known types, `scenes` naming
    // exactly the scene assets). Empty optional plus a reason on any fault.
    static std::optional<BundleIndex> parse(std::string_view json, std::string& error);
    // The quick path of parse(): only the exact layout write() gives (names in order, ASCII
    // without escapes) of a valid index; empty for anything else, which parse() then reads in
    // full (and words the error). Public so that tests can hold both paths to one result.
    static std::optional<BundleIndex> parseCanonical(std::string_view json);
    // Canonical text of the index: sorted and stable. Throws nlohmann::json::exception on a
    // name that is not UTF-8 (the builder turns that into an error).
    std::string write() const;

    // Scene name provided by a scene asset: its name without a trailing ".scene".
    static std::string sceneNameOf(std::string_view assetName);
};

}  // namespace engine
