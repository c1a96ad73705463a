// Parsing and writing of the bundle index; the one place that knows its JSON shape.
#include "platform/engine/BundleIndex.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <set>

namespace engine {
namespace {

// Turns a bundle's JSON index into a sorted BundleIndex and back. parse() first tries
// parseCanonical(), which matches the exact text write() produces; text that differs goes to the
// full JSON parser, where parseAssets() and parseScenes() check the content and say what is wrong.
// Both routes end with unique assets sorted by name, which find() relies on, and with exactly the
// scenes that the scene assets provide. This table serves both directions, so a type without a row
// here would be written as "text".
constexpr std::array<std::pair<AssetType, std::string_view>, 9> kTypeNames{{
    {AssetType::text, "text"},
    {AssetType::prefab, "prefab"},
    {AssetType::scene, "scene"},
    {AssetType::shader, "shader"},
    {AssetType::material, "material"},
    {AssetType::texture, "texture"},
    {AssetType::curve, "curve"},
    {AssetType::controller, "controller"},
    {AssetType::manifest, "manifest"},
}};

// Appends in the order of the file; parse() sorts afterwards. On failure `out` may be partly
// filled, and the caller drops it.
bool parseAssets(const nlohmann::json& list, BundleIndex& out, std::string& error) {
    if (!list.is_array()) {
        error = "bundle index: 'assets' is not an array";
        return false;
    }
    std::set<std::string> seen;
    for (const auto& item : list) {
        // The contains() tests must come before the lookups: indexing a const JSON object with a
        // missing key is undefined.
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
            !item.contains("type") || !item["type"].is_string()) {
            error = "bundle index: each asset needs a string 'name' and 'type'";
            return false;
        }
        std::string name = item["name"].get<std::string>();
        auto type = assetTypeFromName(item["type"].get<std::string>());
        if (name.empty() || name == BundleIndex::kEntryName) {
            error = "bundle index: bad asset name '" + name + "'";
            return false;
        }
        // One unknown type fails the whole index; the entry is not skipped.
        if (!type) {
            error = "bundle index: asset '" + name + "' has unknown type '" +
                    item["type"].get<std::string>() + "'";
            return false;
        }
        // The set takes a copy, so `name` is still whole for the message and for the move below.
        if (!seen.insert(name).second) {
            error = "bundle index: asset '" + name + "' is listed twice";
            return false;
        }
        out.assets.push_back({std::move(name), *type});
    }
    return true;
}

// Needs out.assets already filled, since the list is checked against the names that the scene
// assets yield.
bool parseScenes(const nlohmann::json& list, BundleIndex& out, std::string& error) {
    if (!list.is_array()) {
        error = "bundle index: 'scenes' is not an array";
        return false;
    }
    std::set<std::string> fromAssets;
    for (const auto& a : out.assets)
        if (a.type == AssetType::scene) fromAssets.insert(BundleIndex::sceneNameOf(a.name));
    std::set<std::string> listed;
    for (const auto& item : list) {
        if (!item.is_string()) {
            error = "bundle index: scene names must be strings";
            return false;
        }
        std::string name = item.get<std::string>();
        if (!fromAssets.count(name)) {
            error = "bundle index: scene '" + name + "' has no scene asset";
            return false;
        }
        if (!listed.insert(name).second) {
            error = "bundle index: scene '" + name + "' is listed twice";
            return false;
        }
    }
    // By now each listed name is known to be unique and backed by an asset, so equal counts mean
    // equal sets. With three scene names from assets and two listed, one is missing.
    if (listed.size() != fromAssets.size()) {
        error = "bundle index: a scene asset is missing from 'scenes'";
        return false;
    }
    // A std::set iterates in order, so the scenes come out sorted however the file lists them;
    // AssetSystem's binary search depends on that.
    out.scenes.assign(listed.begin(), listed.end());
    return true;
}

// Reads the canonical layout piece by piece; any difference makes it give up.
class CanonicalReader {
public:
    // Keeps only a view, and string() returns views into the same text, so the text must outlive
    // both.
    explicit CanonicalReader(std::string_view text) : rest_(text) {}

    // Consumes the piece only on a match. A failed try leaves the position as it was, which lets
    // list() test for one piece and then another.
    bool literal(std::string_view piece) {
        if (!rest_.starts_with(piece)) return false;
        rest_.remove_prefix(piece.size());
        return true;
    }
    bool done() const { return rest_.empty(); }

    // A string of printable ASCII without escapes; anything else is left to the full parser.
    std::optional<std::string_view> string() {
        if (!literal("\"")) return std::nullopt;
        for (std::size_t i = 0; i < rest_.size(); ++i) {
            // Without the cast a byte above 0x7f could be negative where char is signed, and the
            // range test below would misjudge it.
            const auto c = static_cast<unsigned char>(rest_[i]);
            if (c == '"') {
                // The view leaves out both quotes, and reading goes on after the closing one: from
                // "ui", with its quotes, it returns the two letters.
                std::string_view s = rest_.substr(0, i);
                rest_.remove_prefix(i + 1);
                return s;
            }
            if (c == '\\' || c < 0x20 || c > 0x7e) return std::nullopt;
        }
        return std::nullopt;
    }

    // `[ ]` or a list whose items `item` reads, each after `lead`, closed by `close`.
    template <class Item>
    bool list(std::string_view lead, std::string_view close, Item&& item) {
        // The caller has already consumed the '[', so an empty list is matched only when ']'
        // follows at once.
        if (literal("]")) return true;
        // After each comma another item must follow, so a trailing comma makes the read fail.
        do {
            if (!literal(lead) || !item()) return false;
        } while (literal(","));
        return literal(close);
    }

private:
    std::string_view rest_;
};

// The pieces repeat the layout of write() to the last space. If its indentation or key order
// changes, these must change too, or every bundle takes the slower path.
bool readCanonicalAsset(CanonicalReader& in, BundleIndex& out) {
    if (!in.literal("\n    {\n      \"name\": ")) return false;
    auto name = in.string();
    if (!name || !in.literal(",\n      \"type\": ")) return false;
    auto typeName = in.string();
    if (!typeName || !in.literal("\n    }")) return false;
    auto type = assetTypeFromName(*typeName);
    // Strictly ascending: unique, and already in the order parse() sorts into.
    const bool ordered = out.assets.empty() || out.assets.back().name < *name;
    // A refusal here is not yet an error: the full parser reads the text again and either accepts
    // it, sorting if needed, or gives the reason.
    if (!type || name->empty() || *name == BundleIndex::kEntryName || !ordered) return false;
    out.assets.push_back({std::string(*name), *type});
    return true;
}

}  // namespace

std::optional<BundleIndex> BundleIndex::parseCanonical(std::string_view json) {
    CanonicalReader in(json);
    BundleIndex index;
    // The || chain runs the steps strictly in order and stops at the first mismatch; `index` is
    // then dropped, half filled or not.
    if (!in.literal("{\n  \"assets\": [") ||
        !in.list("", "\n  ]", [&] { return readCanonicalAsset(in, index); }) ||
        !in.literal(",\n  \"scenes\": [") ||
        !in.list("\n    ", "\n  ]",
                 [&] {
                     auto name = in.string();
                     if (name) index.scenes.emplace_back(*name);
                     return name.has_value();
                 }) ||
        !in.literal("\n}\n") || !in.done())
        return std::nullopt;
    // The scenes must be exactly those the scene assets provide, in order.
    std::vector<std::string> provided;
    for (const auto& a : index.assets)
        if (a.type == AssetType::scene) provided.push_back(sceneNameOf(a.name));
    // Sorting by asset name is not enough, because stripping the suffix can change the order:
    // "a-b.scene" sorts before "a.scene", as '-' is less than '.', yet "a" sorts before "a-b".
    std::sort(provided.begin(), provided.end());
    // Scene assets "a" and "a.scene" both provide "a", which must count once. unique() drops only
    // neighbours, so it needs the sort above.
    provided.erase(std::unique(provided.begin(), provided.end()), provided.end());
    // Equality with a sorted, unique list also proves that the scenes as read were sorted and
    // unique.
    if (provided != index.scenes) return std::nullopt;
    return index;
}

std::string_view assetTypeName(AssetType type) {
    for (const auto& [t, name] : kTypeNames)
        if (t == type) return name;
    return "text";
}

std::optional<AssetType> assetTypeFromName(std::string_view name) {
    for (const auto& [t, n] : kTypeNames)
        if (n == name) return t;
    return std::nullopt;
}

// The strict size test means the result is empty only for an empty name: "Level1.scene" gives
// "Level1", while a name that is just the suffix is kept whole, as is one without it.
std::string BundleIndex::sceneNameOf(std::string_view assetName) {
    if (assetName.size() > kSceneSuffix.size() && assetName.ends_with(kSceneSuffix))
        assetName.remove_suffix(kSceneSuffix.size());
    return std::string(assetName);
}

// A binary search, valid only while assets is sorted by name, as parse() leaves it. lower_bound
// gives the first entry not less than `name`, so equality must still be tested. The pointer goes
// into the vector and lasts no longer than its contents.
const BundleIndex::Entry* BundleIndex::find(std::string_view name) const {
    auto it = std::lower_bound(assets.begin(), assets.end(), name,
                               [](const Entry& e, std::string_view n) { return e.name < n; });
    return it != assets.end() && it->name == name ? &*it : nullptr;
}

std::optional<BundleIndex> BundleIndex::parse(std::string_view json, std::string& error) {
    // Every bundle the builder writes takes the quick path: no JSON document is built.
    if (auto index = parseCanonical(json)) return index;
    // The false turns exceptions off, so malformed text comes back as a discarded value.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded()) {
        error = "bundle index: not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "bundle index: not a JSON object";
        return std::nullopt;
    }
    if (!doc.contains("assets")) {
        error = "bundle index: no 'assets' list";
        return std::nullopt;
    }
    BundleIndex index;
    if (!parseAssets(doc["assets"], index, error)) return std::nullopt;
    // Must follow parseAssets(), which keeps the file's order.
    std::sort(index.assets.begin(), index.assets.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // A missing 'scenes' counts as an empty list, which passes only when there are no scene
    // assets.
    if (!parseScenes(doc.value("scenes", nlohmann::json::array()), index, error))
        return std::nullopt;
    return index;
}

// Sorts a copy, so the order in which assets were added does not affect the bytes written.
std::string BundleIndex::write() const {
    std::vector<Entry> sorted = assets;
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // ordered_json writes keys in insertion order, so the order of the statements below fixes the
    // layout that parseCanonical() matches.
    nlohmann::ordered_json doc;
    doc["assets"] = nlohmann::ordered_json::array();
    for (const auto& e : sorted)
        doc["assets"].push_back({{"name", e.name}, {"type", std::string(assetTypeName(e.type))}});
    std::set<std::string> sceneNames;
    for (const auto& e : sorted)
        if (e.type == AssetType::scene) sceneNames.insert(sceneNameOf(e.name));
    doc["scenes"] = std::vector<std::string>(sceneNames.begin(), sceneNames.end());
    // dump() adds no final newline, and the canonical reader insists on one.
    return doc.dump(2) + "\n";  // throws on names that are not UTF-8
}

}  // namespace engine
