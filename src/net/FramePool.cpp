// Frame blocks: recycling, and counting frames off their block in runs.
#include "net/FramePool.h"

#include <utility>

namespace net {

namespace frames {

// Frames start kHead bytes into the block, so a larger Block would be overwritten by the first
// one.
static_assert(sizeof(Block) <= Block::kHead);

// fetch_sub returns the old count, so equality with n means zero is reached. With 3 frames placed
// and 2 gone, the writer takes off kOpen - 3, leaving 1 for the last frame.
void Block::release(Block* b, int64_t n) {
    if (b->live.fetch_sub(n, std::memory_order_acq_rel) != n) return;
    // Moved out first: the block's own reference may be the last one keeping the pool alive until
    // give() returns.
    std::shared_ptr<FramePool> pool = std::move(b->pool);
    b->~Block();
    if (pool)
        pool->give(b);
    else
        ::operator delete(b);
}

constinit thread_local ReleaseRun tRun{nullptr, 0};

namespace {

void settle() {
    if (Block* b = std::exchange(tRun.block, nullptr))
        Block::release(b, std::exchange(tRun.count, 0));
}

// Settles the thread's last run when the thread ends.
struct RunSettler {
    ~RunSettler() { settle(); }
};

}  // namespace

void startRun(Block* b) {
    // Constructed on the thread's first run, which registers the settling at thread exit.
    static thread_local RunSettler settler;
    (void)settler;
    // Must precede the assignment, or the previous block would lose its pending count and never be
    // freed.
    settle();
    tRun = {b, 1};
}

}  // namespace frames

void settleFrameReleases() {
    frames::settle();
}

FramePool::~FramePool() {
    for (void* b : free_) ::operator delete(b);
}

void* FramePool::take() {
    {
        std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            void* b = free_.back();
            free_.pop_back();
            return b;
        }
    }
    return ::operator new(kBlockBytes);
}

void FramePool::give(void* block) {
    {
        std::lock_guard lock(mutex_);
        if (free_.size() < kKeptBlocks) {
            free_.push_back(block);
            return;
        }
    }
    ::operator delete(block);
}

std::size_t FramePool::kept() const {
    std::lock_guard lock(mutex_);
    return free_.size();
}

FrameWriter::~FrameWriter() {
    retire();
}

void FrameWriter::retire() {
    using frames::Block;
    if (Block* b = std::exchange(block_, nullptr)) Block::release(b, Block::kOpen - b->placed);
}

frames::Block* FrameWriter::nextBlock() {
    using frames::Block;
    retire();
    // Since retire() ran first, a block whose frames are all counted off can come straight back
    // here.
    block_ = new (pool_->take()) Block(pool_, FramePool::kBlockBytes - Block::kHead, Block::kOpen);
    return block_;
}

// Counted as placed and handed out already: nothing else will go in.
frames::Block* FrameWriter::ownBlock(std::size_t need) {
    using frames::Block;
    // The count starts at 1, for the single frame, with no writer's share to retire.
    return new (::operator new(Block::kHead + need)) Block(nullptr, need, 1);
}

}  // namespace net
