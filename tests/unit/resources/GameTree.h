// A small game source tree written into a temp directory, packed with the real package tool.
#pragma once

#include <map>
#include <string>

#include "Packer.h"
#include "TempDir.h"

namespace restest {

// Builds SRC/lua, SRC/res and SRC/deps.json from relative paths and contents.
struct GameTree {
    std::map<std::string, std::string> scripts;    // "App/Logic/Hero.lua" -> source
    std::map<std::string, std::string> resources;  // "UI/Login Panel.txt" -> bytes
    std::string deps;                              // deps.json text, empty = none

    void write(const std::string& src) const {
        for (const auto& [rel, text] : scripts) writeText(src + "/lua/" + rel, text);
        for (const auto& [rel, text] : resources) writeText(src + "/res/" + rel, text);
        if (!deps.empty()) writeText(src + "/deps.json", deps);
    }
    pack::PackReport pack(const std::string& src, const std::string& out,
                          const std::string& updateFrom = {},
                          const std::string& updateOut = {}) const {
        write(src);
        pack::PackOptions o;
        o.source = src;
        o.out = out;
        o.updateFrom = updateFrom;
        o.updateOut = updateOut;
        return pack::makePackage(o);
    }
};

// A prefab file with one object, in the engine's JSON form.
inline std::string prefabJson(const std::string& name) {
    return R"({"root":{"name":")" + name + R"("}})";
}

// A scene file with one root object.
inline std::string sceneJson(const std::string& rootName) {
    return R"({"objects":[{"name":")" + rootName + R"("}]})";
}

}  // namespace restest
