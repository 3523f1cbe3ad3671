#pragma once
// A few threads kept for work that splits into independent parts, such as the map view's bands
// of one frame. The caller takes part: `run` hands out the parts to the pool's threads and its
// own, and returns when every part is done. A pool of one thread runs everything on the caller.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    // `threads` counts the caller: 1 keeps no thread of its own.
    explicit WorkerPool(int32_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int32_t threads() const { return int32_t(workers_.size()) + 1; }
    // Calls part(i) once for every i in 0 .. parts - 1, on any of the threads, and waits for all.
    void run(int32_t parts, const std::function<void(int32_t)>& part);

    // The threads a pool for drawing should have: the cores this process may use, at most eight.
    static int32_t threads_for_drawing();

private:
    void work();
    // Takes parts until none are left; true when this thread finished the last one.
    bool take_parts();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int32_t)>* part_ = nullptr;
    int32_t parts_ = 0, next_ = 0, finished_ = 0;
    uint64_t round_ = 0;
    bool stopping_ = false;
};
