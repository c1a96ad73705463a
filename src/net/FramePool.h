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

// Settles the frames this thread let go of but has not yet counted off their block (see
// letGo): the block they came from can then be recycled at once.
void settleFrameReleases();

namespace frames {

// The head of a block's allocation; the frames follow it. `live` starts at kOpen while the
// writer may still place frames: every frame gone takes one off, and the writer, moving on,
// takes off kOpen less the frames it placed. So placing a frame touches no shared counter.
struct Block {
    static constexpr int64_t kOpen = int64_t{1} << 62;
    static constexpr std::size_t kHead = 64;

    Block(std::shared_ptr<FramePool> p, std::size_t bytes, int64_t initial)
        : live(initial), pool(std::move(p)), capacity(bytes) {}
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    uint8_t* begin() { return reinterpret_cast<uint8_t*>(this) + kHead; }
    // Drops `n` from the count; the last one out frees the block.
    static void release(Block* b, int64_t n);

    std::atomic<int64_t> live;
    std::shared_ptr<FramePool> pool;  // null: a block of one frame's size, not recycled
    const std::size_t capacity;       // bytes after the head
    std::size_t used = 0;             // writer only
    int64_t placed = 0;               // writer only
};

// Frames let go on one thread mostly come from the same block in a row, so their count is
// taken off the block once per run: an atomic operation per frame costs as much as all the
// rest of a small frame's handling. A run is settled when the thread lets go of a frame of
// another block, on settleFrameReleases(), and at the thread's exit; so each thread holds back
// at most one shared block. Blocks of a single large frame are never held back.
struct ReleaseRun {
    Block* block;
    int64_t count;
};
// Plain thread data (no constructor, no destructor), so reaching it costs no guard; the exit
// of a thread that started a run is handled by a companion object (startRun).
extern constinit thread_local ReleaseRun tRun;

// Settles the current run and starts one for `b`.
void startRun(Block* b);

// A frame of `b` is gone.
inline void letGo(Block* b) {
    if (tRun.block == b) [[likely]] {
        ++tRun.count;
        return;
    }
    if (!b->pool) return Block::release(b, 1);
    startRun(b);
}

constexpr std::size_t roundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}
constexpr std::size_t kSlotAlign = alignof(void*);
// Room before each payload for the frame's shared count (its counts, table pointer and
// allocator, with padding) and its buffer.
constexpr std::size_t kSlotHead = roundUp(sizeof(ByteBuffer) + 4 * sizeof(void*), kSlotAlign);

// Hands out the slot at the end of what the writer has placed in a block (the writer counts it
// as placed afterwards), and gives it back to the block's count.
template <class T>
struct SlotAllocator {
    using value_type = T;

    explicit SlotAllocator(Block* b) : block(b) {}
    template <class U>
    SlotAllocator(const SlotAllocator<U>& o) : block(o.block) {}

    T* allocate(std::size_t n) {
        static_assert(sizeof(T) <= kSlotHead && alignof(T) <= kSlotAlign);
        if (n != 1) throw std::bad_alloc();
        return reinterpret_cast<T*>(block->begin() + block->used);
    }
    void deallocate(T*, std::size_t) { letGo(block); }
    template <class U>
    bool operator==(const SlotAllocator<U>& o) const {
        return block == o.block;
    }

    Block* block;
    uint8_t* at;
};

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
        uint8_t* bytes = b->begin() + b->used + kSlotHead;
        copyPayload(bytes, payload.data(), payload.size());
        ByteBufferPtr frame =
            std::allocate_shared<ByteBuffer>(SlotAllocator<ByteBuffer>(b), ByteBuffer::Borrowed{},
                                             std::span<const uint8_t>(bytes, payload.size()));
        ++b->placed;
        b->used += need;
        return frame;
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
