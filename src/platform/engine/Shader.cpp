// Shader JSON reading and writing.
#include "platform/engine/Shader.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Fills `pass` from one entry of the 'passes' array. On failure it returns false with the reason
// in `error` and may leave `pass` partly filled; decode() then gives up the whole shader.
bool parsePass(const nlohmann::json& j, ShaderPass& pass, std::string& error) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        error = "shader: each pass needs a string 'name'";
        return false;
    }
    pass.name = j["name"].get<std::string>();
    auto tags = j.find("tags");
    // Tags are optional; a pass without them keeps an empty map.
    if (tags == j.end()) return true;
    if (!tags->is_object()) {
        error = "shader: 'tags' of pass '" + pass.name + "' is not an object";
        return false;
    }
    for (const auto& [k, v] : tags->items()) {
        if (!v.is_string()) {
            error = "shader: tag '" + k + "' of pass '" + pass.name + "' is not a string";
            return false;
        }
        pass.tags[k] = v.get<std::string>();
    }
    return true;
}

}  // namespace

// With duplicate names the first pass wins. The pointer refers into passes_, so it must not
// outlive the shader.
const ShaderPass* Shader::findPass(const std::string& name) const {
    for (const auto& p : passes_)
        if (p.name == name) return &p;
    return nullptr;
}

std::unique_ptr<Shader> Shader::decode(Bytes bytes, std::string& error) {
    // The last argument turns exceptions off: malformed JSON comes back as a discarded value,
    // tested next.
    auto doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("name") ||
        !doc["name"].is_string()) {
        error = "shader: not a JSON object with a string 'name'";
        return nullptr;
    }
    int queue = kDefaultRenderQueue;
    if (auto q = doc.find("renderQueue"); q != doc.end()) {
        // Only whole-number literals pass: 2000 is accepted, 2000.0 is refused.
        if (!q->is_number_integer()) {
            error = "shader: 'renderQueue' is not an integer";
            return nullptr;
        }
        queue = q->get<int>();
    }
    std::vector<ShaderPass> passes;
    if (auto list = doc.find("passes"); list != doc.end()) {
        if (!list->is_array()) {
            error = "shader: 'passes' is not an array";
            return nullptr;
        }
        for (const auto& p : *list) {
            // The pass is parsed in place in the new last element; its reference is used only for
            // this call, before the vector can grow again.
            if (!parsePass(p, passes.emplace_back(), error)) return nullptr;
        }
    }
    return std::make_unique<Shader>(doc["name"].get<std::string>(), std::move(passes), queue);
}

Bytes Shader::encode() const {
    // The ordered variant writes keys in insertion order, so the name comes first and not an
    // alphabetical order.
    nlohmann::ordered_json doc;
    doc["name"] = programName_;
    doc["renderQueue"] = renderQueue_;
    // Set up front so that a shader without passes is written with an empty array, not null, which
    // decode() would refuse.
    doc["passes"] = nlohmann::ordered_json::array();
    for (const auto& p : passes_) {
        nlohmann::ordered_json pass;
        pass["name"] = p.name;
        pass["tags"] = p.tags;
        doc["passes"].push_back(std::move(pass));
    }
    std::string text = doc.dump(2) + "\n";
    return Bytes(text.begin(), text.end());
}

}  // namespace engine
