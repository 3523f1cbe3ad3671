#pragma once
// A few threads kept for work that splits into independent parts, such as the map view's bands
// of one frame. The caller takes part: `run` hands out the parts to the pool's threads and its
// own, and returns when every part is done. A pool of one thread runs everything on the caller.
#include <atomic>
#include <cstdint>
#include <functional>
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
    // Takes parts of round `round` until none are left.
    void take_parts(uint32_t round);

    std::vector<std::thread> workers_;
    // The parts are handed out without a lock: a woken thread takes its first part at once
    // instead of queueing behind the others for a mutex. `next_` holds the round in its high
    // word, the parts in the next 16 bits and the next part in the low 16, so that a thread
    // woken late for a round that has ended takes nothing from the one after it.
    std::atomic<uint64_t> next_{0};
    std::atomic<uint32_t> round_{0};  // the threads sleep on it between rounds
    std::atomic<int32_t> finished_{0};
    std::atomic<const std::function<void(int32_t)>*> part_{nullptr};
    std::atomic<bool> stopping_{false};
};
