#include "engine/core/worker_pool.h"

#include <algorithm>

#include "platform/os.h"

WorkerPool::WorkerPool(int32_t threads) {
    for (int32_t i = 1; i < threads; ++i)
        workers_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

int32_t WorkerPool::threads_for_drawing() {
    // The cores this process may use, not the machine's: more drawing threads than cores only
    // take turns, and every band waits for the slowest.
    return std::clamp<int32_t>(platform::processor_count(), 1, 8);
}

bool WorkerPool::take_parts() {
    std::unique_lock lock(mutex_);
    bool last = false;
    while (next_ < parts_) {
        const int32_t i = next_++;
        const std::function<void(int32_t)>& part = *part_;
        lock.unlock();
        part(i);
        lock.lock();
        last = ++finished_ == parts_;
    }
    return last;
}

void WorkerPool::work() {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
            if (stopping_) return;
            seen = round_;
        }
        if (take_parts()) done_.notify_all();
    }
}

void WorkerPool::run(int32_t parts, const std::function<void(int32_t)>& part) {
    if (parts <= 0) return;
    if (workers_.empty() || parts == 1) {
        for (int32_t i = 0; i < parts; ++i)
            part(i);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        part_ = &part;
        parts_ = parts;
        next_ = finished_ = 0;
        ++round_;
    }
    wake_.notify_all();
    take_parts();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return finished_ == parts_; });
    part_ = nullptr;
    parts_ = 0;
}
