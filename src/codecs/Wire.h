// Varint, zig-zag and fixed-width primitives of the protobuf wire format.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace codecs::wire {

static_assert(std::endian::native == std::endian::little, "the codecs assume a little-endian host");

enum WireType : uint32_t { Varint = 0, I64 = 1, Len = 2, StartGroup = 3, EndGroup = 4, I32 = 5 };

// Reads a varint; returns the position after it, or nullptr when truncated or longer than 10 bytes.
inline const uint8_t* readVarint(const uint8_t* p, const uint8_t* end, uint64_t* out) {
    if (p < end && *p < 0x80) {
        *out = *p;
        return p + 1;
    }
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (p >= end) return nullptr;
        uint8_t b = *p++;
        v |= uint64_t(b & 0x7f) << shift;
        if (b < 0x80) {
            *out = v;
            return p;
        }
    }
    return nullptr;
}

inline size_t varintSize(uint64_t v) {
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// Writes a varint to `out` (at least 10 bytes of room); returns the bytes written.
inline size_t writeVarint(char* out, uint64_t v) {
    size_t n = 0;
    while (v >= 0x80) {
        out[n++] = char(uint8_t(v) | 0x80);
        v >>= 7;
    }
    out[n++] = char(v);
    return n;
}

inline uint32_t zigzag32(int32_t v) {
    return (uint32_t(v) << 1) ^ uint32_t(v >> 31);
}
inline uint64_t zigzag64(int64_t v) {
    return (uint64_t(v) << 1) ^ uint64_t(v >> 63);
}
inline int32_t unzigzag32(uint32_t v) {
    return int32_t((v >> 1) ^ (~(v & 1) + 1));
}
inline int64_t unzigzag64(uint64_t v) {
    return int64_t((v >> 1) ^ (~(v & 1) + 1));
}

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void store32(char* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
inline void store64(char* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}

// Skips one value of the given wire type; groups are followed to their end tag up to `depth`
// levels. Returns the position after the value or nullptr on malformed input.
inline const uint8_t* skipValue(const uint8_t* p, const uint8_t* end, uint32_t wireType,
                                uint32_t fieldNumber, int depth) {
    uint64_t v;
    switch (wireType) {
        case Varint:
            return readVarint(p, end, &v);
        case I64:
            return size_t(end - p) >= 8 ? p + 8 : nullptr;
        case I32:
            return size_t(end - p) >= 4 ? p + 4 : nullptr;
        case Len:
            p = readVarint(p, end, &v);
            if (!p || v > uint64_t(end - p)) return nullptr;
            return p + v;
        case StartGroup:
            if (depth <= 0) return nullptr;
            for (;;) {
                uint64_t tag;
                p = readVarint(p, end, &tag);
                if (!p || tag > 0xffffffffu) return nullptr;
                uint32_t wt = uint32_t(tag & 7), num = uint32_t(tag >> 3);
                if (wt == EndGroup) return num == fieldNumber ? p : nullptr;
                p = skipValue(p, end, wt, num, depth - 1);
                if (!p) return nullptr;
            }
        default:
            return nullptr;
    }
}

}  // namespace codecs::wire
