// Feeds arbitrary byte streams, cut at arbitrary points, to the frame cutter and checks that
// the frames it hands out are exactly those of a straightforward reference cutter.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/FrameCutter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Cuts the whole stream at once; returns false where the real cutter must fail.
bool referenceCut(const uint8_t* p, size_t n, std::vector<Bytes>& frames) {
    size_t at = 0;
    while (n - at >= 4) {
        uint32_t len;
        std::memcpy(&len, p + at, 4);
        if (len > net::FrameCutter::kMaxPayload) return false;
        if (n - at - 4 < len) break;
        frames.emplace_back(p + at + 4, p + at + 4 + len);
        at += 4 + len;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte seeds the cut points; the rest is the stream.
    uint32_t seed = data[0] * 2654435761u + 1;
    const uint8_t* stream = data + 1;
    const size_t n = size - 1;

    std::vector<Bytes> expected;
    const bool valid = referenceCut(stream, n, expected);

    net::FrameCutter cutter;
    // Frames stay alive to the end: frames sharing a block must not overwrite each other.
    std::vector<net::ByteBufferPtr> got;
    bool failed = false;
    size_t at = 0;
    while (at < n && !failed) {
        seed = seed * 1103515245u + 12345u;
        const size_t piece = std::min<size_t>(n - at, 1 + (seed >> 16) % 64);
        try {
            cutter.feed(stream + at, piece,
                        [&](net::ByteBufferPtr&& f) { got.push_back(std::move(f)); });
        } catch (const net::FrameError&) {
            failed = true;
        }
        at += piece;
    }
    if (failed == valid) std::abort();
    // Frames before a failure are delivered; with no failure, all of them.
    if (got.size() > expected.size()) std::abort();
    for (size_t i = 0; i < got.size(); ++i)
        if (!std::ranges::equal(got[i]->data(), expected[i])) std::abort();
    if (got.size() != expected.size()) std::abort();
    if (cutter.reserved() > 2 * n + 64) std::abort();
    return 0;
}
