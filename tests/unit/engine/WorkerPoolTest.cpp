// The worker pool runs work off the calling thread and its completions only when drained.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/WorkerPool.h"

namespace engine {
namespace {

void drainAll(WorkerPool& pool) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pool.pending() > 0 && std::chrono::steady_clock::now() < until) {
        pool.drainCompletions();
        std::this_thread::yield();
    }
}

TEST(WorkerPool, WorkRunsOnWorkersAndCompletionsOnTheDrainingThread) {
    WorkerPool pool(3);
    EXPECT_EQ(3u, pool.threadCount());
    const auto self = std::this_thread::get_id();
    std::mutex m;
    std::set<std::thread::id> workers;
    int completed = 0;
    for (int i = 0; i < 50; ++i) {
        pool.submit(
            [&] {
                std::lock_guard lock(m);
                workers.insert(std::this_thread::get_id());
            },
            [&] {
                EXPECT_EQ(self, std::this_thread::get_id());
                ++completed;
            });
    }
    EXPECT_EQ(0, completed);  // nothing completes until drained
    drainAll(pool);
    EXPECT_EQ(50, completed);
    EXPECT_EQ(0u, pool.pending());
    EXPECT_EQ(0u, workers.count(self));
}

TEST(WorkerPool, DrainingAllWaitsForTheWorkAndKeepsTheOrderItWasSubmittedIn) {
    WorkerPool pool(4);
    std::vector<std::string> order;
    // The first pieces are the slowest: they finish last but are handed over first, each after
    // the progress it posted.
    for (int i = 0; i < 8; ++i)
        pool.submit(
            [&pool, &order, i] {
                std::this_thread::sleep_for(std::chrono::milliseconds(5 * (8 - i)));
                pool.post([&order, i] { order.push_back("progress " + std::to_string(i)); });
            },
            [&order, i] { order.push_back("done " + std::to_string(i)); });
    const std::size_t ran = pool.drainAllInOrder();
    EXPECT_EQ(16u, ran);
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) {
        expected.push_back("progress " + std::to_string(i));
        expected.push_back("done " + std::to_string(i));
    }
    EXPECT_EQ(expected, order);
    EXPECT_EQ(0u, pool.pending());
}

// The caller wakes one sleeping worker per burst and the woken ones pass the wake on: every
// piece here waits until all four run at once, which only happens if all four were woken.
TEST(WorkerPool, ABurstOfWorkWakesEveryWorker) {
    WorkerPool pool(4);
    for (int round = 0; round < 3; ++round) {
        std::mutex m;
        std::condition_variable cv;
        int started = 0;
        std::atomic<int> together{0};
        for (int i = 0; i < 4; ++i)
            pool.submit(
                [&] {
                    std::unique_lock lock(m);
                    ++started;
                    cv.notify_all();
                    if (cv.wait_for(lock, std::chrono::seconds(5), [&] { return started == 4; }))
                        ++together;
                },
                {});
        pool.drainAllInOrder();
        EXPECT_EQ(4, together.load()) << "round " << round;
        // Let every worker fall asleep again before the next burst.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(WorkerPool, ThrowingWorkStillCompletes) {
    WorkerPool pool(1);
    bool done = false;
    pool.submit([] { throw std::runtime_error("boom"); }, [&] { done = true; });
    drainAll(pool);
    EXPECT_TRUE(done);
}

TEST(WorkerPool, DestructionWaitsForRunningWorkAndDropsTheRest) {
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    std::atomic<int> ran{0};
    int completions = 0;
    {
        WorkerPool pool(1);
        pool.submit(
            [&] {
                started = true;
                while (!release) std::this_thread::yield();
                ++ran;
            },
            [&] { ++completions; });
        for (int i = 0; i < 10; ++i) pool.submit([&] { ++ran; }, [&] { ++completions; });
        while (!started) std::this_thread::yield();
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release = true;
        });
        releaser.detach();
    }  // joins the busy worker; the ten queued tasks never start
    EXPECT_EQ(1, ran.load());
    EXPECT_EQ(0, completions);
}

}  // namespace
}  // namespace engine
