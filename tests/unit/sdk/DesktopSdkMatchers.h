// Text checks for the desktop SDK tests, out of line: the regular-expression and JSON code
// costs as much compile time as a whole test file.
#pragma once

#include <cstddef>
#include <string>

namespace sdk::test {

// Whole-text regular-expression match.
bool matches(const std::string& text, const std::string& pattern);
// The value at a JSON pointer ("/0/platform"): a string's text, other values as JSON.
std::string jsonAt(const std::string& json, const std::string& pointer);
// The number of elements of a JSON array or object.
std::size_t jsonSize(const std::string& json);

}  // namespace sdk::test
