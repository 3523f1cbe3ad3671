// The tribe tick: every tribe in use counts its timers down, takes a fresh look at its members
// every 32 ticks, and runs the controller of its owner and kind. The human players' controller
// lives here: it follows a chimp the tribe was sent to attack, answers attackers and looks for
// targets in the aggressive stance, walks the patrol route, and moves a freshly spawned batch
// off the point where it appeared. The animal packs and the computer players' task scripts have
// controllers of their own.
#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int16_t kSettleTicks = 50;
constexpr int32_t kRecheckPeriod = 32;
constexpr int16_t kStanceAggressive = 2;
constexpr int16_t kStanceSearchTicks = 60;
constexpr int32_t kWatchReachSquared = 500 * 500;  // pixels
constexpr int16_t kArcherKeepsDistance = 432;      // archers patrol on only with no enemy nearer
constexpr int16_t kMeleeStopsFor = 96;             // others stop for an enemy this near
constexpr int32_t kTargetSearchSteps = 15;
constexpr int32_t kFitFloodSteps = 500;
constexpr int32_t kLastFitPick = 499;
constexpr int16_t kStrikingToo = 107;
constexpr int16_t kWaitingStatus = 124;
constexpr int16_t kBusyFirst = 4, kBusyLast = 6;
// Kinds of the computer players whose tribes only spread wider; the lords move them.
constexpr int32_t kFlaggedKind = 17, kFlaggedKindToo = 18;

// Where a nudged tribe may go, nearest first; a tribe starts at its origin's entry, so batches
// from one spawn point take different places.
constexpr std::array<std::pair<int8_t, int8_t>, 40> kNudges = {{
    {0, -4},  {0, 4},  {4, 0},   {-4, 0},   {0, -8},   {0, 8},   {8, 0},    {-8, 0},
    {4, -4},  {4, 4},  {-4, 4},  {-4, -4},  {8, -8},   {8, 8},   {-8, 8},   {-8, -8},
    {0, -12}, {0, 12}, {12, 0},  {-12, 0},  {12, -12}, {12, 12}, {-12, 12}, {-12, -12},
    {0, -16}, {0, 16}, {16, 0},  {-16, 0},  {16, -16}, {16, 16}, {-16, 16}, {-16, -16},
    {8, -16}, {8, 16}, {-8, 16}, {-8, -16}, {16, -8},  {16, 8},  {-16, 8},  {-16, -8},
}};

void count_down(int16_t& v) {
    if (v > 0) --v;
}

bool owner_is_human(int32_t player) {
    return player >= 0 && player < kSlotCount &&
           net_session.slot_player_ids[size_t(player)] != kNoPlayerId;
}

bool live(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && !c.dying;
}

bool striking(const Chimp& c) {
    return c.ai_status == AI_STATUS_STRIKE || c.ai_status == kStrikingToo;
}

// Ranged leaders keep their distance on patrol and lead the move with destination markers.
bool keeps_distance(int32_t type) {
    switch (type) {
        case CHIMP_ARCHER:
        case CHIMP_XBOWMAN:
        case CHIMP_ARAB_ARCHER:
        case CHIMP_SLINGER:
        case CHIMP_GRENADIER:
            return true;
        default:
            return false;
    }
}

// The fighters that chase on their own; `wide` adds those that only the target search waits for.
bool chases(int32_t type, bool wide) {
    switch (type) {
        case CHIMP_TUNNELER:
        case CHIMP_SPEARMAN:
        case CHIMP_PIKEMAN:
        case CHIMP_MACEMAN:
        case CHIMP_SWORDSMAN:
        case CHIMP_KNIGHT:
        case CHIMP_MONK:
        case CHIMP_BATTERING_RAM:
            return true;
        case CHIMP_SLAVE:
        case CHIMP_ASSASSIN:
        case CHIMP_ARAB_SWORDSMAN:
            return wide;
        default:
            return false;
    }
}

// Whether a chaser of the tribe is not yet free to pursue: the tribe then leaves the fight to
// the members already in it.
bool a_chaser_is_held(const Tribe& t, bool wide) {
    bool held = false;
    t.for_each_member([&](int32_t m) {
        const Chimp& c = chimp_table[m];
        held = live(c) && !striking(c) && chases(c.type, wide) && c.pursuit_allowed == 0;
        return !held;
    });
    return held;
}

int32_t region_at(int32_t tile) {
    return tile >= 0 && tile < kTileCount ? world_map.region_layer[size_t(tile)] : 0;
}

int32_t percent_of(int32_t count, int32_t members) {
    return members > 0 ? count * 100 / members : 100;
}

int32_t order(int32_t row, int32_t kind, int32_t target, int32_t second, int32_t flag = 0) {
    return tribe_table.order_tribe({row, kind, target, second, flag});
}

}  // namespace

bool TribeTable::tribe_fits_near_tile(int32_t row, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!map_rows.is_tile_in_play_area(x1, y1) || !map_rows.is_tile_in_play_area(x2, y2))
        return false;
    const int32_t to = map_rows.tile_index(x2, y2);
    if (region_at(map_rows.tile_index(x1, y1)) != region_at(to)) return false;
    const Tribe* t = in_use(row);
    if (!t) return true;
    // Room for the whole band: one spaced tile of a flood round the spot per live member, none
    // of them held by another band standing there.
    const int32_t spacing = (world_map.logic_layer[size_t(to)] & LOGIC_WALL) ? 1 : 2;
    pick_cursor = 0;
    map_search.search_path_to_tile(x2, y2, -1, -1, kFitFloodSteps, 0);
    bool fits = true;
    t->for_each_member([&](int32_t m) {
        if (!live(chimp_table[m])) return true;
        const int32_t tile = map_search.next_spaced_tile(spacing);
        if (++pick_cursor > kLastFitPick) return fits = false;
        const int32_t first = world_map.chimp_head_layer[size_t(tile)];
        if (first > 0 && ChimpTable::valid_row(first)) {
            const Chimp& c = chimp_table[first];
            if (c.tribe != row && c.step_state != STEP_WALKING) return fits = false;
        }
        return true;
    });
    return fits;
}

namespace {

// Sends the tribe to the first spot of the nudge table from `first` on that has room for it.
void nudge(int32_t row, size_t first) {
    const int32_t leader = tribe_table.tribe_leader(row);
    if (leader == 0) return;
    const Chimp& l = chimp_table[leader];
    for (size_t i = first; i < kNudges.size(); ++i) {
        const int32_t x = l.tile_x + kNudges[i].first, y = l.tile_y + kNudges[i].second;
        if (!map_rows.is_tile_in_play_area(x, y)) continue;
        if (!tribe_table.tribe_fits_near_tile(row, l.tile_x, l.tile_y, x, y)) continue;
        tribe_table.move_tribe_to(row, x, y, 0, 0, 0);
        return;
    }
}

}  // namespace

void TribeTable::move_tribe_to_nearby_tile(int32_t row) {
    nudge(row, 0);
}

void TribeTable::move_tribe_to_offset_tile(int32_t row) {
    const Tribe* t = in_use(row);
    if (!t) return;
    nudge(row, t->origin > 0 ? size_t(t->origin % int32_t(kNudges.size())) : 0);
}

void TribeTable::recheck_tribe(int32_t row) {
    Tribe* t = in_use(row);
    if (!t) return;
    t->dying_percent = t->unsettled_percent = t->striking_percent = t->reserved_1520 = 0;
    t->busy_percent = t->reserved_1524 = t->waiting_percent = 0;
    const int32_t leader = tribe_leader(row);
    t->pace = leader ? chimp_table[leader].base_move_delay : 0;
    t->member_type = leader ? chimp_table[leader].type : 0;

    int32_t dying = 0, busy = 0, striking_n = 0, unsettled = 0, waiting = 0;
    t->for_each_member([&](int32_t m) {
        Chimp& c = chimp_table[m];
        // Workers found their way into a band through a selection; their job takes them back.
        if (live(c) && chimp_has_workplace_type(c.type)) {
            remove_chimp_from_tribe(m, row);
            return true;
        }
        if (c.dying) {
            ++dying;
            return true;
        }
        if (c.status != CHIMP_STATUS_ALIVE) return true;
        if (c.word_1072 && c.ai_status >= kBusyFirst && c.ai_status <= kBusyLast) ++busy;
        if (c.type != t->member_type) c.word_1072 = 0;
        striking_n += striking(c);
        unsettled += c.sub_step != kAtTileCentre;
        waiting += c.ai_status == kWaitingStatus;
        t->pace = std::max(t->pace, c.base_move_delay);
        return true;
    });
    const int32_t n = t->member_count;
    t->dying_percent = int16_t(percent_of(dying, n));
    t->unsettled_percent = int16_t(percent_of(unsettled, n));
    t->striking_percent = int16_t(percent_of(striking_n, n));
    t->busy_percent = int16_t(percent_of(busy, n));
    t->waiting_percent = int16_t(percent_of(waiting, n));
}

void TribeTable::update_flagged_tribe(int32_t row) {
    if (Tribe* t = in_use(row)) t->wide_spacing = 1;
}

namespace {

// Keeps after the chimp the tribe was sent to attack: the order is given again when the target
// heads elsewhere, or when it has moved off its tile once the tribe's recheck time ran out.
void follow_target(int32_t row, Tribe& t) {
    const int32_t target = t.target_chimp;
    if (!ChimpTable::valid_row(target) || chimp_table[target].serial != t.target_serial) {
        t.target_chimp = 0;
        return;
    }
    const Chimp& c = chimp_table[target];
    if (chase_destination_tile(c) != t.target_destination) {
        order(row, TRIBE_ORDER_ATTACK_CHIMP, target, t.target_serial, 1);
        return;
    }
    count_down(t.target_recheck);
    if (t.target_recheck == 0 && c.tile_index != t.target_tile)
        order(row, TRIBE_ORDER_ATTACK_CHIMP, target, t.target_serial, 1);
}

// The newest attacker still worth an answer within reach of the leader, the ring tidied of
// those that are gone on the way; 0 when none.
int32_t attacker_in_reach(Tribe& t, const Chimp& l) {
    for (int32_t i = 0; i < kTribeAttackerRing; ++i) {
        const auto at = size_t((t.attacker_cursor - i + kTribeAttackerRing) % kTribeAttackerRing);
        const int32_t a = t.attackers[at];
        if (a == 0) continue;
        const Chimp* c = ChimpTable::valid_row(a) ? &chimp_table[a] : nullptr;
        if (!c || !live(*c) || c->serial != t.attacker_serials[at] ||
            players.same_team(c->player, l.player) ||
            region_at(c->tile_index) != region_at(l.tile_index)) {
            t.attackers[at] = 0;
            t.attacker_serials[at] = 0;
            continue;
        }
        const int32_t dx = c->pixel_x - l.pixel_x, dy = c->pixel_y - l.pixel_y;
        if (dx * dx + dy * dy >= kWatchReachSquared) continue;
        return a;
    }
    return 0;
}

// The next patrol step once every member has arrived; false while some are still on the way.
bool walk_route(int32_t row, Tribe& t, const Chimp* l) {
    if (!tribe_table.tribe_all_settled(row)) return false;
    t.step = 0;
    int32_t next = t.route_index + 1;
    if (next >= t.route_length) {
        next = 0;
        if (t.route_mode == -1) {
            t.route_mode = 0;
            t.route_index = 0;
            return true;
        }
    }
    t.route_index = int16_t(next);
    if (!l || next >= kTribeWaypoints) return true;
    const TribePoint p = t.waypoints[size_t(next)];
    if (keeps_distance(l->type)) {
        if (l->enemyD > kArcherKeepsDistance) tribe_table.move_tribe_to(row, p.x, p.y, 0, 0, 1);
    } else if (l->type == CHIMP_HORSE_ARCHER) {
        tribe_table.move_tribe_to(row, p.x, p.y, 0, 0, 1);
    } else if (!(t.stance == kStanceAggressive && l->enemyD <= kMeleeStopsFor)) {
        tribe_table.move_tribe_without_marker(row, p.x, p.y, 0, 0);
    }
    return true;
}

// Every minute or so an aggressive band without a route storms the nearest enemy building or
// wall it can reach, unless a chaser of it is still held back.
void search_for_target(int32_t row, Tribe& t, const Chimp* l) {
    if (++t.stance_clock < kStanceSearchTicks) return;
    t.stance_clock = 0;
    if (!l || a_chaser_is_held(t, true)) return;
    map_search.find_enemy_target_for_tribe(tribe_table.tribe_leader(row), kTargetSearchSteps);
    const int32_t tile = map_search.result_c_tile;
    if (tile <= 0 || tile >= kTileCount) return;
    const int32_t s = world_map.structure_layer[size_t(tile)];
    if (s != 0)
        order(row, TRIBE_ORDER_STORM_STRUCTURE, s, structure_table.serial(s));
    else
        order(row, TRIBE_ORDER_STORM_WALL, tile, 0);
}

}  // namespace

void TribeTable::update_player_tribe(int32_t row) {
    Tribe* tribe = in_use(row);
    if (!tribe) return;
    Tribe& t = *tribe;
    const int32_t leader = tribe_leader(row);
    const Chimp* l = leader ? &chimp_table[leader] : nullptr;

    if (t.target_chimp != 0) {
        follow_target(row, t);
    } else if (t.stance == kStanceAggressive && l) {
        const int32_t a = attacker_in_reach(t, *l);
        if (a != 0 && t.step == 0 && t.stance_clock == kStanceSearchTicks - 1 &&
            !a_chaser_is_held(t, false)) {
            order(row, TRIBE_ORDER_ENGAGE_CHIMP, a, chimp_table[a].serial);
        }
    }

    // The count stops at its top: wrapping round would silence the tribe for as long again.
    if (t.step < std::numeric_limits<int16_t>::max()) ++t.step;
    if (t.step <= kSettleTicks) return;
    if (t.route_mode != 0) {
        if (!walk_route(row, t, l)) return;
    } else if (t.stance == kStanceAggressive) {
        search_for_target(row, t, l);
    }
    if (t.fresh_spawn != 0) {
        move_tribe_to_offset_tile(row);
        t.fresh_spawn = 0;
    }
}

void TribeTable::update_tribes() {
    // The rabbit boost of the scenario event wears off.
    count_down(players.game_state.scenario_tribe_word);
    for (int32_t row = 1; row < kTribeRows; ++row) {
        Tribe& t = rows[size_t(row)];
        if (t.state != TRIBE_STATE_IN_USE) continue;
        tribe_cursor = row;
        count_down(t.fire_countdown);
        if (row % kRecheckPeriod == game_session.turn % kRecheckPeriod) recheck_tribe(row);
        const int32_t kind = t.kind;
        const bool players_rule = owner_is_human(t.player) || net_session.in_network_game();
        switch (kind) {
            case TRIBE_KIND_DEER:
                update_deer_herd(row);
                break;
            case TRIBE_KIND_WOLVES:
                update_wolf_pack(row);
                break;
            case TRIBE_KIND_RABBITS:
                update_rabbit_tribe(row);
                break;
            case TRIBE_KIND_BEARS:
                update_bear_tribe(row);
                break;
            default:
                if (players_rule || kind < TRIBE_KIND_TUNNELERS || kind > TRIBE_KIND_LAST)
                    update_player_tribe(row);
                else if (kind == kFlaggedKind || kind == kFlaggedKindToo)
                    update_flagged_tribe(row);
                else
                    siege_ai.run_tribe_task(row);
                break;
        }
        count_down(t.countdown);
    }
}
