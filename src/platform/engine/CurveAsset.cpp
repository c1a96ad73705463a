// Curve JSON reading and writing.
#include "platform/engine/CurveAsset.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace engine {
namespace {

using Json = nlohmann::json;

// Reads an optional number. An absent key returns true and leaves out as it was, so the caller
// must check mandatory keys itself. False means that the key is there but its value cannot be
// used.
bool readNumber(const Json& key, const char* name, float& out, bool allowInfinite) {
    auto it = key.find(name);
    if (it == key.end()) return true;
    if (it->is_number()) {
        out = it->get<float>();
        // Tested after the narrowing to float, so a number that is finite in the file but too
        // large for a float counts as infinite here.
        return std::isfinite(out) || allowInfinite;
    }
    if (allowInfinite && it->is_string()) {
        const auto& s = it->get_ref<const std::string&>();
        if (s == "inf") return out = std::numeric_limits<float>::infinity(), true;
        if (s == "-inf") return out = -std::numeric_limits<float>::infinity(), true;
    }
    return false;
}

// JSON has no number for infinity and the library would write null, which readNumber refuses. The
// words written here are the ones it reads back.
nlohmann::ordered_json writeTangent(float t) {
    if (std::isinf(t)) return t > 0 ? "inf" : "-inf";
    return t;
}

}  // namespace

std::optional<AnimationCurve> CurveAsset::readKeys(const nlohmann::json& keys, std::string& error) {
    if (!keys.is_array()) {
        error = "curve: 'keys' is not an array";
        return std::nullopt;
    }
    std::vector<Keyframe> out;
    for (const auto& k : keys) {
        Keyframe key;
        // The contains tests are needed because readNumber accepts a missing key. Time and value
        // must be finite; the tangents may be absent or infinite.
        bool ok = k.is_object() && k.contains("time") && k.contains("value") &&
                  readNumber(k, "time", key.time, false) &&
                  readNumber(k, "value", key.value, false) &&
                  readNumber(k, "inTangent", key.inTangent, true) &&
                  readNumber(k, "outTangent", key.outTangent, true);
        if (ok && k.contains("tangentMode")) {
            ok = k["tangentMode"].is_number_integer();
            if (ok) key.tangentMode = k["tangentMode"].get<int>();
        }
        if (!ok) {
            // One entry is pushed for each accepted key, so the size of out is the index of the
            // key that failed: 2 when the first two were good.
            error = "curve: key " + std::to_string(out.size()) +
                    " needs numeric 'time' and 'value' (and valid tangents)";
            return std::nullopt;
        }
        out.push_back(key);
    }
    return AnimationCurve(std::move(out));
}

// Checks the outer object and leaves the keys to readKeys, whose error text is passed on
// unchanged.
std::unique_ptr<CurveAsset> CurveAsset::decode(Bytes bytes, std::string& error) {
    auto doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("keys") ||
        !doc["keys"].is_array()) {
        error = "curve: not a JSON object with a 'keys' array";
        return nullptr;
    }
    auto curve = readKeys(doc["keys"], error);
    if (!curve) return nullptr;
    return std::make_unique<CurveAsset>(std::move(*curve));
}

// Writes every field of each key, including those that readKeys treats as optional. The ordered
// JSON type keeps the fields in the order given here, where the plain one would sort them by name.
Bytes CurveAsset::encode() const {
    nlohmann::ordered_json doc;
    doc["keys"] = nlohmann::ordered_json::array();
    for (const Keyframe& k : curve_.keys()) {
        doc["keys"].push_back({{"time", k.time},
                               {"value", k.value},
                               {"inTangent", writeTangent(k.inTangent)},
                               {"outTangent", writeTangent(k.outTangent)},
                               {"tangentMode", k.tangentMode}});
    }
    std::string text = doc.dump(2) + "\n";
    return Bytes(text.begin(), text.end());
}

}  // namespace engine
