// The outgoing frames of one connection: appended by one thread, written out by another.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include <asio/buffer.hpp>

namespace net {

// A chain of blocks that the sending thread frames payloads into (4-byte little-endian length,
// then the bytes) and the network thread writes from, in order, without a lock.
//
// Sending costs a copy and a plain store: a frame is published by storing its block's new fill
// level. The only handshake is at the turn between "a writer is draining the queue" and "the
// queue is idle": the writer marks itself idle and then forces a full barrier on every thread of
// the process (the kernel's membarrier) before it looks at the queue one last time, so a
// producer that published just before is seen, and one that publishes just after sees the idle
// mark and claims the next drain. Exactly one side ends up owning each drain.
//
// Blocks a write has finished with go back to the producer through a small pool, so a steady
// stream of sends allocates nothing.
class SendQueue {
public:
    static constexpr size_t kBlockSize = 64 * 1024;

    SendQueue();
    ~SendQueue();
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;

    // --- producer (one thread at a time)

    // Frames and publishes `payload`. True when the queue was idle: the caller has claimed the
    // drain and must start one. May throw std::bad_alloc (nothing is queued then). Inline: it
    // is the whole cost of a send, and a short one.
    bool push(std::span<const uint8_t> payload);

    // --- consumer (the one draining, one at a time)

    // Collects everything published and not yet written into `out` (cleared first), as the
    // ranges of one gathered write; returns their byte count (0: nothing to write).
    size_t collect(std::vector<asio::const_buffer>& out);
    // The ranges of the last collect have been written: their blocks can be reused.
    void written();
    // Anything published since the last collect.
    bool hasPublished() const;
    // Ends the drain when nothing is left. False: the queue is idle now (or a producer claimed
    // the next drain); true: frames came in at the last moment and the caller keeps draining.
    bool goIdle();

    // Whether the kernel runs a full barrier on every thread of the process on request. Asked
    // once; both sides of every queue then agree on which pair of fences to use.
    static bool processBarrier() {
        static const bool ok = registerProcessBarrier();
        return ok;
    }

private:
    struct Block {
        explicit Block(size_t cap) : capacity(cap), bytes(new uint8_t[cap]) {}

        const size_t capacity;
        std::unique_ptr<uint8_t[]> bytes;
        std::atomic<size_t> filled{0};      // published bytes; final once `next` is set
        std::atomic<Block*> next{nullptr};  // the block after this one
        Block* poolNext = nullptr;          // in the pool or the producer's spares
    };

    static constexpr size_t kPrefetchAhead = 512;

    static bool registerProcessBarrier();
    // A block with room for a frame of this payload (a fresh one, from the pool, or one of its
    // own for an oversized frame); raises for a payload no header can count.
    Block* nextBlock(size_t payloadSize);
    Block* newBlock(size_t need);
    void recycle(Block* b);

    // Producer side.
    Block* tail_;
    size_t tailFill_ = 0;     // tail_'s fill level, as last published
    Block* spare_ = nullptr;  // blocks taken from the pool, not yet used
    // Consumer side, on a line of its own.
    alignas(64) Block* head_;
    size_t headOffset_ = 0;        // first unwritten byte of head_
    Block* collectEnd_ = nullptr;  // where the last collect stopped
    size_t collectEndOffset_ = 0;
    // Shared.
    alignas(64) std::atomic<bool> idle_{true};
    alignas(64) std::atomic<Block*> pool_{nullptr};  // consumer pushes, producer takes all
    std::atomic<size_t> pooled_{0};
};

namespace detail {
// A send's cost is bound by stores to lines that the previous write's copy (on the network
// thread's core) read last. Asking for ownership of the lines a little ahead takes those misses
// off the sender's path; a read prefetch would only fetch a shared copy.
inline void prefetchForWrite(const void* p) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p, 1);
#endif
}
}  // namespace detail

inline bool SendQueue::push(std::span<const uint8_t> payload) {
    const size_t need = 4 + payload.size();
    Block* b = tail_;
    size_t at = tailFill_;
    if (b->capacity - at < need || payload.size() > UINT32_MAX) [[unlikely]] {
        b = nextBlock(payload.size());
        at = 0;
    }
    uint8_t* p = b->bytes.get() + at;
    const auto n = static_cast<uint32_t>(payload.size());
    p[0] = uint8_t(n);
    p[1] = uint8_t(n >> 8);
    p[2] = uint8_t(n >> 16);
    p[3] = uint8_t(n >> 24);
    if (n) std::memcpy(p + 4, payload.data(), n);
    detail::prefetchForWrite(b->bytes.get() +
                             std::min(at + need + kPrefetchAhead, b->capacity - 1));
    b->filled.store(at + need, std::memory_order_release);
    if (b != tail_) [[unlikely]] {
        // The new block is filled before it is linked: a consumer that follows the link sees
        // its frame, and knows the old block is final.
        tail_->next.store(b, std::memory_order_release);
        tail_ = b;
    }
    tailFill_ = at + need;
    // Publish, then look at the idle mark: the compiler must not swap the two, and the
    // hardware may not either unless the consumer's half of the handshake forces a barrier
    // here; without the kernel's help the producer pays for a full fence itself.
    if (processBarrier())
        std::atomic_signal_fence(std::memory_order_seq_cst);
    else
        std::atomic_thread_fence(std::memory_order_seq_cst);
    return idle_.load(std::memory_order_relaxed) &&
           idle_.exchange(false, std::memory_order_acquire);
}

}  // namespace net
