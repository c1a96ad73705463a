// Text checks for the desktop SDK tests: regular expressions (the JSON lookups are in
// DesktopSdkJson.cpp; together the two took longer to compile than any test file).
#include <regex>

#include "DesktopSdkMatchers.h"

namespace sdk::test {

bool matches(const std::string& text, const std::string& pattern) {
    return std::regex_match(text, std::regex(pattern));
}

}  // namespace sdk::test
