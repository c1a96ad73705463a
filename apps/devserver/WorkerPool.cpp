// A worker pool that grows with the connections it serves.
#include "WorkerPool.h"

namespace devserver {

void WorkerPool::enqueue(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(fn));
    // An idle worker still counts as idle until it wakes, so the queue length is compared too:
    // with one idle worker and two queued jobs, 1 < 2 starts another thread.
    if (idle_ < jobs_.size() && threads_.size() < maxWorkers_)
        threads_.emplace_back([this] { work(); });
    else
        ready_.notify_one();
}

void WorkerPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Joining happens outside the lock, which the workers need to finish. Jobs already queued
        // are still run, and a second call finds no threads left to join.
        threads.swap(threads_);
    }
    ready_.notify_all();
    for (auto& t : threads) t.join();
}

std::size_t WorkerPool::workers() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) return;  // stopping, nothing left to serve
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace devserver
