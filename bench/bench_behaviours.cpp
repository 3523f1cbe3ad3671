// The behaviour routines in a full town: eight players, each with a keep and campground, ten
// woodcutter's huts among trees and a goods yard; 5,000 woodcutters at every point of their cycle
// (at the hut, walking to a tree, felling, cutting, carrying, sawing, delivering, walking back,
// idle) and 2,000 peasants at the campgrounds. The table runs 300 ticks before timing starts,
// so that every man is well into his cycle. Time per chimp tick (the structures' and the
// vegetation's ticks and the tallies' reset run between, untimed).
//
// The floor: the same table, run on with every routine replaced by one that does nothing; the
// tick's own work (clocks, facing, the pre-step, walking the routes) stays. Aim: within 1.5x.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "app/win_main.h"
#include "behaviours/behaviour_table.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/screen_manager.h"
#include "world/map_search.h"
#include "world/veg_record.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kPlayers = 8;
constexpr int32_t kWorkersEach = 625, kPeasantsEach = 250;
constexpr int32_t kHutsEach = 10, kTreesEach = 150;
constexpr int32_t kBuildKeep = 61, kBuildWoodcutter = 51, kBuildYard = 52;
constexpr int32_t kWarmUpTicks = 300;
// Woodcutter steps a man may be found in: at the hut, to the tree, carrying, walking back, idle.
constexpr std::array<int16_t, 5> kStartSteps = {0, 0, 9, 9, 10};

int32_t place(int32_t player, int32_t kind, int32_t x, int32_t y) {
    world_map.skip_site_check = 1;
    world_map.last_placed_structure = 0;
    world_map.place_structure(player, x, y, kind, footprint_size_of_build_kind(kind), 15);
    return world_map.last_placed_structure;
}

// What the game tick does round the chimp tick: the tallies cleared, the structures and the
// vegetation run (a tree planted comes alive at its first vegetation tick, and only a live tree
// is felled).
void prepare_tick() {
    random_table.next_secondary();
    ++game_session.turn;
    players.reset_tick_counters();
    structure_table.tick();
    veg_table.update_veg();
}

void tick() {
    prepare_tick();
    chimp_table.update_chimps();
}

// The chimp tick alone is timed.
void run_timed(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        prepare_tick();
        state.ResumeTiming();
        chimp_table.update_chimps();
    }
    int32_t peasants = 0, woodcutters = 0;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        if (c.status == CHIMP_STATUS_FREE) continue;
        peasants += c.type == CHIMP_PEASANT;
        woodcutters += c.type == CHIMP_WOODCUTTER;
    }
    state.counters["peasants"] = peasants;
    state.counters["woodcutters"] = woodcutters;
}

// A floor: the same run with every routine replaced by one that does nothing.
template <typename Run>
void run_as_floor(benchmark::State& state, Run run) {
    const auto routines = chimp_behaviour_table;
    chimp_behaviour_table.fill(behaviour_stand);
    run(state);
    chimp_behaviour_table = routines;
}

// An open 400 map with fresh tables, for a town of player quarters.
void open_town_map() {
    construct_global_objects();
    world_map.reset_world();
    world_map.set_map_size(400);
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
    structure_table.construct();
    structure_table.load_cost_table();
    screen_manager.current_view = VIEW_GAME;
}

// The town is laid out in a 4 by 2 grid of player quarters of 60 by 70 tiles.
struct Quarter {
    int32_t x, y;
};
Quarter quarter_of(int32_t player) {
    return {90 + ((player - 1) % 4) * 60, 140 + ((player - 1) / 4) * 70};
}

// The placed buildings finished, and the ground's moves and regions worked out around them.
void settle_town() {
    structure_table.tick();
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
}

void seat_peasants(int32_t player) {
    const KeyStructureSlot& camp = players[player].key_structures[kCampgroundSlot];
    for (int32_t i = 0; i < kPeasantsEach; ++i) {
        const int32_t row = chimp_table.create_chimp(player, player, camp.x * 8, (camp.y + 1) * 8,
                                                     8, CHIMP_PEASANT);
        if (row > 0) chimp_table[row].status = CHIMP_STATUS_ALIVE;
    }
}

// A worker of the workplace standing at (x, y); null when the table is full.
Chimp* add_worker(int32_t player, int32_t x, int32_t y, int32_t type, int32_t workplace) {
    const int32_t row = chimp_table.create_chimp(player, player, x * 8, y * 8, 8, type);
    if (row <= 0) return nullptr;
    const Structure& w = structure_table[workplace];
    Chimp& c = chimp_table[row];
    c.status = CHIMP_STATUS_ALIVE;
    c.work_structure = int16_t(workplace);
    c.work_serial = w.serial;
    c.work_x = w.access_x;
    c.work_y = w.access_y;
    return &c;
}

void build_town() {
    open_town_map();
    std::array<std::array<int32_t, kHutsEach>, kPlayers + 1> huts{};
    for (int32_t p = 1; p <= kPlayers; ++p) {
        const auto [qx, qy] = quarter_of(p);
        place(p, kBuildKeep, qx, qy);
        place(p, kBuildYard, qx + 20, qy);
        for (int32_t h = 0; h < kHutsEach; ++h)
            huts[size_t(p)][size_t(h)] = place(p, kBuildWoodcutter, qx + 4 * h, qy + 30);
        for (int32_t t = 0; t < kTreesEach; ++t)
            veg_table.plant_veg(qx + 2 * (t % 25), qy + 40 + 3 * (t / 25), VEG_CHESTNUT, 3);
        players[p].work_rate = 100;
    }
    settle_town();
    for (int32_t p = 1; p <= kPlayers; ++p) {
        seat_peasants(p);
        for (int32_t i = 0; i < kWorkersEach; ++i) {
            const int32_t hut = huts[size_t(p)][size_t(i % kHutsEach)];
            const Structure& h = structure_table[hut];
            Chimp* c = add_worker(p, h.access_x, h.access_y, CHIMP_WOODCUTTER, hut);
            if (!c) continue;
            c->ai_status = kStartSteps[size_t(i) % kStartSteps.size()];
            c->rest_mode = c->ai_status == 9 ? 1 : 0;
            c->anim_frame_no = int16_t(i % 10);
        }
    }
    for (int32_t t = 0; t < kWarmUpTicks; ++t)
        tick();
}

void BM_BehavioursFullTable(benchmark::State& state) {
    build_town();
    run_timed(state);
}
BENCHMARK(BM_BehavioursFullTable)->Unit(benchmark::kMicrosecond);

void BM_BehavioursFullTableFloor(benchmark::State& state) {
    build_town();
    run_as_floor(state, run_timed);
}
BENCHMARK(BM_BehavioursFullTableFloor)->Unit(benchmark::kMicrosecond);

// ---- The food and weapon trades ---------------------------------------------------------------
// The same eight quarters, each with its keep, a goods yard stocked with wood, iron, hops, wheat
// and flour, a granary and an armoury, one of each farm, the mill, the bakery, the brewery, the
// five weapon and armour workshops and the hunter's hut, and a herd of deer by the hut. 40 men of
// each trade work each quarter's workplace of their trade (4,160 workers in all) beside the 2,000
// peasants. They start as just hired, a few tiles off, and 600 ticks run before timing: crowds of
// 40 walk slowly, so by then the men are spread over walks, fetches, work inside and idling. The
// floor: the same table with every routine replaced by one that does nothing. Aim: within 1.5x,
// as the woodcutters'.

struct TradePlace {
    int32_t build_kind, dx, dy;
};
// Build kinds: wheat, hops, apple and cattle farms; mill, bakery, brewery; fletcher, poleturner,
// blacksmith, armourer, tanner; hunter's hut.
constexpr std::array<TradePlace, 13> kTradePlaces = {{
    {70, 0, 44},
    {71, 14, 44},
    {72, 28, 44},
    {73, 42, 44},
    {74, 0, 30},
    {75, 8, 30},
    {76, 16, 30},
    {50, 24, 30},
    {82, 32, 30},
    {83, 40, 30},
    {84, 48, 30},
    {85, 0, 20},
    {78, 10, 20},
}};
constexpr int32_t kBuildGranary = 80, kBuildArmoury = 81;
constexpr int32_t kTradesmenEach = 40, kDeerEach = 30, kTradesWarmUpTicks = 600;
constexpr std::array<std::array<int32_t, 2>, 5> kStartingStock = {{
    {GOODS_WOOD, 80},
    {GOODS_IRON, 40},
    {GOODS_HOPS, 40},
    {GOODS_WHEAT, 40},
    {GOODS_FLOUR, 40},
}};

struct TradeCounts {
    int32_t workplaces = 0, workers = 0;
};

TradeCounts build_trades_town() {
    open_town_map();
    TradeCounts counts;
    std::array<std::array<int32_t, kTradePlaces.size()>, kPlayers + 1> places{};
    for (int32_t p = 1; p <= kPlayers; ++p) {
        const auto [qx, qy] = quarter_of(p);
        place(p, kBuildKeep, qx, qy);
        place(p, kBuildYard, qx + 20, qy);
        place(p, kBuildGranary, qx + 30, qy);
        place(p, kBuildArmoury, qx + 40, qy);
        for (size_t i = 0; i < kTradePlaces.size(); ++i) {
            const TradePlace& t = kTradePlaces[i];
            places[size_t(p)][i] = place(p, t.build_kind, qx + t.dx, qy + t.dy);
            counts.workplaces += places[size_t(p)][i] != 0;
        }
        players[p].work_rate = 100;
    }
    settle_town();
    for (int32_t p = 1; p <= kPlayers; ++p) {
        for (const auto& [kind, amount] : kStartingStock)
            structure_table.store_goods(p, kind, amount);
        seat_peasants(p);
        const auto [qx, qy] = quarter_of(p);
        for (int32_t d = 0; d < kDeerEach; ++d) {
            const int32_t row = chimp_table.create_chimp(0, 0, (qx + 20 + d % 10) * 8,
                                                         (qy + 14 + d / 10) * 8, 8, CHIMP_DEER);
            if (row > 0) chimp_table[row].status = CHIMP_STATUS_ALIVE;
        }
        for (const int32_t workplace : places[size_t(p)]) {
            if (workplace == 0) continue;
            const Structure& w = structure_table[workplace];
            const int16_t type = structure_type_props(w.type).worker_chimp_type;
            for (int32_t i = 0; i < kTradesmenEach; ++i) {
                // Each starts a few tiles off, as if just hired, so that they reach the
                // workplace one after another.
                Chimp* c =
                    add_worker(p, w.access_x + i % 8 - 4, w.access_y + 2 + i / 8, type, workplace);
                if (!c) continue;
                c->order_pending = 1;
                c->anim_frame_no = int16_t(i % 10);
                ++counts.workers;
            }
        }
    }
    for (int32_t t = 0; t < kTradesWarmUpTicks; ++t)
        tick();
    return counts;
}

void run_trades(benchmark::State& state, const TradeCounts& counts) {
    run_timed(state);
    state.counters["workplaces"] = counts.workplaces;
    state.counters["tradesmen"] = counts.workers;
}

void BM_BehavioursTrades(benchmark::State& state) {
    const TradeCounts counts = build_trades_town();
    run_trades(state, counts);
}
BENCHMARK(BM_BehavioursTrades)->Unit(benchmark::kMicrosecond);

void BM_BehavioursTradesFloor(benchmark::State& state) {
    const TradeCounts counts = build_trades_town();
    run_as_floor(state, [&](benchmark::State& s) { run_trades(s, counts); });
}
BENCHMARK(BM_BehavioursTradesFloor)->Unit(benchmark::kMicrosecond);

// ---- Two armies ---------------------------------------------------------------------------------
// 5,000 soldiers of the six foot kinds, 2,500 a side. Half of each army stands in a long front
// face to face with the other's, rank against rank, so that they fight; the other half waits in
// camps 100 tiles apart. The enemy lists are rebuilt and every soldier's wounds healed between
// ticks (untimed), so that the fight lasts however long the benchmark runs. The floor: the same
// armies with every routine replaced by one that does nothing. Aim: within 2x.

constexpr int32_t kSoldiersEach = 2500;
constexpr std::array<int16_t, 6> kArmyTypes = {CHIMP_ARCHER,  CHIMP_XBOWMAN, CHIMP_SPEARMAN,
                                               CHIMP_PIKEMAN, CHIMP_MACEMAN, CHIMP_SWORDSMAN};
constexpr int32_t kFrontWidth = 250, kFrontY = 200, kCampWidth = 50;

void prepare_battle_tick() {
    prepare_tick();
    chimp_table.rebuild_player_enemy_list(1);
    chimp_table.rebuild_player_enemy_list(2);
    for (int32_t r = 1; r < chimp_table.scan_end(); ++r) {
        Chimp& c = chimp_table[r];
        if (c.status == CHIMP_STATUS_FREE) continue;
        c.hps = c.max_hps;
    }
}

void build_armies() {
    construct_global_objects();
    world_map.reset_world();
    world_map.set_map_size(400);
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
    structure_table.construct();
    players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int32_t p = 1; p <= 2; ++p) {
        for (int32_t i = 0; i < kSoldiersEach; ++i) {
            const bool front = i < kSoldiersEach / 2;
            const int32_t k = front ? i : i - kSoldiersEach / 2;
            // The front: five ranks a side, the first ranks face to face; the camps far off.
            const int32_t x = front ? 75 + k % kFrontWidth : (p == 1 ? 100 : 250) + k % kCampWidth;
            const int32_t y = front ? kFrontY + (p == 1 ? -1 - k / kFrontWidth : k / kFrontWidth)
                                    : (p == 1 ? 120 : 280) + k / kCampWidth;
            const int16_t type = kArmyTypes[size_t(i) % kArmyTypes.size()];
            const int32_t row = chimp_table.create_chimp(p, p, x * 8 + 4, y * 8 + 4, 8, type);
            if (row > 0) chimp_table[row].status = CHIMP_STATUS_ALIVE;
        }
    }
    for (int32_t t = 0; t < 100; ++t) {
        prepare_battle_tick();
        chimp_table.update_chimps();
    }
}

void run_battle(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        prepare_battle_tick();
        state.ResumeTiming();
        chimp_table.update_chimps();
    }
    int32_t striking = 0;
    for (int32_t r = 1; r < chimp_table.scan_end(); ++r)
        striking += chimp_table[r].ai_status == AI_STATUS_STRIKE;
    state.counters["chimps"] = double(chimp_table.live_count);
    state.counters["striking"] = double(striking);
}

void BM_SoldiersTwoArmies(benchmark::State& state) {
    build_armies();
    run_battle(state);
}
BENCHMARK(BM_SoldiersTwoArmies)->Unit(benchmark::kMicrosecond);

void BM_SoldiersTwoArmiesFloor(benchmark::State& state) {
    build_armies();
    run_as_floor(state, run_battle);
}
BENCHMARK(BM_SoldiersTwoArmiesFloor)->Unit(benchmark::kMicrosecond);

// ---- The wild ----------------------------------------------------------------------------------
// 500 deer in herds of 10, 500 rabbits in warrens of 20 and 500 wolves in packs of 5 on an
// empty map, the wolves hungry for the deer and rabbits beside them. The packs' controllers run
// between ticks (untimed), so that herds wake, walk and scatter as in a game. The floor: the same
// animals with every routine replaced by one that does nothing. Aim: within 1.5x.

struct Pack {
    int32_t kind, type, size;
};
constexpr std::array<Pack, 3> kPacks = {
    {{13, CHIMP_DEER, 10}, {15, CHIMP_RABBIT, 20}, {14, CHIMP_WOLF, 5}}};
constexpr int32_t kAnimalsEach = 500;

void prepare_wild_tick() {
    prepare_tick();
    tribe_table.update_tribes();
}

void build_wild() {
    construct_global_objects();
    world_map.reset_world();
    world_map.set_map_size(400);
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
    structure_table.construct();
    int32_t spot = 0;
    for (const Pack& p : kPacks) {
        for (int32_t n = 0; n < kAnimalsEach; n += p.size, ++spot) {
            // Packs on a grid of 20-tile squares, deer, rabbits and wolves side by side.
            const int32_t x0 = 80 + (spot % 12) * 20, y0 = 100 + (spot / 12) * 20;
            const int32_t t = tribe_table.alloc_tribe(0);
            tribe_table.rows[size_t(t)].kind = int16_t(p.kind);
            for (int32_t i = 0; i < p.size; ++i) {
                const int32_t row = chimp_table.create_chimp(0, 0, (x0 + i % 5 * 2) * 8 + 4,
                                                             (y0 + i / 5 * 2) * 8 + 4, 8, p.type);
                if (row <= 0) continue;
                Chimp& c = chimp_table[row];
                c.status = CHIMP_STATUS_ALIVE;
                c.word_980 = int16_t(i * 37 % 400);  // the wolves' first hunts spread out
                tribe_table.add_chimp_to_tribe(row, t);
            }
            tribe_table.rows[size_t(t)].pack_clock = int16_t(spot * 13 % 100);
        }
    }
    for (int32_t t = 0; t < 300; ++t) {
        prepare_wild_tick();
        chimp_table.update_chimps();
    }
}

void run_wild(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        prepare_wild_tick();
        state.ResumeTiming();
        chimp_table.update_chimps();
    }
    state.counters["animals"] = double(chimp_table.live_count);
}

void BM_AnimalsInPacks(benchmark::State& state) {
    build_wild();
    run_wild(state);
}
BENCHMARK(BM_AnimalsInPacks)->Unit(benchmark::kMicrosecond);

void BM_AnimalsInPacksFloor(benchmark::State& state) {
    build_wild();
    run_as_floor(state, run_wild);
}
BENCHMARK(BM_AnimalsInPacksFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
