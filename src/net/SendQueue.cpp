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

constexpr size_t kMaxPooled = 16;  // blocks kept for reuse per connection (1 MiB)
constexpr int kMaxGather = 16;     // blocks per gathered write
constexpr size_t kPrefetchAhead = 512;

// Whether the kernel can run a full barrier on every thread of the process on request. Asked
// once; both sides of every queue then agree on which pair of fences to use.
bool processBarrierAvailable() {
#if defined(__linux__) && defined(SYS_membarrier)
    static const bool ok =
        ::syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return ok;
#else
    return false;
#endif
}

// The producer's half: publish-then-look-at-idle must not be reordered by the compiler, and
// the hardware reordering is undone by the consumer's half. Without the kernel's help the
// producer pays for a full fence itself.
inline void producerFence() {
    if (processBarrierAvailable())
        std::atomic_signal_fence(std::memory_order_seq_cst);
    else
        std::atomic_thread_fence(std::memory_order_seq_cst);
}

inline void consumerFence() {
#if defined(__linux__) && defined(SYS_membarrier)
    if (processBarrierAvailable() &&
        ::syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0)
        return;
#endif
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

}  // namespace

struct SendQueue::Block {
    explicit Block(size_t cap) : capacity(cap), bytes(new uint8_t[cap]) {}

    const size_t capacity;
    std::unique_ptr<uint8_t[]> bytes;
    std::atomic<size_t> filled{0};      // published bytes; final once `next` is set
    std::atomic<Block*> next{nullptr};  // the block after this one
    Block* poolNext = nullptr;          // in the pool or the producer's spares
};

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

bool SendQueue::push(std::span<const uint8_t> payload) {
    if (payload.size() > UINT32_MAX) throw std::length_error("frame longer than 4 GiB");
    const size_t need = 4 + payload.size();
    Block* b = tail_;
    size_t at = tailFill_;
    if (b->capacity - at < need) {
        b = newBlock(need);
        at = 0;
    }
    uint8_t* p = b->bytes.get() + at;
    const auto n = static_cast<uint32_t>(payload.size());
    p[0] = uint8_t(n);
    p[1] = uint8_t(n >> 8);
    p[2] = uint8_t(n >> 16);
    p[3] = uint8_t(n >> 24);
    if (n) std::memcpy(p + 4, payload.data(), n);
    // Sends are bound by stores to lines another core read last (the write of the previous
    // round): asking for the lines a little ahead keeps those misses off the sender's path.
    __builtin_prefetch(b->bytes.get() + std::min(at + need + kPrefetchAhead, b->capacity - 1), 1);
    b->filled.store(at + need, std::memory_order_release);
    if (b != tail_) {
        // The new block is filled before it is linked: a consumer that follows the link sees
        // its frame, and knows the old block is final.
        tail_->next.store(b, std::memory_order_release);
        tail_ = b;
    }
    tailFill_ = at + need;
    producerFence();
    return idle_.load(std::memory_order_relaxed) &&
           idle_.exchange(false, std::memory_order_acquire);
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
    collectEnd_ = b;
    collectEndOffset_ = off;
    return total;
}

void SendQueue::written() {
    while (head_ != collectEnd_) {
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
    pooled_.fetch_add(1, std::memory_order_relaxed);
    b->poolNext = pool_.load(std::memory_order_relaxed);
    while (!pool_.compare_exchange_weak(b->poolNext, b, std::memory_order_release,
                                        std::memory_order_relaxed)) {
    }
}

bool SendQueue::hasPublished() const {
    return head_->next.load(std::memory_order_acquire) != nullptr ||
           head_->filled.load(std::memory_order_acquire) > headOffset_;
}

bool SendQueue::goIdle() {
    idle_.store(true, std::memory_order_seq_cst);
    consumerFence();
    if (!hasPublished()) return false;
    // A frame came in around the turn: whoever clears the mark owns the next drain.
    return idle_.exchange(false, std::memory_order_acq_rel);
}

}  // namespace net
