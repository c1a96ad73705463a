// Send queue: framing into pooled blocks, gathered writes, and the idle handshake.
#include "net/SendQueue.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace net {

namespace {

// Carries frames between the two threads through a chain of blocks that is never empty. A drain
// calls collect(), writes the ranges, then calls written(), and ends through goIdle(). Blocks that
// written() passes go through recycle() into pool_, from which newBlock() refills the producer's
// own spare_ list.
constexpr size_t kMaxPooled = 16;  // blocks kept for reuse per connection (1 MiB)
constexpr int kMaxGather = 16;     // blocks per gathered write

inline void consumerFence() {
#if defined(__linux__) && defined(SYS_membarrier)
    if (SendQueue::processBarrier() &&
        ::syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0)
        return;
#endif
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

}  // namespace

bool SendQueue::registerProcessBarrier() {
#if defined(__linux__) && defined(SYS_membarrier)
    // The kernel refuses the private expedited command to a process that has not registered, so
    // consumerFence() may use it only after this succeeds.
    return ::syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
    return false;
#endif
}

SendQueue::SendQueue() : tail_(new Block(kBlockSize)), head_(tail_) {}

SendQueue::~SendQueue() {
    auto freeList = [](Block* b, auto step) {
        while (b) delete std::exchange(b, step(b));
    };
    freeList(head_, [](Block* b) { return b->next.load(std::memory_order_relaxed); });
    freeList(spare_, [](Block* b) { return b->poolNext; });
    freeList(pool_.load(), [](Block* b) { return b->poolNext; });
}

SendQueue::Block* SendQueue::newBlock(size_t need) {
    if (need > kBlockSize) return new Block(need);  // one oversized frame: not pooled
    if (!spare_) {
        spare_ = pool_.exchange(nullptr, std::memory_order_acquire);
        size_t n = 0;
        for (Block* b = spare_; b; b = b->poolNext) ++n;
        if (n) pooled_.fetch_sub(n, std::memory_order_relaxed);
    }
    if (!spare_) return new Block(kBlockSize);
    Block* b = std::exchange(spare_, spare_->poolNext);
    b->poolNext = nullptr;
    b->filled.store(0, std::memory_order_relaxed);
    b->next.store(nullptr, std::memory_order_relaxed);
    return b;
}

// The 4 is the length header: a payload of 65532 bytes just fills a normal block, while 65533 gets
// its own block of 65537, which recycle() deletes.
SendQueue::Block* SendQueue::nextBlock(size_t payloadSize) {
    if (payloadSize > UINT32_MAX) throw std::length_error("frame longer than 4 GiB");
    return newBlock(4 + payloadSize);
}

size_t SendQueue::collect(std::vector<asio::const_buffer>& out) {
    out.clear();
    size_t total = 0;
    Block* b = head_;
    size_t off = headOffset_;
    for (int blocks = 1;; ++blocks) {
        // The link first: once it is set, the fill level read after it is final.
        Block* n = b->next.load(std::memory_order_acquire);
        const size_t f = b->filled.load(std::memory_order_acquire);
        if (f > off) {
            out.emplace_back(b->bytes.get() + off, f - off);
            total += f - off;
            off = f;
        }
        if (!n || blocks == kMaxGather) break;
        b = n;
        off = 0;
    }
    // head_ stays put until written(), so the ranges remain valid during the write. Blocks past
    // the sixteenth wait for the next collect().
    collectEnd_ = b;
    collectEndOffset_ = off;
    return total;
}

void SendQueue::written() {
    while (head_ != collectEnd_) {
        // Read before recycle(), which may delete the block or hand it to the producer, who clears
        // the link.
        Block* n = head_->next.load(std::memory_order_acquire);
        recycle(head_);
        head_ = n;
    }
    headOffset_ = collectEndOffset_;
}

void SendQueue::recycle(Block* b) {
    if (b->capacity != kBlockSize || pooled_.load(std::memory_order_relaxed) >= kMaxPooled) {
        delete b;
        return;
    }
    // Counted before it is pushed, so newBlock() cannot subtract a block not yet added and wrap
    // the count below zero.
    pooled_.fetch_add(1, std::memory_order_relaxed);
    b->poolNext = pool_.load(std::memory_order_relaxed);
    // A failed exchange stores the current top in b->poolNext, so the empty body retries with the
    // right link.
    while (!pool_.compare_exchange_weak(b->poolNext, b, std::memory_order_release,
                                        std::memory_order_relaxed)) {
    }
}

bool SendQueue::hasPublished() const {
    return head_->next.load(std::memory_order_acquire) != nullptr ||
           head_->filled.load(std::memory_order_acquire) > headOffset_;
}

bool SendQueue::goIdle() {
    // Mark first, look second: a frame published between a look and a later mark would find the
    // queue busy and be left with nobody to drain it.
    idle_.store(true, std::memory_order_seq_cst);
    consumerFence();
    if (!hasPublished()) return false;
    // A frame came in around the turn: whoever clears the mark owns the next drain.
    return idle_.exchange(false, std::memory_order_acq_rel);
}

}  // namespace net
