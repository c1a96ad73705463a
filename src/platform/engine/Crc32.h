// CRC-32 as zip entries carry it (the reflected 0xEDB88320 polynomial, pre- and post-inverted).
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// The CRC of `size` bytes at `data`, continuing from `crc` (0 to start). Large buffers are
// folded 256 bytes at a time with wide carry-less multiplies where the processor has them
// (a few times faster than the general routine, which checking every entry read pays for).
std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

}  // namespace engine
