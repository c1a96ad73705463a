// Test data as the byte vectors the asset decoders and the bundle reader take.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine::testing {

inline std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

}  // namespace engine::testing
