// The blocks received frames are packed into, and how a frame let go of is counted off its
// block. Apart from the pool, so a buffer handle can let go of a frame without a call.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace net {

class FramePool;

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

}  // namespace frames

// Settles the frames this thread let go of but has not yet counted off their block (see
// frames::letGo): the block they came from can then be recycled at once.
void settleFrameReleases();

}  // namespace net
