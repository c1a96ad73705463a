// The outgoing frames of one connection: appended by one thread, written out by another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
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
    // drain and must start one. May throw std::bad_alloc (nothing is queued then).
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

private:
    struct Block;

    Block* newBlock(size_t payload);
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

}  // namespace net
