// The JSON description of a tree of scene objects shared by prefabs and scenes: parsed off
// the main thread, turned into live objects on it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct ComponentDesc {
    std::string type;
    bool enabled = true;
    // Field name -> JSON value, in file order. Values are converted by the component type's
    // field table when the object is built; {"ref": "<path>"} names an object of the same file.
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
};

struct ObjectDesc {
    std::string name;
    bool active = true;
    int layer = 0;
    std::string tag;
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 4> rotation{0, 0, 0, 1};  // quaternion x, y, z, w
    std::array<float, 3> scale{1, 1, 1};
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
};

struct ObjectTree {
    std::vector<ObjectDesc> roots;

    // A prefab file holds {"root": object}; a scene file {"objects": [object, ...]}.
    static std::optional<ObjectTree> parsePrefab(std::string_view json, std::string& error);
    static std::optional<ObjectTree> parseScene(std::string_view json, std::string& error);
    std::string writePrefab() const;  // of roots[0]
    std::string writeScene() const;

    // The object at `path` ("Root/Child/Leaf", starting with a root's name); null if none.
    const ObjectDesc* find(std::string_view path) const;
};

// Path of a field value that refers to another object: {"ref": "A/B"} -> "A/B".
std::optional<std::string> objectReferencePath(const nlohmann::ordered_json& value);

}  // namespace engine
