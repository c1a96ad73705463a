// Frame blocks: frames packed together stay independent, outlive their writer, and their
// blocks come back to the pool only once every frame in them is gone.
#include "net/FramePool.h"

#include <gtest/gtest.h>

#include <thread>

namespace net {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes payload(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

Bytes bytesOf(const ByteBuffer& b) {
    return {b.data().begin(), b.data().end()};
}

TEST(FramePoolTest, FramesKeepTheirOwnBytesAndPositions) {
    // Sizes around every boundary: empty, the short copies, a block's share and beyond it.
    const size_t sizes[] = {0,   1,    3,    4,    7,    8,   9,  15, 16, 17,
                            100, 4095, 4096, 4097, 9000, 200, 16, 1,  0,  15000};
    FrameWriter writer;
    std::vector<ByteBufferPtr> frames;
    std::vector<Bytes> expected;
    for (int round = 0; round < 20; ++round)  // enough to fill several blocks
        for (size_t n : sizes) {
            expected.push_back(payload(n, uint8_t(expected.size())));
            frames.push_back(writer.make(expected.back()));
        }
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(frames[i]->isReadMode());
        EXPECT_EQ(frames[i]->position(), 0u);
        EXPECT_EQ(bytesOf(*frames[i]), expected[i]) << "frame " << i;
    }
    // Reading one frame moves no other.
    frames[5]->ReadShort();
    EXPECT_EQ(frames[5]->position(), 2u);
    EXPECT_EQ(frames[6]->position(), 0u);
    EXPECT_THROW(frames[0]->ReadByte(), ByteBufferError);  // empty frame
    auto copy = frames[9]->clone();
    frames[9]->Close();
    EXPECT_EQ(bytesOf(*copy), expected[9]);
}

TEST(FramePoolTest, FramesOutliveTheirWriterAndPool) {
    std::vector<ByteBufferPtr> frames;
    {
        FrameWriter writer;  // owns the only other handle on its pool
        for (int i = 0; i < 500; ++i) frames.push_back(writer.make(payload(40, uint8_t(i))));
        frames.push_back(writer.make(payload(8000, 9)));
    }
    for (int i = 0; i < 500; ++i) EXPECT_EQ(bytesOf(*frames[i]), payload(40, uint8_t(i)));
    EXPECT_EQ(bytesOf(*frames.back()), payload(8000, 9));
    frames.clear();
    settleFrameReleases();  // leak checking builds see every block freed
}

TEST(FramePoolTest, BlocksReturnOnlyOnceTheirFramesAreGone) {
    auto pool = std::make_shared<FramePool>();
    std::vector<ByteBufferPtr> first, second;
    {
        FrameWriter writer(pool);
        // Several blocks' worth of 1 KiB frames (a block holds about 15), kept in two sets.
        for (int i = 0; i < 40; ++i) first.push_back(writer.make(payload(1000, 1)));
        for (int i = 0; i < 40; ++i) second.push_back(writer.make(payload(1000, 2)));
        ASSERT_EQ(pool->kept(), 0u);
        first.clear();
        settleFrameReleases();
        // Blocks holding only first frames are free; the one shared with second is not.
        const size_t afterFirst = pool->kept();
        EXPECT_GE(afterFirst, 1u);
        second.erase(second.begin());
        settleFrameReleases();
        EXPECT_EQ(pool->kept(), afterFirst);  // the other frames of its block are still alive
        for (const auto& f : second) EXPECT_EQ(bytesOf(*f), payload(1000, 2));
        second.clear();
        settleFrameReleases();
        // The writer still fills the last block.
        EXPECT_GT(pool->kept(), afterFirst);
    }
    EXPECT_GE(pool->kept(), 4u);  // 80 frames of 1 KiB took at least five blocks, all back
    // A recycled block is reused, not a fresh one taken.
    const size_t before = pool->kept();
    {
        FrameWriter writer(pool);
        auto f = writer.make(payload(10, 3));
        EXPECT_EQ(pool->kept(), before - 1);
        EXPECT_EQ(bytesOf(*f), payload(10, 3));
    }
    settleFrameReleases();
}

TEST(FramePoolTest, FramesLetGoOnAnotherThreadFreeTheirBlockByThatThreadsExit) {
    auto pool = std::make_shared<FramePool>();
    std::vector<ByteBufferPtr> frames;
    {
        FrameWriter writer(pool);
        for (int i = 0; i < 100; ++i) frames.push_back(writer.make(payload(500, uint8_t(i))));
    }
    std::thread([moved = std::move(frames)]() mutable {
        for (size_t i = 0; i < moved.size(); ++i)
            ASSERT_EQ(bytesOf(*moved[i]), payload(500, uint8_t(i)));
        moved.clear();  // no explicit settling: the thread's exit does it
    }).join();
    EXPECT_GE(pool->kept(), 3u);  // 100 frames of 500 bytes fill more than three blocks
}

// A frame handed to several threads (a script's copy, the queue's, a hook's): copies made and
// dropped concurrently keep it whole, and its block comes back once the last one is gone. A
// buffer made on the heap is shared the same way.
TEST(FramePoolTest, CopiesSharedByThreadsKeepTheFrameUntilTheLastIsGone) {
    auto pool = std::make_shared<FramePool>();
    ByteBufferPtr pooled, heap = ByteBufferPtr::make(payload(3000, 6));
    {
        FrameWriter writer(pool);
        pooled = writer.make(payload(3000, 5));
    }
    ASSERT_EQ(pool->kept(), 0u);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([p = pooled, h = heap]() mutable {
            for (int i = 0; i < 2000; ++i) {
                ByteBufferPtr a = p, b = h;
                if (a->size() != 3000u || b->size() != 3000u) ADD_FAILURE() << "size changed";
            }
            EXPECT_EQ(bytesOf(*p), payload(3000, 5));
            EXPECT_EQ(bytesOf(*h), payload(3000, 6));
            p.reset();
            h.reset();
        });
    pooled.reset();
    heap.reset();
    for (auto& t : threads) t.join();
    settleFrameReleases();
    EXPECT_EQ(pool->kept(), 1u);  // whichever thread dropped the last copy gave the block back
}

}  // namespace
}  // namespace net
