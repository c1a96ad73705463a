// A small fixed pool of threads for blocking work (file reads, inflating, decoding) whose
// results are handed back to the main thread, which collects them once per frame.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
public:
    using Task = std::function<void()>;

    // `threads` of 0 picks a small number from the machine (at least one, at most four).
    explicit WorkerPool(std::size_t threads = 0);
    // Finishes the task each thread is running, drops the queued ones and their completions.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `work` on a worker, then queues `done` to run on the main thread at the next
    // drainCompletions(). Either may be empty.
    void submit(Task work, Task done);
    // Any thread (a worker, typically): queues `done` to run at the next drainCompletions().
    void post(Task done);
    // Main thread: runs the completions of finished work, in the order they finished. Returns
    // how many ran. Completions submitted while draining run at the next call.
    std::size_t drainCompletions();
    // Main thread: waits until every piece of work submitted so far has finished, then runs
    // all completions in the order the work was submitted (a piece's progress reports before
    // its own completion), so the result does not depend on the machine's speed or on which
    // worker finished first. Returns how many ran.
    std::size_t drainAllInOrder();

    std::size_t threadCount() const { return threads_.size(); }
    // Work submitted and whose completion has not run yet.
    std::size_t pending() const;
    // Completions waiting for the next drainCompletions().
    std::size_t readyCompletions() const;
    // Work queued or running on a worker right now.
    std::size_t unfinishedWork() const;

private:
    struct Job {
        std::uint64_t order;
        Task work;
        Task done;
    };
    struct Completion {
        std::uint64_t order;   // that of the work it belongs to
        std::uint64_t queued;  // when it was queued, among all completions
        Task done;
    };
    void run();
    std::size_t runCompletions(std::vector<Completion>& ready);

    // The queue and the workers' state. Finished work's completions sit behind a lock of
    // their own, so handing over does not wait for workers taking work, nor they for it.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idleWork_;  // signalled when the last running piece finishes
    std::deque<Job> queue_;
    std::size_t running_ = 0;
    std::size_t idle_ = 0;  // workers waiting for work: only then does a submit wake one
    bool waking_ = false;   // a wake was sent and no sleeping worker has returned since
    bool stopping_ = false;
    mutable std::mutex doneMutex_;
    std::vector<Completion> completions_;
    std::uint64_t queued_ = 0;  // completions queued so far (behind doneMutex_)
    std::atomic<std::uint64_t> nextOrder_{0};
    std::atomic<std::size_t> inFlight_{0};
    std::vector<std::thread> threads_;
};

}  // namespace engine
