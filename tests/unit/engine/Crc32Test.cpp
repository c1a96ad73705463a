// The folding CRC-32 against a bit-at-a-time reference, over the lengths, offsets and start
// values where folding has edges (the 256-byte steps, the 1 KiB switch-over, the tail).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Crc32.h"

namespace engine {
namespace {

// Computes a CRC-32 one bit at a time and holds the faster crc32 to it. referenceCrc takes and
// returns finished CRC values, inverting on entry and on exit, so its start argument means the
// same as that of crc32. The tests go from a known check value to a grid of lengths, offsets and
// start values, and last to a buffer cut in two, where the first result is the start of the second
// call.
std::uint32_t referenceCrc(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial goes in without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST(Crc32, CheckValue) {
    const std::string text = "123456789";
    EXPECT_EQ(0xcbf43926u,
              crc32(0, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(0u, crc32(0, nullptr, 0));
}

TEST(Crc32, MatchesTheReferenceAcrossLengthsOffsetsAndStartValues) {
    std::mt19937 rng(7);
    // The spare 64 bytes keep the largest case in bounds: offset 63 plus length 70000 ends at
    // 70063.
    std::vector<std::uint8_t> bytes(70000 + 64);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    const std::size_t lengths[] = {0,    1,    255,  256,  1023,  1024,       1025, 1279,
                                   1280, 1281, 4096, 5000, 65536, 65536 + 13, 70000};
    for (std::size_t length : lengths)
        for (std::size_t offset : {0, 1, 7, 63})
            for (std::uint32_t start : {0u, 0xffffffffu, 0x12345678u}) {
                const std::uint8_t* p = bytes.data() + offset;
                EXPECT_EQ(referenceCrc(start, p, length), crc32(start, p, length))
                    << "length " << length << " offset " << offset << " start " << start;
            }
}

TEST(Crc32, ChainedCallsEqualOneCall) {
    std::vector<std::uint8_t> bytes(9000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
    const std::uint32_t whole = crc32(0, bytes.data(), bytes.size());
    for (std::size_t cut : {1u, 1024u, 3000u, 8999u})
        EXPECT_EQ(whole,
                  crc32(crc32(0, bytes.data(), cut), bytes.data() + cut, bytes.size() - cut));
}

}  // namespace
}  // namespace engine
