// Combat's hot loops. A crossbowman's search of a full enemy list (2,500 spearmen in range, in no
// order of distance), as time per call and per candidate, beside the floor: a plain loop that
// scores the same list by distance alone. The search also takes a line of flight for each
// candidate that improves its best score; they are counted ("lines") and timed on their own, so
// that the list walk can be set against the floor without them. And the rebuild of a player's
// enemy list over a full table of 9,998 chimps, beside one pass reading the same fields.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kCentre = 200;
constexpr int32_t kListed = 2500;
constexpr int32_t kReach = 50;  // every listed enemy stands within this many tiles

void open_map() {
    construct_global_objects();
    world_map.reset_world();
    world_map.set_map_size(400);
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
    players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
}

int32_t put(int32_t player, int32_t x, int32_t y, int32_t type) {
    const int32_t row = chimp_table.create_chimp(player, player, x * 8, y * 8, 8, type);
    if (row) chimp_table[row].status = CHIMP_STATUS_ALIVE;
    return row;
}

// The crossbowman (row returned) and player 2's spearmen round him, listed for player 1.
int32_t fill_enemy_list() {
    open_map();
    const int32_t shooter = put(1, kCentre, kCentre, CHIMP_XBOWMAN);
    std::mt19937 rng(2500);
    std::uniform_int_distribution<int32_t> d(-kReach, kReach);
    for (int32_t placed = 0; placed < kListed;) {
        const int32_t dx = d(rng), dy = d(rng);
        if (dx * dx + dy * dy > kReach * kReach || (dx == 0 && dy == 0)) continue;
        if (put(2, kCentre + dx, kCentre + dy, CHIMP_SPEARMAN)) ++placed;
    }
    chimp_table.rebuild_player_enemy_list(1);
    return shooter;
}

// The lines of flight one search takes: one per candidate that improves the best score, which
// for a list of one type with no marks follows the distance alone.
int32_t lines_per_search(int32_t shooter) {
    const Chimp& c = chimp_table[shooter];
    int32_t best = INT32_MAX, lines = 0;
    for (int32_t i = 0; i < players.enemy_list_count(1); ++i) {
        const Chimp& t = chimp_table[players[1].enemy_list[size_t(i)]];
        const int32_t s =
            std::max(std::abs(t.pixel_x - c.pixel_x), std::abs(t.pixel_y - c.pixel_y));
        if (s < best) best = s, ++lines;
    }
    return lines;
}

void per_candidate(benchmark::State& state, int32_t candidates) {
    state.counters["per_candidate"] =
        benchmark::Counter(double(state.iterations()) * candidates,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RangedAttackSearch(benchmark::State& state) {
    const int32_t shooter = fill_enemy_list();
    Chimp& c = chimp_table[shooter];
    for (auto _ : state) {
        c.target_type = 3;
        benchmark::DoNotOptimize(chimp_table.chimp_ranged_attack(shooter));
        // The pick is marked; unmark it so that every search sees the same list.
        Chimp& t = chimp_table[c.shot_target];
        t.targeted = 0, t.marked_by = 0;
    }
    per_candidate(state, players.enemy_list_count(1));
    state.counters["lines"] = lines_per_search(shooter);
}
BENCHMARK(BM_RangedAttackSearch)->Unit(benchmark::kMicrosecond);

// The floor: the list walked once, each live entry scored by distance, the best kept.
void BM_RangedAttackFloor(benchmark::State& state) {
    const int32_t shooter = fill_enemy_list();
    const Chimp& c = chimp_table[shooter];
    const PlayerRecord& rec = players[1];
    for (auto _ : state) {
        int32_t best = INT32_MAX, pick = 0;
        const int32_t count = players.enemy_list_count(1);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t e = rec.enemy_list[size_t(i)];
            const Chimp& t = chimp_table[e];
            if (t.dying || t.serial != chimp_table.enemy_serial(1, i)) continue;
            const int32_t dx = c.pixel_x / 8 - t.pixel_x / 8, dy = c.pixel_y / 8 - t.pixel_y / 8;
            if (dx * dx + dy * dy > 54 * 54) continue;
            const int32_t s =
                std::max(std::abs(t.pixel_x - c.pixel_x), std::abs(t.pixel_y - c.pixel_y));
            if (s < best) best = s, pick = e;
        }
        benchmark::DoNotOptimize(pick);
    }
    per_candidate(state, players.enemy_list_count(1));
}
BENCHMARK(BM_RangedAttackFloor)->Unit(benchmark::kMicrosecond);

// One line of flight as the search takes it, over the candidates in list order.
void BM_LineOfFlight(benchmark::State& state) {
    const int32_t shooter = fill_enemy_list();
    const Chimp& c = chimp_table[shooter];
    int32_t i = 0;
    for (auto _ : state) {
        const Chimp& t = chimp_table[players[1].enemy_list[size_t(i)]];
        benchmark::DoNotOptimize(fly_table.check_line_of_flight(
            c.pixel_x, c.pixel_y, c.z + c.jump + 30, t.pixel_x, t.pixel_y, t.z + t.jump + 26));
        i = i + 1 == kListed ? 0 : i + 1;
    }
}
BENCHMARK(BM_LineOfFlight)->Unit(benchmark::kNanosecond);

// Every usable row in use: eight players on eight teams, a mix of troops, workers and engines.
void fill_table() {
    open_map();
    constexpr int16_t kTypes[] = {CHIMP_PEASANT, CHIMP_ARCHER,  CHIMP_SPEARMAN, CHIMP_WOODCUTTER,
                                  CHIMP_DEER,    CHIMP_MACEMAN, CHIMP_CATAPULT, CHIMP_LORD};
    std::mt19937 rng(9998);
    std::uniform_int_distribution<int32_t> d(-120, 120);
    for (int32_t i = 0; i < kLastUsableChimpRow; ++i) {
        const int32_t row = put(1 + i % 8, kCentre + d(rng), kCentre + d(rng), kTypes[(i / 8) % 8]);
        if (row && i % 3 == 0) chimp_table[row].fighter = 1;
        if (row && chimp_table[row].type == CHIMP_CATAPULT) chimp_table[row].crew = 2;
    }
}

void BM_RebuildEnemyList(benchmark::State& state) {
    fill_table();
    for (auto _ : state)
        benchmark::DoNotOptimize(chimp_table.rebuild_player_enemy_list(1));
    state.counters["rows"] = chimp_table.row_limit;
}
BENCHMARK(BM_RebuildEnemyList)->Unit(benchmark::kMicrosecond);

// The floor: one pass over the rows reading the fields the rebuild reads, listing the enemies.
void BM_RebuildEnemyListFloor(benchmark::State& state) {
    fill_table();
    static std::array<int16_t, kEnemyListSize> list;
    static std::array<int32_t, kEnemyListSize> serials;
    for (auto _ : state) {
        int32_t listed = 0, fighters = 0, near = 0;
        for (int32_t row = 1; row < chimp_table.row_limit; ++row) {
            const Chimp& c = chimp_table[row];
            if (c.status != CHIMP_STATUS_ALIVE || c.dying || c.inside_building) continue;
            if (players.same_team(c.player, 1)) continue;
            if (c.type == CHIMP_TRADER || (chimp_type_is_engine(c.type) && c.crew <= 0)) continue;
            fighters += c.fighter;
            near += std::max(std::abs(c.tile_x - kCentre), std::abs(c.tile_y - kCentre)) <= 60;
            const size_t slot = size_t(listed < kEnemyListSize - 1 ? listed++ : row % 2500);
            list[slot] = int16_t(row);
            serials[slot] = c.serial;
        }
        benchmark::DoNotOptimize(fighters + near);
        benchmark::DoNotOptimize(list.data());
        benchmark::DoNotOptimize(serials.data());
    }
    state.counters["rows"] = chimp_table.row_limit;
}
BENCHMARK(BM_RebuildEnemyListFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
