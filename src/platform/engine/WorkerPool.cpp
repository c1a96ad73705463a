// Worker threads with a main-thread completion queue.
#include "platform/engine/WorkerPool.h"

#include <algorithm>

namespace engine {

namespace {
// The order of the work a worker thread is running, so that what it posts (progress) sorts
// with that work. Other threads post with a fresh order.
thread_local std::uint64_t tCurrentOrder = 0;
thread_local bool tInWork = false;
}  // namespace

WorkerPool::WorkerPool(std::size_t threads) {
    if (threads == 0)
        threads = std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4);
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::submit(Task work, Task done) {
    ++inFlight_;  // before the work can finish and its completion be drained
    bool wake;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({nextOrder_++, std::move(work), std::move(done)});
        // Waking a worker costs the caller a system call, so it is paid only when someone is
        // asleep and no wake is on its way already: the woken worker passes the wake on while
        // work is left (see run()), so a burst of loads from the main thread pays for one.
        wake = idle_ > 0 && !waking_;
        if (wake) waking_ = true;
    }
    if (wake) wake_.notify_one();
}

void WorkerPool::post(Task done) {
    ++inFlight_;
    const std::uint64_t order = tInWork ? tCurrentOrder : nextOrder_++;
    std::lock_guard lock(doneMutex_);
    completions_.push_back({order, queued_++, std::move(done)});
}

std::size_t WorkerPool::runCompletions(std::vector<Completion>& ready) {
    for (auto& c : ready)
        if (c.done) c.done();
    return ready.size();
}

std::size_t WorkerPool::drainCompletions() {
    std::vector<Completion> ready;
    {
        std::lock_guard lock(doneMutex_);
        ready.swap(completions_);
    }
    inFlight_ -= ready.size();
    return runCompletions(ready);
}

std::size_t WorkerPool::drainAllInOrder() {
    {
        std::unique_lock lock(mutex_);
        idleWork_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
    }
    // Every finished piece queued its completion before it stopped counting as running.
    std::vector<Completion> ready;
    {
        std::lock_guard lock(doneMutex_);
        ready.swap(completions_);
    }
    inFlight_ -= ready.size();
    // Ties keep the order they were queued in: a piece's progress reports before its
    // completion. The batch arrives nearly sorted (workers finish roughly in turn), so it is
    // checked before it is sorted, and only small keys move, not the completions.
    const auto before = [&ready](std::size_t a, std::size_t b) {
        return ready[a].order != ready[b].order ? ready[a].order < ready[b].order
                                                : ready[a].queued < ready[b].queued;
    };
    std::vector<std::uint32_t> turn(ready.size());
    for (std::uint32_t i = 0; i < turn.size(); ++i) turn[i] = i;
    if (!std::is_sorted(turn.begin(), turn.end(), before))
        std::sort(turn.begin(), turn.end(), before);
    for (std::uint32_t i : turn)
        if (ready[i].done) ready[i].done();
    return ready.size();
}

std::size_t WorkerPool::pending() const {
    return inFlight_.load();
}

std::size_t WorkerPool::readyCompletions() const {
    std::lock_guard lock(doneMutex_);
    return completions_.size();
}

std::size_t WorkerPool::unfinishedWork() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + running_;
}

void WorkerPool::run() {
    tInWork = true;
    bool finishedOne = false;  // the last piece of work is done and its completion queued
    for (;;) {
        Job job;
        bool wakeAnother;
        {
            std::unique_lock lock(mutex_);
            if (finishedOne) {
                --running_;
                // Only the last piece of a burst wakes a thread waiting for all of them: one
                // wake per frame for drainAllInOrder instead of one per piece.
                if (queue_.empty() && running_ == 0) idleWork_.notify_all();
            }
            while (!stopping_ && queue_.empty()) {
                ++idle_;
                wake_.wait(lock);
                --idle_;
                waking_ = false;  // the wake arrived (or another worker took its place)
            }
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            ++running_;
            wakeAnother = !queue_.empty() && idle_ > 0 && !waking_;
            if (wakeAnother) waking_ = true;
        }
        if (wakeAnother) wake_.notify_one();
        tCurrentOrder = job.order;
        // Work reports its own failures through its completion; a throw must not end the thread.
        try {
            if (job.work) job.work();
        } catch (...) {
        }
        {
            std::lock_guard lock(doneMutex_);
            completions_.push_back({job.order, queued_++, std::move(job.done)});
        }
        finishedOne = true;
    }
}

}  // namespace engine
