// Received frames as read-mode byte buffers packed into shared, recycled blocks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/FrameBlock.h"

namespace net {

// Blocks of kBlockBytes, reused across frames: a burst of small frames costs neither a heap
// allocation per frame nor first touches of fresh memory. Blocks come back from whichever
// thread drops their last frame, so the free list sits behind a lock (taken once per block,
// not per frame). Holds at most kKeptBlocks free blocks; the rest go back to the heap.
class FramePool {
public:
    static constexpr std::size_t kBlockBytes = std::size_t{16} << 10;
    static constexpr std::size_t kKeptBlocks = 64;

    FramePool() = default;
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    void* take();
    void give(void* block);
    std::size_t kept() const;

private:
    mutable std::mutex mutex_;
    std::vector<void*> free_;
};

namespace frames {

constexpr std::size_t roundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}
constexpr std::size_t kSlotAlign = alignof(void*);
// Room before each payload for the frame's counted buffer.
constexpr std::size_t kSlotHead = roundUp(sizeof(SharedByteBuffer), kSlotAlign);
static_assert(alignof(SharedByteBuffer) <= kSlotAlign);

// Short payloads in two overlapping fixed-size moves instead of a library call.
inline void copyPayload(uint8_t* to, const uint8_t* p, std::size_t n) {
    if (n >= 8 && n <= 16) {
        std::memcpy(to, p, 8);
        std::memcpy(to + n - 8, p + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, p, 4);
        std::memcpy(to + n - 4, p + n - 4, 4);
    } else if (n > 0) {
        std::memcpy(to, p, n);
    }
}

}  // namespace frames

// Makes the frame buffers of one receive stream (one thread). Each frame - its shared count,
// its buffer and a copy of its payload - is placed in the current block; the block is recycled
// once the writer has moved on and its last frame is gone. A frame too large for a block's
// share gets a block of its own size, so every frame costs at most one allocation, and most
// none. Placing a frame touches no counter another thread uses.
class FrameWriter {
public:
    explicit FrameWriter(std::shared_ptr<FramePool> pool = std::make_shared<FramePool>())
        : pool_(std::move(pool)) {}
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // A read-mode buffer holding a copy of `payload`, positioned at its first byte. Inline:
    // it runs once per received frame.
    ByteBufferPtr make(std::span<const uint8_t> payload) {
        using namespace frames;
        const std::size_t need = kSlotHead + roundUp(payload.size(), kSlotAlign);
        Block* b = block_;
        if (payload.size() > kSharedPayload) [[unlikely]]
            b = ownBlock(need);
        else if (!b || b->capacity - b->used < need) [[unlikely]]
            b = nextBlock();
        uint8_t* slot = b->begin() + b->used;
        uint8_t* bytes = slot + kSlotHead;
        copyPayload(bytes, payload.data(), payload.size());
        auto* frame = new (slot) SharedByteBuffer(b, ByteBuffer::Borrowed{},
                                                  std::span<const uint8_t>(bytes, payload.size()));
        ++b->placed;
        b->used += need;
        return ByteBufferPtr::adopt(frame);
    }

    // Frames up to this payload share blocks; larger ones get their own.
    static constexpr std::size_t kSharedPayload = FramePool::kBlockBytes / 4;

private:
    frames::Block* nextBlock();
    static frames::Block* ownBlock(std::size_t need);
    void retire();

    std::shared_ptr<FramePool> pool_;
    frames::Block* block_ = nullptr;  // the block being filled
};

}  // namespace net
