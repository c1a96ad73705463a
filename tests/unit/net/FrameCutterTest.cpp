// Frame cutter: frames delivered as soon as complete, however the stream is split.
#include "net/FrameCutter.h"

#include <gtest/gtest.h>

namespace net {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds the stream form of a payload: its length as four little-endian bytes, then the payload.
// Three bytes AA BB CC become 03 00 00 00 AA BB CC; an empty payload is just four zeros.
Bytes frame(const Bytes& payload) {
    const auto n = static_cast<uint32_t>(payload.size());
    Bytes f{uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Feeds a cutter and keeps the payloads it delivers, in order. Each frame must arrive in read mode
// at position 0.
struct Collector {
    FrameCutter cutter;
    std::vector<Bytes> frames;
    void feed(const Bytes& b) { feed(b.data(), b.size()); }
    void feed(const uint8_t* p, size_t n) {
        cutter.feed(p, n, [this](ByteBufferPtr&& f) {
            ASSERT_TRUE(f->isReadMode());
            EXPECT_EQ(f->position(), 0u);
            // The bytes are copied out, so the results do not depend on how long the delivered
            // buffer lives.
            frames.emplace_back(f->data().begin(), f->data().end());
        });
    }
};

TEST(FrameCutterTest, SplitsDeliverEachFrameWhenItsLastByteArrives) {
    const Bytes a{0xAA, 0xBB, 0xCC};
    const Bytes b{1};
    // The frames take 7 + 4 + 5 + 4 = 20 bytes, so the loop tries 21 cuts, including an empty
    // first or last piece. The empty frame at the end checks that delivery does not wait for a
    // following byte.
    const Bytes stream = concat({frame(a), frame({}), frame(b), frame({})});
    // Every way of cutting the stream in two, and one byte at a time.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        Collector c;
        c.feed(stream.data(), cut);
        c.feed(stream.data() + cut, stream.size() - cut);
        EXPECT_EQ(c.frames, (std::vector<Bytes>{a, {}, b, {}})) << "cut at " << cut;
        // Once the last frame is complete, nothing may stay behind in the cutter.
        EXPECT_EQ(c.cutter.pending(), 0u);
    }
    Collector drip;
    for (uint8_t byte : stream) drip.feed(&byte, 1);
    EXPECT_EQ(drip.frames, (std::vector<Bytes>{a, {}, b, {}}));
}

TEST(FrameCutterTest, HoldsPartialHeadersAndPayloads) {
    Collector c;
    const Bytes f = frame({7, 8, 9});
    c.feed(f.data(), 2);  // header split 2 + 2
    EXPECT_TRUE(c.frames.empty());
    EXPECT_EQ(c.cutter.pending(), 2u);
    c.feed(f.data() + 2, 2);  // header complete, payload missing
    EXPECT_TRUE(c.frames.empty());
    EXPECT_EQ(c.cutter.pending(), 4u);
    c.feed(f.data() + 4, 3);
    ASSERT_EQ(c.frames.size(), 1u);
    EXPECT_EQ(c.frames[0], (Bytes{7, 8, 9}));
}

TEST(FrameCutterTest, EmptyPayloadIsDeliveredAtOnce) {
    Collector c;
    // The header alone completes this frame; waiting for a payload byte would hold it back until
    // the next frame came.
    c.feed(Bytes{0, 0, 0, 0});
    ASSERT_EQ(c.frames.size(), 1u);
    EXPECT_TRUE(c.frames[0].empty());
}

TEST(FrameCutterTest, OversizedHeaderFailsAtOnce) {
    // The lengths are 0x80000000, the first value above the signed 32-bit range, and 0xFFFFFFFF.
    for (const Bytes& header : {Bytes{0, 0, 0, 0x80}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}}) {
        Collector whole;
        EXPECT_THROW(whole.feed(header), FrameError);
        Collector split;
        // Three header bytes do not settle the length yet, so this must not throw; the fourth byte
        // does.
        split.feed(header.data(), 3);
        EXPECT_THROW(split.feed(header.data() + 3, 1), FrameError);
    }
    Collector largest;  // 2^31 - 1 is a legal announcement: it just waits
    largest.feed(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 1});
    EXPECT_TRUE(largest.frames.empty());
    EXPECT_EQ(largest.cutter.pending(), 5u);
}

TEST(FrameCutterTest, MemoryFollowsReceivedBytesNotTheDeclaredLength) {
    Collector c;
    c.feed(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3});
    // A header claiming 2 GiB must not make the cutter reserve it.
    EXPECT_EQ(c.cutter.pending(), 7u);
    EXPECT_LT(c.cutter.reserved(), 64u);
    // Adds 100000 bytes to the 7 already held, still far below the announced length, so no frame
    // completes.
    for (int i = 0; i < 1000; ++i) c.feed(Bytes(100, 1));
    EXPECT_EQ(c.cutter.pending(), 7u + 100000);
    // 100003 is the payload received so far (3 + 100000). Capacity may grow ahead of the data, but
    // must stay below twice that.
    EXPECT_LT(c.cutter.reserved(), 2u * 100003);
}

}  // namespace
}  // namespace net
