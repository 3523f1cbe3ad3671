// The tribe code on the 400-size castle map of the search benchmarks. A tribe of archers stands
// in a square block south of the castle; each case sets up what it needs with `TribeBench` and
// times one operation.
//
// Moving a tribe (10, 100 and 1,000 members): one move to a point below the block, from the
// same places every time (the members are sent but not walked). The tiles it visits are those
// of its flood and of the members' routes; beside it the floor, a plain flood over as many
// tiles from the same target. Compare the time per tile of the two (aim: at most 1.5 times the
// floor's).
//
// The tribe tick with every one of the 1,249 tribe rows in use by a human player's band of
// eight archers standing about the map: one tick per iteration, the turn moving on so that the
// 32-tick rechecks take their turns as in a game.
//
// A walk over a full member set (all 10,000 rows), through the record's walk and through the
// table's member walk, beside the floor: a plain scan of the set's words that adds up the rows of
// the bits it finds (aim: at most 1.25 times the floor's time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "bench/search_floor.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "world/logic_bits.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kBlockX = 185, kBlockY = 225;  // between the castle and the river
constexpr int32_t kTargetX = 200, kTargetY = 300;

// A fresh castle map with one tribe of n archers of player 1 in a square block; the tribe's row.
struct TribeBench {
    int32_t tribe = 0;

    explicit TribeBench(int32_t n) {
        bench_floor::paint_castle_map();
        const auto side = int32_t(std::ceil(std::sqrt(double(n))));
        for (int32_t i = 0; i < n; ++i) {
            const int32_t x = kBlockX + i % side, y = kBlockY + i / side;
            const int32_t row = chimp_table.create_chimp(1, 1, x * 8, y * 8, 8, CHIMP_ARCHER);
            chimp_table[row].status = CHIMP_STATUS_ALIVE;
            chimp_table[row].shared_selection = 1;
        }
        tribe = tribe_table.reserve_tribe_row(1);
        tribe_table.form_selection_tribe(1, tribe);
    }

    // The tiles one move visits: its flood (replayed alone to count them) and the members'
    // routes, counted by their length (on open ground they are straight walks).
    int64_t tiles_of_move() const {
        tribe_table.move_tribe_to(tribe, kTargetX, kTargetY, 0, 0, 0);
        int64_t route_tiles = 0;
        for_each_member([&](const Chimp& c) { route_tiles += c.route_length; });
        return flood_tiles() + route_tiles;
    }

    // The tiles the move's flood takes: every tile up to the farthest member's step count.
    int64_t flood_tiles() const {
        map_search.search_path_to_tile(kTargetX, kTargetY, -1, -1, kTileCount, 0);
        int32_t farthest = 0;
        for_each_member([&](const Chimp& c) {
            farthest =
                std::max<int32_t>(farthest, world_map.step_distance_layer[size_t(c.tile_index)]);
        });
        int64_t n = 0;
        for (int32_t i = 0; i < map_search.queue_write; ++i)
            n += world_map.step_distance_layer[size_t(map_search.queue_tiles[size_t(i)])] <=
                 farthest;
        return n;
    }

    template <typename F>
    void for_each_member(F f) const {
        const Tribe& t = tribe_table.rows[size_t(tribe)];
        for (int32_t c = 1; c < kChimpRows; ++c)
            if (t.has_member(c)) f(chimp_table[c]);
    }
};

void BM_MoveTribe(benchmark::State& state) {
    TribeBench bench(int32_t(state.range(0)));
    const int64_t tiles = bench.tiles_of_move();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            tribe_table.move_tribe_to(bench.tribe, kTargetX, kTargetY, 0, 0, 0));
    state.counters["tiles"] = double(tiles);
    state.counters["tiles/s"] =
        benchmark::Counter(double(tiles), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MoveTribe)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The floor beside it: a plain flood from the target over as many tiles as the move visits.
void BM_MoveTribeFloor(benchmark::State& state) {
    TribeBench bench(int32_t(state.range(0)));
    const int64_t tiles = bench.tiles_of_move();
    bench_floor::PlainFlood flood;
    int64_t taken = 0;
    for (auto _ : state)
        taken += flood.run(kTargetX, kTargetY, -1, tiles);
    state.counters["tiles"] = double(tiles);
    state.counters["tiles/s"] = benchmark::Counter(double(taken), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MoveTribeFloor)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

constexpr int32_t kBandSize = 8;

// Every tribe row in use by player 1 (a human), each a band of archers standing on every other
// open tile south of the castle, settled and in no stance that searches.
void fill_tribe_table() {
    bench_floor::paint_castle_map();
    net_session.slot_player_ids[1] = 101;
    int32_t x = 0, y = 220;
    // The next open tile of the scan, every other column and row.
    const auto next_spot = [&] {
        for (;;) {
            const int32_t at_x = x, at_y = y;
            x += 2;
            if (x >= kMapWidth) x = 0, y = (y + 2) % kMapRows;
            if (!is_on_diamond(at_x, at_y)) continue;
            const uint32_t logic = world_map.logic_layer[size_t(map_rows.tile_index(at_x, at_y))];
            if (!(logic & (LOGIC_BLOCKED | LOGIC_WALL))) return std::pair{at_x, at_y};
        }
    };
    for (int32_t row = 1; row < kTribeRows; ++row) {
        const int32_t t = tribe_table.alloc_tribe(1);
        for (int32_t i = 0; i < kBandSize; ++i) {
            const auto [cx, cy] = next_spot();
            const int32_t c = chimp_table.create_chimp(1, 1, cx * 8, cy * 8, 8, CHIMP_ARCHER);
            if (c == 0) break;
            chimp_table[c].status = CHIMP_STATUS_ALIVE;
            tribe_table.add_chimp_to_tribe(c, t);
        }
        tribe_table.rows[size_t(t)].step = 100;
    }
}

void BM_UpdateTribes(benchmark::State& state) {
    fill_tribe_table();
    int64_t tribes = 0;
    for (int32_t row = 1; row < kTribeRows; ++row)
        tribes += tribe_table.rows[size_t(row)].state == TRIBE_STATE_IN_USE;
    for (auto _ : state) {
        tribe_table.update_tribes();
        ++game_session.turn;
    }
    state.counters["tribes"] = double(tribes);
    state.counters["tribes/s"] =
        benchmark::Counter(double(tribes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_UpdateTribes)->Unit(benchmark::kMicrosecond);

// A tribe in row 1 whose member set holds every chimp row but the scratch row 0.
void fill_member_set() {
    construct_global_objects();
    Tribe& t = tribe_table.rows[1];
    t.state = TRIBE_STATE_IN_USE;
    t.members.fill(0xffff);
    t.members[0] = 0xfffe;
    t.member_count = int16_t(kChimpRows - 1);
    t.scan_start = 0;
}

void BM_MemberWalkRecord(benchmark::State& state) {
    fill_member_set();
    const Tribe& t = tribe_table.rows[1];
    for (auto _ : state) {
        int64_t sum = 0;
        t.for_each_member([&](int32_t m) {
            sum += m;
            return true;
        });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kChimpRows - 1));
}
BENCHMARK(BM_MemberWalkRecord);

void BM_MemberWalkTable(benchmark::State& state) {
    fill_member_set();
    for (auto _ : state) {
        int64_t sum = 0;
        TribeMemberWalk walk{1};
        while (const int32_t m = tribe_table.next_tribe_member(walk))
            sum += m;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kChimpRows - 1));
}
BENCHMARK(BM_MemberWalkTable);

// The floor: every word of the set, every bit of the word.
void BM_MemberWordScanFloor(benchmark::State& state) {
    fill_member_set();
    const auto& words = tribe_table.rows[1].members;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t w = 0; w < kTribeMemberWords; ++w) {
            const uint32_t bits = words[size_t(w)];
            for (int32_t b = 0; b < 16; ++b)
                if (bits >> b & 1) sum += w * 16 + b;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kChimpRows - 1));
}
BENCHMARK(BM_MemberWordScanFloor);

}  // namespace

BENCHMARK_MAIN();
