// Raider camps: a guard of archers round the camp, and at intervals a raid of one kind of troops
// gathered at its door, recruit by recruit, then handed to the computer lords, who give it a
// target. Each raid sent makes the next come sooner and gather faster.
#include <algorithm>
#include <array>
#include <bit>

#include "ai/ai_lords.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/handler_shape.h"
#include "structures/handlers_military.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// One kind of raid. The intervals are ticks between recruits, the size is drawn from size_base up
// to size_range - 1 more, and lord_word is passed on as the tribe's band_kind.
struct RaidWave {
    int32_t spawn_interval;
    int32_t minimum_interval;
    int32_t size_base;
    int32_t size_range;
    std::array<int32_t, 8> troops;  // the non-empty ones first
    int32_t lord_word;
};

constexpr int32_t kCat = CHIMP_CATAPULT;
constexpr int32_t kSpr = CHIMP_SPEARMAN;
constexpr int32_t kSwd = CHIMP_SWORDSMAN;

// clang-format off
constexpr std::array<RaidWave, 16> raid_wave_table = {{
    {250, 80, 10, 10, {CHIMP_ARCHER}, 182},
    {150, 50, 15, 15, {CHIMP_SPEARMAN}, 184},
    {250, 100, 10, 10, {CHIMP_MACEMAN}, 184},
    {250, 120, 10, 10, {CHIMP_SWORDSMAN}, 184},
    {250, 150, 5, 5, {CHIMP_KNIGHT}, 184},
    {250, 100, 1, 1, {CHIMP_CATAPULT}, 185},
    {250, 100, 10, 10, {kCat, kSpr, kSpr, kSpr, kSpr, kSpr, kSpr, kSpr}, 185},
    {250, 120, 10, 10, {kCat, kSwd, kSwd, kSwd, kSwd, kSwd, kSwd, kSwd}, 185},
    {250, 80, 10, 10, {CHIMP_ARAB_ARCHER}, 182},
    {250, 100, 10, 10, {CHIMP_ARAB_SWORDSMAN}, 184},
    {100, 30, 20, 20, {CHIMP_SLAVE}, 184},
    {250, 80, 10, 10, {CHIMP_HORSE_ARCHER}, 182},
    {250, 80, 10, 10, {CHIMP_GRENADIER}, 182},
    {150, 50, 15, 15, {CHIMP_SLINGER}, 182},
    {250, 100, 1, 1, {CHIMP_ARAB_BALLISTA}, 182},
    {250, 100, 1, 1, {CHIMP_CATAPULT}, 185},
}};
// clang-format on

constexpr int32_t kWavesPerCamp = 8;
constexpr int32_t kFirstWait = 2000, kLeastWait = 100, kLeastNetworkWait = 400;
constexpr int32_t kLeastNetworkInterval = 50;
constexpr int32_t kRecruitRestart = 40;
constexpr int16_t kWaitCutPerRaid = 100, kSpawnCutPerRaid = 4;
constexpr int16_t kGuardTicks = 1200;
constexpr int32_t kGuardBase = 6;
constexpr int32_t kGuardPostTries = 15, kGuardPostSpread = 14, kGuardPostReach = 7;
constexpr int32_t kCampSquareHalf = 8;
constexpr int16_t kRaiderRole = 50;
constexpr int16_t kAggressive = 2;
constexpr int16_t kTargetEngine = 16;
constexpr int32_t kTroopHeight = 8;
constexpr int32_t kGuardSlots = 8;

// Takes the current value and then steps the sequence, so adding, dropping or reordering calls
// changes what later draws return.
int32_t draw() {
    const int32_t v = random_table.secondary_value;
    random_table.next_secondary();
    return v;
}

bool camp_is_arab(const Structure& s) {
    return s.type == STRUCT_RAIDER_CAMP2;
}

// Indices into raid_wave_table: 6 and 7 are the rows whose catapult comes first and is followed by
// troops of another type.
bool wave_starts_with_engine(int32_t wave) {
    return wave == 6 || wave == 7;
}

int32_t engineers_of(int32_t type) {
    switch (type) {
        case CHIMP_CATAPULT:
        case CHIMP_ARAB_BALLISTA:
            return 2;
        case CHIMP_TREBUCHET:
            return 3;
        case CHIMP_SIEGE_TOWER:
        case CHIMP_BATTERING_RAM:
            return 4;
        case CHIMP_PORTABLE_SHIELD:
            return 1;
        default:
            return 0;
    }
}

// Rules that only games of several machines have: a least wait and interval, the troop limit.
bool in_multiplayer() {
    return net_session.in_network_game();
}

int32_t create_at_door(const Structure& s, int32_t type) {
    return chimp_table.create_chimp(s.owner, s.owner, s.access_x * 8, s.access_y * 8, kTroopHeight,
                                    type);
}

// The guards' slots: attached 0, worker 0, attached 1, worker 1, and so on.
struct GuardSlot {
    int16_t* row;
    int32_t* serial;
};

// Even numbers go to attached and odd ones to worker: i = 5 gives k = 2 and so worker[2]. The
// pointers lead into the camp's own row, so writing through them stores the guard.
GuardSlot guard_slot(Structure& s, int32_t i) {
    const size_t k = size_t(i / 2);
    if (i % 2 == 0) return {&s.attached[k], &s.attached_serial[k]};
    return {&s.worker[k], &s.worker_serial[k]};
}

// The serial must match too, or a row since given to another chimp would pass for the guard.
bool guard_lives(const GuardSlot& g) {
    return *g.row != 0 && ChimpTable::valid_row(*g.row) && chimp_table.serial(*g.row) == *g.serial;
}

// Run once per camp: the owner's chimps within the 16 by 16 tiles round its middle get the raider
// role.
void mark_raiders_round_camp(const Structure& s) {
    const int32_t cx = s.tile_x + s.size / 2, cy = s.tile_y + s.size / 2;
    const WorldMap& w = world_map;
    for (int32_t y = cy - kCampSquareHalf; y < cy + kCampSquareHalf; ++y) {
        for (int32_t x = cx - kCampSquareHalf; x < cx + kCampSquareHalf; ++x) {
            if (!map_rows.is_tile_in_play_area(x, y)) continue;
            int32_t guard = 0;
            for (int32_t r = w.chimp_head_layer[size_t(map_rows.tile_index(x, y))];
                 ChimpTable::valid_row(r) && guard < kMaxTileList; r = chimp_table[r].next_chimp) {
                ++guard;
                if (chimp_table[r].player == s.owner) chimp_table[r].ai_role = kRaiderRole;
            }
        }
    }
}

// Where a new guard stands: a spot round the camp he can walk to, a building's footprint first.
void post_guard(const Structure& s, int32_t guard) {
    const int32_t cx = s.tile_x + s.size / 2, cy = s.tile_y + s.size / 2;
    const Chimp& g = chimp_table[guard];
    const int32_t from = world_map.region_layer[size_t(g.tile_index)];
    bool found = false;
    int32_t post_x = 0, post_y = 0;
    for (int32_t i = 0; i < kGuardPostTries; ++i) {
        // A draw of 20 gives 20 % 14 - 7 = -1; non-negative draws give offsets from -7 to 6. Each
        // try uses two draws.
        const int32_t x = cx + draw() % kGuardPostSpread - kGuardPostReach;
        const int32_t y = cy + draw() % kGuardPostSpread - kGuardPostReach;
        if (!map_rows.is_tile_in_play_area(x, y)) continue;
        const int32_t tile = map_rows.tile_index(x, y);
        const int32_t to = world_map.region_layer[size_t(tile)];
        if (to != from && map_search.next_region_on_route(s.owner, from, to, g.ladder_mode) == 0)
            continue;
        const bool on_building = (world_map.logic_layer[size_t(tile)] & LOGIC_STRUCTURE) != 0;
        // The first reachable spot is kept as a fallback; a later one replaces it only if it lies
        // on a building, which ends the search.
        if (!found || on_building) {
            post_x = x, post_y = y;
            found = true;
        }
        if (on_building) break;
    }
    if (found) chimp_table.chimp_move_to(guard, post_x, post_y, 0);
}

// Makes up at most one guard per period. attached_count holds the number wanted, not the number
// present; while it is 0 the camp is new, and the 6 or 7 set here leaves a free slot among the
// eight.
void keep_guards(Structure& s) {
    if (s.attached_count <= 0) {
        s.attached_count = uint8_t(kGuardBase + draw() % 2);
        s.type_timer = kGuardTicks;
        return;
    }
    if (--s.type_timer >= 0) return;
    s.type_timer = kGuardTicks;
    int32_t live = 0;
    for (int32_t i = 0; i < kGuardSlots; ++i)
        live += guard_lives(guard_slot(s, i));
    if (live >= s.attached_count) return;
    const int32_t guard = create_at_door(s, camp_is_arab(s) ? CHIMP_ARAB_ARCHER : CHIMP_ARCHER);
    if (guard == 0) return;
    Chimp& g = chimp_table[guard];
    g.ai_role = kRaiderRole;
    g.order_pending = 0;
    g.ai_status = AI_STATUS_WALK;
    post_guard(s, guard);
    // The first slot without a living guard is taken over, so dead guards' entries need no
    // clearing.
    for (int32_t i = 0; i < kGuardSlots; ++i) {
        const GuardSlot slot = guard_slot(s, i);
        if (guard_lives(slot)) continue;
        *slot.row = int16_t(guard);
        *slot.serial = chimp_table[guard].serial;
        break;
    }
}

// A new raid starts once the camp has waited long enough: a wave it may send, a tribe, a size.
// The raid tribe, or 0 while the camp waits.
int32_t start_raid(Structure& s) {
    CampBlock& b = s.camp_block;
    const int32_t wait =
        std::max(kFirstWait - b.wait_cut, in_multiplayer() ? kLeastNetworkWait : kLeastWait);
    // The timer counts up. A wait_cut of 500 makes the wait 1500 ticks; the floor is 100, or 400
    // in multiplayer. The returns below leave the timer alone, so a camp with no wave or tribe to
    // be had tries again on the next tick.
    if (++b.timer < wait) return 0;
    const uint32_t allowed = uint32_t(b.wave_kinds) & 0xff;
    const int32_t kinds = std::popcount(allowed);
    if (kinds == 0) return 0;
    int32_t pick = draw() % kinds;
    int32_t wave = 0;
    // Finds the set bit that pick counts to: with bits 1, 2 and 4 allowed and pick 1, bit 1 lowers
    // pick to 0 and bit 2 ends the loop.
    for (; wave < kWavesPerCamp; ++wave)
        if ((allowed >> wave & 1) && pick-- == 0) break;
    b.wave = int16_t(wave + (camp_is_arab(s) ? kWavesPerCamp : 0));
    const int32_t tribe = tribe_table.alloc_tribe_from_top(s.owner);
    Tribe* t = tribe_table.row_at(tribe);
    if (tribe == 0 || !t) return 0;
    b.tribe = int16_t(tribe);
    b.tribe_serial = t->serial;
    const RaidWave& w = raid_wave_table[size_t(b.wave)];
    // For the first row a draw of 13 gives 3 + 10 = 13; at level 2 that is tripled to 39.
    b.raid_size = int16_t((draw() % w.size_range + w.size_base) * (b.level + 1));
    t->stance = kAggressive;
    t->band_kind = int16_t(w.lord_word);
    b.catapult_due = 1;
    // Far beyond the recruiting interval, so that the recruit call later in this same tick takes
    // the first troop at once.
    b.timer = int16_t(kFirstWait);
    return tribe;
}

bool recruit_one(Structure& s, int32_t tribe, int32_t type) {
    CampBlock& b = s.camp_block;
    const int32_t troop = create_at_door(s, type);
    if (troop == 0) return false;
    if (type == CHIMP_CATAPULT) b.catapult_due = 0;
    tribe_table.add_chimp_to_tribe(troop, tribe);
    // Engineers are aimed at the engine by target_chimp and are not added to the tribe here; if
    // one can't be made, the engine keeps those it got.
    for (int32_t i = engineers_of(type); i > 0; --i) {
        const int32_t e = create_at_door(s, CHIMP_ENGINEER);
        if (e == 0) break;
        chimp_table[e].target_type = kTargetEngine;
        chimp_table[e].target_chimp = int16_t(troop);
    }
    chimp_table[troop].ai_role = kRaiderRole;
    chimp_table[troop].order_pending = 0;
    return true;
}

void recruit(Structure& s, int32_t tribe) {
    CampBlock& b = s.camp_block;
    const RaidWave& w = raid_wave_table[size_t(b.wave)];
    int32_t interval = std::max(w.spawn_interval - b.spawn_cut, w.minimum_interval);
    if (in_multiplayer()) interval = std::max(interval, kLeastNetworkInterval);
    // At level 2 an interval of 250 becomes 70 * 250 / 100 = 175 ticks.
    if (++b.timer < (100 - 15 * b.level) * interval / 100) return;
    // Restarted at a random point below 40, and before the tests below, so a recruit they turn
    // away waits for the interval to run again.
    b.timer = int16_t(draw() % kRecruitRestart);
    const int32_t members = tribe_table.member_count(tribe);
    const bool delayed = b.delay > 0;
    // While the delay runs the raid is held one short of its size.
    if (delayed && members >= b.raid_size - 1) return;
    int32_t kinds =
        int32_t(std::count_if(w.troops.begin(), w.troops.end(), [](int32_t t) { return t != 0; }));
    // One kind left means troops[0], the catapult: for the first member of an undelayed raid, and
    // for a later one while no catapult has yet been made.
    if (wave_starts_with_engine(b.wave) &&
        ((!delayed && members == 0) || (b.catapult_due != 0 && members > 0)))
        kinds = 1;
    int32_t type = w.troops[size_t(draw() % std::max(kinds, 1))];
    int32_t count = 1;
    const bool lord = uint32_t(s.owner) < uint32_t(kPlayerRows) && players[s.owner].ai_lord != 0;
    if (delayed && members == 0 && lord) {
        // A lord's delayed raid starts with half its size in one go. As one type serves the whole
        // batch, a batch of catapults in an engine wave is swapped for troops[1].
        count = std::max(1, b.raid_size / 2);
        if (wave_starts_with_engine(b.wave) && count > 1 && type == CHIMP_CATAPULT)
            type = w.troops[1];
    }
    if (in_multiplayer() && uint32_t(s.owner) < uint32_t(kPlayerRows)) {
        const PlayerRecord& p = players[s.owner];
        if (p.troops_pending + p.troops >= players.game_state.troop_limit) return;
    }
    // A full chimp table ends the tick; the raid keeps what it has.
    for (int32_t i = 0; i < count; ++i)
        if (!recruit_one(s, tribe, type)) return;
    tribe_table.move_tribe_to(tribe, s.access_x, s.access_y, 0, 0, 0);
    if (tribe_table.member_count(tribe) < b.raid_size || b.delay > 0) return;
    ai_lords.register_tribe(tribe, b.tribe_serial);
    // With the tribe forgotten, the next tick counts towards a new raid, starting from the small
    // timer value left above.
    b.tribe = 0;
    b.wait_cut = int16_t(b.wait_cut + kWaitCutPerRaid);
    b.spawn_cut = int16_t(b.spawn_cut + kSpawnCutPerRaid);
}

}  // namespace

void tick_raider_camp() {
    const int32_t row = current_structure;
    Structure& s = structure_table[row];
    // The raid tribe's serial is checked every tick, in a row nothing else here reads: asked for
    // now, it comes in while the camp registers.
    if (s.camp_block.tribe > 0)
        if (const Tribe* t = tribe_table.row_at(s.camp_block.tribe)) __builtin_prefetch(&t->serial);
    register_structure(row);
    wave_owner_flag(s);
    if (game_session.game_mode == GAME_MODE_MAP_EDITOR) return;
    if (in_multiplayer() && players.game_state.peace_countdown != 0) return;
    CampBlock& b = s.camp_block;
    if (b.started == 0) {
        b.started = 1;
        mark_raiders_round_camp(s);
    }
    // Reached only past the editor and peace tests, so the delay stands still during both.
    if (b.delay > 0) --b.delay;
    // A serial that no longer matches means the raid's tribe is gone; the camp then waits for a
    // new raid.
    int32_t tribe =
        b.tribe > 0 && tribe_table.tribe_has_serial(b.tribe, b.tribe_serial) ? b.tribe : 0;
    keep_guards(s);
    if (tribe == 0) tribe = start_raid(s);
    if (tribe != 0) recruit(s, tribe);
}
