// Reading and writing the prefab and scene JSON trees.
#include "platform/engine/ObjectTree.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Objects nest no deeper than this; deeper files are refused instead of exhausting the stack.
constexpr int kMaxDepth = 256;

// A missing key is not an error: out keeps the default from ObjectDesc. A present key must have
// exactly N numbers, so "scale": [1, 2] fails with "needs 3 numbers". Elements before a bad one
// are already stored by then, which is harmless only because a failure discards the whole tree.
template <std::size_t N>
bool readFloats(const Json& obj, const char* key, std::array<float, N>& out, std::string& error,
                const std::string& path) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_array() || it->size() != N) {
        error = "object '" + path + "': '" + key + "' needs " + std::to_string(N) + " numbers";
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (!(*it)[i].is_number()) {
            error = "object '" + path + "': '" + key + "' needs " + std::to_string(N) + " numbers";
            return false;
        }
        out[i] = (*it)[i].get<float>();
    }
    return true;
}

bool parseComponent(const Json& j, ComponentDesc& out, std::string& error,
                    const std::string& path) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        error = "object '" + path + "': each component needs a string 'type'";
        return false;
    }
    // Stored before the optional keys are read, so that their error messages can name the
    // component.
    out.type = j["type"].get<std::string>();
    if (auto e = j.find("enabled"); e != j.end()) {
        if (!e->is_boolean()) {
            error = "object '" + path + "': component '" + out.type + "': 'enabled' is not a bool";
            return false;
        }
        out.enabled = e->get<bool>();
    }
    if (auto f = j.find("fields"); f != j.end()) {
        if (!f->is_object()) {
            error =
                "object '" + path + "': component '" + out.type + "': 'fields' is not an object";
            return false;
        }
        // Kept as raw JSON, since the types of the fields are known only to the registry, which
        // parsing has no access to.
        out.fields = *f;
    }
    return true;
}

// Fills out from j and recurses into the children. Roots start at depth 0, so depth 256 is still
// accepted and 257 refused. On failure out is left partly filled and error holds the first
// problem; each caller passes the false upwards until the parse functions return nullopt.
bool parseObject(const Json& j, ObjectDesc& out, std::string& error, const std::string& parent,
                 int depth) {
    if (depth > kMaxDepth) {
        error = "object '" + parent + "': objects nest too deep";
        return false;
    }
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        error = "object under '" + parent + "' needs a string 'name'";
        return false;
    }
    out.name = j["name"].get<std::string>();
    std::string path = parent.empty() ? out.name : parent + "/" + out.name;
    // A '/' inside a name would make paths ambiguous: find would read an object called "A/B" as a
    // child B of A. An empty name would leave an empty path segment.
    if (out.name.empty() || out.name.find('/') != std::string::npos) {
        error = "object '" + path + "': a name must be non-empty and free of '/'";
        return false;
    }
    // Absent keys count as success and leave the default. In the failing return, the comma
    // expression assigns the message first and then yields false.
    auto flag = [&](const char* key, bool& v) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_boolean())
            return error = "object '" + path + "': '" + key + "' is not a bool", false;
        v = it->get<bool>();
        return true;
    };
    if (!flag("active", out.active)) return false;
    if (auto it = j.find("layer"); it != j.end()) {
        // The integer test comes first, so the conversions run only on integers. The range is
        // tested as long long because narrowing to int first could turn 4294967296 into 0 and let
        // it pass.
        if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 31) {
            error = "object '" + path + "': 'layer' must be an integer from 0 to 31";
            return false;
        }
        out.layer = it->get<int>();
    }
    if (auto it = j.find("tag"); it != j.end()) {
        if (!it->is_string()) return error = "object '" + path + "': 'tag' is not a string", false;
        out.tag = it->get<std::string>();
    }
    if (!readFloats(j, "position", out.position, error, path) ||
        !readFloats(j, "rotation", out.rotation, error, path) ||
        !readFloats(j, "scale", out.scale, error, path))
        return false;
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array())
            return error = "object '" + path + "': 'components' is not an array", false;
        for (const auto& c : *it)
            if (!parseComponent(c, out.components.emplace_back(), error, path)) return false;
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array())
            return error = "object '" + path + "': 'children' is not an array", false;
        // The reference from emplace_back stays valid during the call, because the recursion grows
        // only the vectors inside the new child, not this one.
        for (const auto& c : *it)
            if (!parseObject(c, out.children.emplace_back(), error, path, depth + 1)) return false;
    }
    return true;
}

// Mirrors parseObject key for key. ordered_json keeps insertion order, so the assignments below
// fix the order of keys in the file. An empty tag is left out, and parsing restores it as the
// default.
Json writeObject(const ObjectDesc& o) {
    Json j;
    j["name"] = o.name;
    j["active"] = o.active;
    j["layer"] = o.layer;
    if (!o.tag.empty()) j["tag"] = o.tag;
    j["position"] = o.position;
    j["rotation"] = o.rotation;
    j["scale"] = o.scale;
    j["components"] = Json::array();
    for (const auto& c : o.components) {
        Json cj;
        cj["type"] = c.type;
        cj["enabled"] = c.enabled;
        cj["fields"] = c.fields;
        j["components"].push_back(std::move(cj));
    }
    j["children"] = Json::array();
    for (const auto& c : o.children) j["children"].push_back(writeObject(c));
    return j;
}

// Bracket depth outside strings; copies and writes of JSON values recurse, so a file nested
// deeper than any real prefab is refused before it is parsed.
bool nestsTooDeep(std::string_view text) {
    // Counts every open bracket, up to 4 * 256 = 1024. An object level costs two, '[' and '{', so
    // a scene object at depth 256 opens bracket 3 + 2 * 256 = 515, and the rest is room for nested
    // field values.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so the \" in "a\"{" does not end the string and the
            // brace after it is not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > 4 * kMaxDepth) return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

std::optional<Json> parseDocument(std::string_view json, std::string& error) {
    if (nestsTooDeep(json)) {
        error = "JSON nests too deep";
        return std::nullopt;
    }
    // The last argument turns exceptions off: a syntax error comes back as a discarded value,
    // which the next test reports together with documents that are not objects.
    auto doc = Json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    return doc;
}

}  // namespace

std::optional<ObjectTree> ObjectTree::parsePrefab(std::string_view json, std::string& error) {
    auto doc = parseDocument(json, error);
    if (!doc) return std::nullopt;
    auto root = doc->find("root");
    if (root == doc->end()) {
        error = "prefab has no 'root' object";
        return std::nullopt;
    }
    ObjectTree tree;
    if (!parseObject(*root, tree.roots.emplace_back(), error, "", 0)) return std::nullopt;
    return tree;
}

std::optional<ObjectTree> ObjectTree::parseScene(std::string_view json, std::string& error) {
    auto doc = parseDocument(json, error);
    if (!doc) return std::nullopt;
    auto objects = doc->find("objects");
    if (objects == doc->end() || !objects->is_array()) {
        error = "scene has no 'objects' array";
        return std::nullopt;
    }
    ObjectTree tree;
    // One bad object fails the whole scene. An empty array is valid and gives a tree without
    // roots.
    for (const auto& o : *objects)
        if (!parseObject(o, tree.roots.emplace_back(), error, "", 0)) return std::nullopt;
    return tree;
}

std::string ObjectTree::writePrefab() const {
    Json doc;
    doc["root"] = roots.empty() ? Json::object() : writeObject(roots.front());
    return doc.dump(2) + "\n";
}

std::string ObjectTree::writeScene() const {
    Json doc;
    doc["objects"] = Json::array();
    for (const auto& r : roots) doc["objects"].push_back(writeObject(r));
    return doc.dump(2) + "\n";
}

// Takes one path segment per pass and descends into the first object of that name, without trying
// later siblings of the same name. An empty path never enters the loop and gives null.
const ObjectDesc* ObjectTree::find(std::string_view path) const {
    const std::vector<ObjectDesc>* level = &roots;
    const ObjectDesc* found = nullptr;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        found = nullptr;
        for (const auto& o : *level)
            if (o.name == part) {
                found = &o;
                break;
            }
        if (!found) return nullptr;
        level = &found->children;
        // Without a further slash the segment was the last, and the empty rest ends the loop:
        // "A/B" leaves "B", then nothing.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return found;
}

std::optional<std::string> objectReferencePath(const nlohmann::ordered_json& value) {
    // Exactly one key is required, so {"ref": "A", "x": 1} is treated as an ordinary value.
    if (!value.is_object() || value.size() != 1) return std::nullopt;
    auto it = value.find("ref");
    if (it == value.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace engine
