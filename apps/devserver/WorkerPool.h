// The HTTP server's workers: one per connection being served, made as connections need them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace devserver {

// The HTTP layer serves a connection on one worker for as long as it stays open, idle
// keep-alive time included, so a fixed pool of a few workers lets a handful of idle clients
// stall everyone else. This pool starts another worker whenever none is free, up to
// `maxWorkers`; past that, connections wait for a worker in arrival order.
class WorkerPool : public httplib::TaskQueue {
public:
    explicit WorkerPool(std::size_t maxWorkers) : maxWorkers_(maxWorkers) {}
    ~WorkerPool() override { shutdown(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;
    std::size_t workers() const;

private:
    void work();

    const std::size_t maxWorkers_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace devserver
