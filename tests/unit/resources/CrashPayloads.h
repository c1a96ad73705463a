// The two contents the crash-safety writer alternates between (sizes differ, so a cut write
// can never look whole).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace restest {

inline std::array<std::vector<std::uint8_t>, 2> crashPayloads() {
    std::array<std::vector<std::uint8_t>, 2> p;
    p[0].resize(384 * 1024);
    p[1].resize(256 * 1024 + 3);
    for (std::size_t i = 0; i < p[0].size(); ++i) p[0][i] = static_cast<std::uint8_t>(i * 7 + 1);
    for (std::size_t i = 0; i < p[1].size(); ++i) p[1][i] = static_cast<std::uint8_t>(i * 13 + 5);
    return p;
}

}  // namespace restest
