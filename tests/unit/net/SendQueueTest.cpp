// Send queue: framing across blocks, the idle turn, and a producer racing a draining thread.
#include "net/SendQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace net {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes framed(const Bytes& payload) {
    const auto n = static_cast<uint32_t>(payload.size());
    Bytes f(4 + payload.size());
    for (int k = 0; k < 4; ++k) f[k] = uint8_t(n >> (8 * k));
    std::copy(payload.begin(), payload.end(), f.begin() + 4);
    return f;
}

// Drains everything published, as a writer would, appending the written bytes to `wire`.
void drainInto(SendQueue& q, Bytes& wire) {
    std::vector<asio::const_buffer> ranges;
    while (q.collect(ranges) > 0) {
        for (const auto& r : ranges) {
            const auto* p = static_cast<const uint8_t*>(r.data());
            wire.insert(wire.end(), p, p + r.size());
        }
        q.written();
    }
}

Bytes payloadOf(size_t size, uint8_t seed) {
    Bytes p(size);
    for (size_t i = 0; i < size; ++i) p[i] = uint8_t(seed + i);
    return p;
}

TEST(SendQueueTest, FramesComeOutInOrderAcrossBlocks) {
    // Sizes that fill blocks unevenly, an empty frame, and one larger than a block.
    const size_t sizes[] = {
        0,     1,     16, 1000, SendQueue::kBlockSize - 4, 3, SendQueue::kBlockSize * 2, 17,
        60000, 60000, 0,  5};
    SendQueue q;
    Bytes expected, wire;
    bool first = true;
    for (int round = 0; round < 3; ++round) {
        for (size_t s : sizes) {
            const Bytes p = payloadOf(s, uint8_t(s + round));
            EXPECT_EQ(q.push(p), first);  // only the push that finds the queue idle claims it
            first = false;
            const Bytes f = framed(p);
            expected.insert(expected.end(), f.begin(), f.end());
        }
        drainInto(q, wire);  // blocks go back to the pool and are reused in the next round
    }
    EXPECT_EQ(wire, expected);
    EXPECT_FALSE(q.hasPublished());
}

TEST(SendQueueTest, IdleTurnHandsTheNextDrainToTheNextPush) {
    SendQueue q;
    Bytes wire;
    EXPECT_TRUE(q.push(Bytes{1}));
    EXPECT_FALSE(q.push(Bytes{2}));  // a drain is owed already
    EXPECT_TRUE(q.hasPublished());
    drainInto(q, wire);
    EXPECT_FALSE(q.hasPublished());
    EXPECT_FALSE(q.goIdle());       // nothing left: idle
    EXPECT_TRUE(q.push(Bytes{3}));  // so this push claims the next drain
    drainInto(q, wire);
    EXPECT_EQ(wire, (Bytes{1, 0, 0, 0, 1, 1, 0, 0, 0, 2, 1, 0, 0, 0, 3}));
}

TEST(SendQueueTest, FrameArrivingAtTheTurnKeepsTheDrainGoing) {
    SendQueue q;
    Bytes wire;
    EXPECT_TRUE(q.push(Bytes{1}));
    drainInto(q, wire);
    EXPECT_FALSE(q.push(Bytes{2}));  // published while the drain was still going
    EXPECT_TRUE(q.goIdle());         // seen at the turn: the drainer keeps its turn
    EXPECT_FALSE(q.push(Bytes{3}));
    drainInto(q, wire);
    EXPECT_EQ(wire, (Bytes{1, 0, 0, 0, 1, 1, 0, 0, 0, 2, 1, 0, 0, 0, 3}));
}

// A producer with pauses (so the drainer often goes idle) against a drainer thread woken only
// when a push claims a drain: every frame arrives, in order, and no wake-up is lost.
TEST(SendQueueTest, RacingProducerAndDrainerLoseNothing) {
    constexpr int kFrames = 200000;
    SendQueue q;
    std::mutex m;
    std::condition_variable cv;
    int wakeups = 0;
    bool done = false;
    Bytes wire;
    wire.reserve(size_t(kFrames) * 12);
    std::atomic<size_t> drained{0};

    std::thread drainer([&] {
        while (true) {
            {
                std::unique_lock lock(m);
                cv.wait(lock, [&] { return wakeups > 0 || done; });
                if (wakeups == 0) return;
                --wakeups;
            }
            do {
                drainInto(q, wire);
                drained.store(wire.size(), std::memory_order_release);
            } while (q.goIdle());
        }
    });
    Bytes expected;
    expected.reserve(wire.capacity());
    for (int i = 0; i < kFrames; ++i) {
        const Bytes p = payloadOf(size_t(i % 9), uint8_t(i));
        if (q.push(p)) {
            std::lock_guard lock(m);
            ++wakeups;
            cv.notify_one();
        }
        const Bytes f = framed(p);
        expected.insert(expected.end(), f.begin(), f.end());
        if (i % 5000 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Every claimed drain ends with the queue idle or handed on; give it time to finish.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (drained.load(std::memory_order_acquire) < expected.size()) {
        if (std::chrono::steady_clock::now() > end) {
            ADD_FAILURE() << "a drain was lost";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        std::lock_guard lock(m);
        done = true;
        cv.notify_one();
    }
    drainer.join();
    EXPECT_EQ(wire.size(), expected.size());
    EXPECT_TRUE(wire == expected);
}

}  // namespace
}  // namespace net
