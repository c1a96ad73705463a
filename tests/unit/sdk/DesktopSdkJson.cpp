// Text checks for the desktop SDK tests: JSON-pointer lookups.
#include <nlohmann/json.hpp>

#include "DesktopSdkMatchers.h"

namespace sdk::test {

std::string jsonAt(const std::string& json, const std::string& pointer) {
    const nlohmann::json doc = nlohmann::json::parse(json);
    const nlohmann::json& v = doc.at(nlohmann::json::json_pointer(pointer));
    return v.is_string() ? v.get<std::string>() : v.dump();
}

std::size_t jsonSize(const std::string& json) {
    return nlohmann::json::parse(json).size();
}

}  // namespace sdk::test
