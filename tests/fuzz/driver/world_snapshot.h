#pragma once
// Shared by the fuzz targets that play on a whole world. Setting a world up costs far more than
// most inputs, so it is set up once per process and kept as bytes, and an input starts from those
// bytes put back. No trace of one input may reach the next, else a crash found after a run of
// inputs would not reproduce on its own; with OMBREVIA_FUZZ_FRESH_CHECK set (as the corpus
// replays run) each input checks that it starts from the kept bytes exactly, and runs twice and
// must end alike both times.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "ai/ai_saved_state.h"
#include "app/section_table.h"
#include "chimps/chimp_table.h"
#include "chimps/sector_map.h"
#include "engine/files/section_file.h"
#include "net/game_setup.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "ui/screen_manager.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"
#include "world/world_saved_state.h"

namespace fuzz {

inline bool fresh_check() {
    static const bool on = std::getenv("OMBREVIA_FUZZ_FRESH_CHECK") != nullptr;
    return on;
}

class WorldSnapshot {
public:
    template <typename T>
    void keep(T& object, const char* name) {
        static_assert(std::is_trivially_copyable_v<T>, "kept and put back as bytes");
        keep_bytes(&object, sizeof object, name);
    }

    // Every row a saved game loads into that is not inside an object kept already.
    void keep_rows(std::span<const SectionRow> rows) {
        for (const SectionRow& row : rows) {
            if (!row.destination) break;
            keep_bytes(row.destination, size_t(row.size), "section " + std::to_string(row.id()));
        }
    }

    // The whole game state a world holds: the objects a new world sets up and every row of a
    // saved game.
    void keep_game_state() {
        keep(world_map, "world map");
        keep(map_search, "map search");
        keep(map_rows, "map rows");
        keep(placement_undo, "placement undo");
        keep(fly_table, "flies");
        keep(veg_table, "vegetation");
        keep(structure_table, "structures");
        keep(chimp_table, "chimps");
        keep(tribe_table, "tribes");
        keep(players, "players");
        keep(sector_map, "sector map");
        keep(world_saved_state, "world state");
        keep(ai_saved_state, "lord state");
        keep(game_setup, "game set-up");
        keep(screen_manager, "screen manager");
        keep_rows(map_save_sections);
    }

    void take() {
        for (Kept& k : kept_)
            k.bytes.assign(k.at, k.at + k.size);
    }

    // Puts back what changed since the last restore: every byte, or with writes tracked only
    // the pages written (a run of them at a time) and the part pages at the ends of each object.
    void restore() {
        for (Kept& k : kept_) {
            if (!tracking_ || k.inner_begin == k.inner_end) {
                put_back(k, k.at, k.at + k.size);
                continue;
            }
            put_back(k, k.at, k.inner_begin);
            put_back(k, k.inner_end, k.at + k.size);
            for (size_t p = 0; p < k.written.size();) {
                if (!k.written[p]) {
                    ++p;
                    continue;
                }
                size_t end = p;
                while (end < k.written.size() && k.written[end])
                    k.written[end++] = 0;
                uint8_t* from = k.inner_begin + p * page_size_;
                uint8_t* to = k.inner_begin + end * page_size_;
                put_back(k, from, to);
                if (mprotect(from, size_t(to - from), PROT_READ) != 0) std::abort();
                p = end;
            }
        }
    }

    // Starts an input from the kept world; with the fresh check on, stops unless the world is
    // byte for byte the one taken.
    void begin_input() {
        restore();
        if (fresh_check()) require_unchanged("the previous input");
    }

    // From now on each whole page of a kept object is write-protected, and the first write to
    // it marks it for the next restore and lets the write through. An input that writes a few
    // rows of a large table then costs those rows to undo, not the table. Faults outside the
    // kept pages go to the handler installed before. Call once, right after take().
    void track_writes() {
        page_size_ = size_t(sysconf(_SC_PAGESIZE));
        for (Kept& k : kept_) {
            const uintptr_t begin = uintptr_t(k.at), end = begin + k.size;
            const uintptr_t first = (begin + page_size_ - 1) / page_size_ * page_size_;
            const uintptr_t last = end / page_size_ * page_size_;
            if (first >= last) continue;
            k.inner_begin = reinterpret_cast<uint8_t*>(first);
            k.inner_end = reinterpret_cast<uint8_t*>(last);
            k.written.assign((last - first) / page_size_, 0);
            if (mprotect(k.inner_begin, last - first, PROT_READ) != 0) std::abort();
        }
        tracked_ = this;
        tracking_ = true;
        struct sigaction action {};
        action.sa_sigaction = on_fault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGSEGV, &action, &previous_) != 0) std::abort();
    }

    // Marks every tracked page written and lets writes through unwatched until the next
    // restore: for a step about to write most of the world, where a fault a page would cost
    // more than putting everything back.
    void expect_writes_everywhere() {
        if (!tracking_) return;
        for (Kept& k : kept_) {
            if (k.inner_begin == k.inner_end) continue;
            std::fill(k.written.begin(), k.written.end(), uint8_t(1));
            if (mprotect(k.inner_begin, size_t(k.inner_end - k.inner_begin),
                         PROT_READ | PROT_WRITE) != 0)
                std::abort();
        }
    }

    // The name of the first kept range whose bytes are no longer those taken, or null.
    const char* first_difference() const {
        for (const Kept& k : kept_) {
            if (std::memcmp(k.at, k.bytes.data(), k.size) != 0) return k.name.c_str();
        }
        return nullptr;
    }

    // Stops unless the world is byte for byte the one taken.
    void require_unchanged(const char* after) const {
        if (const char* name = first_difference()) {
            std::fprintf(stderr, "%s changed %s\n", after, name);
            std::abort();
        }
    }

    // A hash of the kept objects as they are now.
    uint64_t digest() const {
        uint64_t h = 1469598103934665603ull;
        for (const Kept& k : kept_) {
            size_t i = 0;
            for (uint64_t word; i + 8 <= k.size; i += 8) {
                std::memcpy(&word, k.at + i, 8);
                h = (h ^ word) * 1099511628211ull;
            }
            for (; i < k.size; ++i)
                h = (h ^ k.at[i]) * 1099511628211ull;
        }
        return h;
    }

    // Whether nothing kept was written since the last restore. With writes tracked that is no
    // page written and the part pages at the ends as taken, which costs next to nothing.
    bool untouched() const {
        for (const Kept& k : kept_) {
            if (!tracking_ || k.inner_begin == k.inner_end) {
                if (!same(k, k.at, k.at + k.size)) return false;
                continue;
            }
            if (!same(k, k.at, k.inner_begin) || !same(k, k.inner_end, k.at + k.size)) return false;
            for (uint8_t w : k.written) {
                if (w) return false;
            }
        }
        return true;
    }

private:
    struct Kept {
        uint8_t* at;
        size_t size;
        std::string name;
        std::vector<uint8_t> bytes;
        // The whole pages inside the object, tracked for writes, and which were written.
        uint8_t* inner_begin = nullptr;
        uint8_t* inner_end = nullptr;
        std::vector<uint8_t> written;
    };

    void keep_bytes(void* object, size_t size, std::string name) {
        uint8_t* at = static_cast<uint8_t*>(object);
        for (const Kept& k : kept_) {
            if (at >= k.at && at + size <= k.at + k.size) return;
        }
        kept_.push_back({at, size, std::move(name), {}, nullptr, nullptr, {}});
    }

    static void put_back(const Kept& k, uint8_t* from, uint8_t* to) {
        std::memcpy(from, k.bytes.data() + (from - k.at), size_t(to - from));
    }
    static bool same(const Kept& k, const uint8_t* from, const uint8_t* to) {
        return std::memcmp(from, k.bytes.data() + (from - k.at), size_t(to - from)) == 0;
    }

    static void on_fault(int, siginfo_t* info, void*) {
        uint8_t* at = static_cast<uint8_t*>(info->si_addr);
        for (Kept& k : tracked_->kept_) {
            if (at < k.inner_begin || at >= k.inner_end) continue;
            const size_t p = size_t(at - k.inner_begin) / page_size_;
            if (k.written[p]) break;
            k.written[p] = 1;
            if (mprotect(k.inner_begin + p * page_size_, page_size_, PROT_READ | PROT_WRITE) == 0)
                return;
            break;
        }
        // A fault of the program's own: the access repeats under the handler from before.
        sigaction(SIGSEGV, &previous_, nullptr);
    }

    std::vector<Kept> kept_;
    bool tracking_ = false;
    static inline size_t page_size_ = 4096;
    static inline WorldSnapshot* tracked_ = nullptr;
    static inline struct sigaction previous_ {};
};

// Runs one input on the kept world. With the fresh check on, the input runs a second time from
// the kept world and must end as the first run did: what it does may depend on nothing but its
// own bytes.
template <typename Run>
void run_input(WorldSnapshot& world, Run run) {
    run();
    if (!fresh_check()) return;
    const uint64_t first = world.digest();
    run();
    if (world.digest() != first) {
        std::fprintf(stderr, "the same input ended otherwise when run again\n");
        std::abort();
    }
}

}  // namespace fuzz
