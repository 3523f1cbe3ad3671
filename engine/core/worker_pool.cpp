#include "engine/core/worker_pool.h"

#include <algorithm>

#include "platform/os.h"

namespace {

constexpr uint64_t kPartBits = 16, kPartMask = (uint64_t(1) << kPartBits) - 1;
// A round's parts, at most this many.
constexpr int32_t kMostParts = int32_t(kPartMask);

uint64_t round_word(uint32_t round, int32_t parts, int32_t next) {
    return uint64_t(round) << (2 * kPartBits) | uint64_t(parts) << kPartBits | uint64_t(next);
}

// How long the caller looks for the last part to end before it sleeps: the parts of a round are
// meant to end together, and waking a sleeping thread costs more than this.
constexpr int32_t kSpinsBeforeSleep = 4000;

inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

WorkerPool::WorkerPool(int32_t threads) {
    for (int32_t i = 1; i < threads; ++i)
        workers_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    stopping_.store(true, std::memory_order_relaxed);
    round_.fetch_add(1, std::memory_order_release);
    round_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

int32_t WorkerPool::threads_for_drawing() {
    // The cores this process may use, not the machine's: more drawing threads than cores only
    // take turns, and every band waits for the slowest.
    return std::clamp<int32_t>(platform::processor_count(), 1, 8);
}

void WorkerPool::take_parts(uint32_t round) {
    uint64_t word = next_.load(std::memory_order_acquire);
    for (;;) {
        if (uint32_t(word >> (2 * kPartBits)) != round) return;
        const auto parts = int32_t((word >> kPartBits) & kPartMask);
        const auto i = int32_t(word & kPartMask);
        if (i >= parts) return;
        if (!next_.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel,
                                         std::memory_order_acquire))
            continue;
        // Part i is this thread's: the round cannot end, nor the next one begin, before it is
        // done, so the part's function is this round's.
        (*part_.load(std::memory_order_relaxed))(i);
        if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) finished_.notify_one();
        word = next_.load(std::memory_order_acquire);
    }
}

void WorkerPool::work() {
    uint32_t seen = 0;
    for (;;) {
        round_.wait(seen, std::memory_order_acquire);
        if (stopping_.load(std::memory_order_relaxed)) return;
        seen = round_.load(std::memory_order_acquire);
        take_parts(seen);
    }
}

void WorkerPool::run(int32_t parts, const std::function<void(int32_t)>& part) {
    if (parts <= 0) return;
    if (workers_.empty() || parts == 1 || parts > kMostParts) {
        for (int32_t i = 0; i < parts; ++i)
            part(i);
        return;
    }
    const uint32_t round = round_.load(std::memory_order_relaxed) + 1;
    part_.store(&part, std::memory_order_relaxed);
    finished_.store(0, std::memory_order_relaxed);
    next_.store(round_word(round, parts, 0), std::memory_order_release);
    round_.store(round, std::memory_order_release);
    round_.notify_all();
    take_parts(round);
    for (int32_t spins = 0;; ++spins) {
        const int32_t done = finished_.load(std::memory_order_acquire);
        if (done == parts) break;
        if (spins < kSpinsBeforeSleep) {
            spin_pause();
        } else {
            finished_.wait(done, std::memory_order_acquire);
        }
    }
    part_.store(nullptr, std::memory_order_relaxed);
}
