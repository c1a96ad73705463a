// JSON texts handed to scripts: objects built from fixed key lists, every value a JSON string.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sdk {

// Appends `text` as a JSON string (quotes, backslash, control characters escaped; other
// bytes as they are, so UTF-8 text stays readable).
void appendJsonString(std::string& out, std::string_view text);

// {"k1":"v1","k2":"v2"} with the keys in the given order.
std::string jsonObject(std::initializer_list<std::pair<std::string_view, std::string_view>> fields);

// The text values of `keys` when `text` is a JSON object holding each of them as a string;
// none otherwise (not JSON, not an object, a key missing or not a string).
std::optional<std::map<std::string, std::string>> readTextFields(
    const std::string& text, const std::vector<std::string_view>& keys);

}  // namespace sdk
