// The desync check's costs with every table full of varied bytes.
//
// A full state checksum (every category, every object) beside its floor: a plain 32-bit word sum
// of the same bytes, read through the same object pointers. Aims: within 1.3 times the floor, and
// under a fifth of the 25 ms game tick.
//
// One repair step as the host at the budget of 40,000 bytes: the records of the chimps that
// differ on another machine are packed and sent until the budget is passed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "app/win_main.h"
#include "net/net_session.h"
#include "net/state_checksums.h"
#include "platform/session_memory.h"
#include "rules/desync_check.h"
#include "ui/screen_manager.h"

namespace {

constexpr int32_t kHost = 11, kPeer = 22;

// The stored bytes an object's checksum reads, by category; 0 for the layers and zones, which
// are walked by chunk or hold none.
constexpr std::array<int32_t, SPLINTER_CATEGORY_COUNT> kRecordBytes = {
    1168, 812, 156, 1672, 14836, 0, 0, 232, 1600, 516, 2000, 0, 28056, 3840};

void fill_noise(uint8_t* bytes, int32_t count, std::mt19937& rng) {
    for (int32_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(rng());
}

// Every object and layer chunk the checksums read, filled with noise.
void fill_tables() {
    construct_global_objects();
    std::mt19937 rng(5);
    for (int32_t c = 0; c < SPLINTER_CATEGORY_COUNT; ++c) {
        const SplinterCategory& k = splinter_categories[size_t(c)];
        for (int32_t o = 0; o < k.object_count; ++o) {
            const int32_t bytes =
                c == SPLINTER_GAM ? game_element_size(o) : kRecordBytes[size_t(c)];
            if (uint8_t* r = bytes ? k.object_bytes(o) : nullptr) fill_noise(r, bytes, rng);
        }
    }
    for (int32_t layer = 0; layer < kChecksumLayerCount; ++layer)
        for (int32_t chunk = 0; chunk < 128; ++chunk)
            if (uint8_t* bytes = layer_chunk_bytes(layer, chunk))
                fill_noise(bytes, kLayerChunkBytes, rng);
}

uint32_t word_sum(const uint8_t* bytes, int32_t count) {
    uint32_t sum = 0;
    for (int32_t i = 0; i + 4 <= count; i += 4) {
        uint32_t word;
        std::memcpy(&word, bytes + i, 4);
        sum += word;
    }
    return sum;
}

void BM_StateChecksums(benchmark::State& state) {
    fill_tables();
    for (auto _ : state) {
        net_session.compute_state_checksums(1);
        benchmark::DoNotOptimize(net_session.reported_checksums[0]);
    }
}
BENCHMARK(BM_StateChecksums)->Unit(benchmark::kMillisecond);

// The floor: the same bytes, summed word by word.
void BM_StateChecksumsFloor(benchmark::State& state) {
    fill_tables();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t c = 0; c < SPLINTER_CATEGORY_COUNT; ++c) {
            const SplinterCategory& k = splinter_categories[size_t(c)];
            for (int32_t o = 0; o < k.object_count; ++o) {
                const int32_t bytes =
                    c == SPLINTER_GAM ? game_element_size(o) : kRecordBytes[size_t(c)];
                if (const uint8_t* r = bytes ? k.object_bytes(o) : nullptr)
                    sum += word_sum(r, bytes);
            }
        }
        for (int32_t layer = 0; layer < kChecksumLayerCount; ++layer)
            for (int32_t chunk = 0; chunk < 128; ++chunk)
                if (const uint8_t* bytes = layer_chunk_bytes(layer, chunk))
                    sum += word_sum(bytes, kLayerChunkBytes);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StateChecksumsFloor)->Unit(benchmark::kMillisecond);

// The host of a game of two in its repair, with every chimp differing on the other machine; the
// other machine is not on the wire, so the records go nowhere.
void BM_ResyncStep(benchmark::State& state) {
    fill_tables();
    platform::MemoryNetwork network;
    NetSession& n = net_session;
    n.transport = network.join(kHost);
    n.net_mode = NET_MODE_NETWORK;
    n.local_player_id = kHost;
    n.is_host = 1;
    n.local_slot = n.host_slot = 1;
    n.slot_player_ids[1] = kHost;
    n.slot_player_ids[2] = kPeer;
    screen_manager.current_view = VIEW_GAME;
    n.compute_state_checksums(1);
    n.splinter_flags.fill(0);
    n.splinter_flags[SPLINTER_CHI] = 1;
    for (int32_t o = 0; o < splinter_categories[SPLINTER_CHI].object_count; ++o)
        object_checksums.row(SPLINTER_CHI, 2)[o] = object_checksums.row(SPLINTER_CHI, 1)[o] + 1;
    int64_t bytes = 0;
    for (auto _ : state) {
        n.splinter_state = SPLINTER_STATE_RESYNC;
        n.resync_category = n.resync_object = n.resync_chunk = 0;
        n.resync_budget = 40000;
        n.resync_progress = 0;
        n.step_acks.fill(1);
        run_desync_step();
        bytes += n.resync_progress;
    }
    state.SetBytesProcessed(bytes);
    n.transport = nullptr;
}
BENCHMARK(BM_ResyncStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
