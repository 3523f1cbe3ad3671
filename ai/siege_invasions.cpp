// The invasions: troops that a scenario's events (or the player's call on a Just-build map) make
// arrive at a signpost are run slot by slot through a small state machine: they gather, march to
// an approach point, sound the horn, the castle is read, tents and tunnels go up, and in the
// assault tasks are handed to their tribes in waves until they are spent and withdraw.
#include <algorithm>

#include "ai/siege_ai.h"
#include "ai/siege_map.h"
#include "chimps/chimp_table.h"
#include "chimps/sector_map.h"
#include "chimps/tribe_table.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// Limits for one invader. The delays and the period count calls of that slot's state method,
// far_castle is compared with castle_distance, and engine_offset is taken off the assault turn
// number. Invader 3, for example, waits until its timer reaches 300 on arrival and 100 in
// planning, then acts on each 400th assault call.
struct InvaderTimes {
    int32_t arrive_delay, far_castle, plan_delay, assault_period, engine_offset;
};
// By invading player 0..9.
constexpr InvaderTimes INVADER_TIMES[kSiegePlayers] = {
    {0, 0, 0, 0, 0},         {0, 0, 0, 0, 0},         {800, 100, 0, 300, 0},
    {300, 4, 100, 400, 2},   {0, 0, 400, 0, 0},       {0, 0, 0, 0, 0},
    {200, 5, 0, 400, 400},   {200, 5, 200, 400, 400}, {200, 5, 200, 400, 400},
    {200, 5, 200, 400, 400},
};

// This invader skips the approach and planning states, goes straight from arrival to the assault,
// and never enters the replan state.
constexpr int32_t kBandits = 8;
// Must stay above the largest assault_period (400) and above kReplanPause. A slot that enters the
// assault or replan state with this timer passes the first wait at once instead of sitting out a
// full period.
constexpr int32_t kAdoptedTimer = 10000;
constexpr int32_t kAll = 10000;
constexpr int32_t kMany = 1000;
// Tiles aged per update. Spreading the pass over many calls keeps each one cheap, so a tile loses
// one point of danger per sweep of the map, not per call.
constexpr int32_t kDangerPass = 200;
constexpr int32_t kLargeStartZone = 3000;
// The replan timer is raised before the test, so a timer starting from 0 lets the work through on
// the 400th call.
constexpr int32_t kReplanPause = 399;
constexpr int32_t kRetreatReissue = 1000;

// An invader outside the table is clamped to its first or last row, so the lookup cannot run past
// the array.
const InvaderTimes& times_of(int32_t invader) {
    return INVADER_TIMES[size_t(std::clamp<int32_t>(invader, 0, kSiegePlayers - 1))];
}

int32_t local_player() {
    return net_session.local_slot;
}

bool siege_map_played() {
    return game_session.game_mode == GAME_MODE_MAP_PLAY &&
           scenario_saved_state.scenario_type == SCN_TYPE_SIEGE;
}

bool local_has_keep() {
    const int32_t p = local_player();
    return p >= 1 && p < kPlayerRows && players.records[size_t(p)].key_structures[0].structure > 0;
}

// The entry tile of a signpost slot, false when the slot has none.
bool signpost_tile(int32_t entry, int32_t& x, int32_t& y) {
    // Each signpost takes four values in the array, of which the first two are x and y; entry 2,
    // for example, starts at index 8.
    const auto& points = players.game_state.signpost_points;
    const size_t e = size_t(std::clamp<int32_t>(entry, 0, 7));
    x = points[4 * e];
    y = points[4 * e + 1];
    // x and y are written even when the answer is false, and 0,0 counts as no signpost. A caller
    // that ignores the result must cope with such a tile.
    return (x != 0 || y != 0) && map_rows.is_tile_in_play_area(x, y);
}

// Gives 0 for a tile outside the play area, which measure_start_zone then treats as having no
// region.
int32_t region_at(int32_t x, int32_t y) {
    return map_rows.is_tile_in_play_area(x, y)
               ? world_map.region_layer[size_t(map_rows.tile_index(x, y))]
               : 0;
}

}  // namespace

// Prepares a slot for a new landing. Slot 0 is refused because the invasion loops start at 1. The
// entry is counted from 1 here but stored from 0, and 0 means that no signpost was asked for.
void SiegeAi::reset_invasion_slot(int32_t slot, int32_t entry) {
    if (slot < 1 || slot >= kInvasionSlots) return;
    const size_t s = size_t(slot);
    slots.invasion_state[s] = INVASION_ARRIVE;
    slots.invasion_timer[s] = 0;
    slots.slot_ticks[s] = 0;
    slots.slot_engines[s] = {};
    last_archer_count = -1;
    census_counter = 16;
    for (AttackPointSet& set : sets)
        set.stone_count = set.hack_min = 0;
    alerts.structures_hit = alerts.invasion_alert = alerts.troops_attacked = 0;
    const int32_t signposts = players.count_signposts();
    // With four signposts an entry of 3 is stored as 2. With only two, the same entry is out of
    // range and pick_entry_signpost chooses instead, as it does for entry 0.
    const int32_t e = entry != 0 && signposts >= entry ? entry - 1 : players.pick_entry_signpost();
    slots.slot_entry[s] = e;
    current_entry = e;
}

// A slot holds this back only while it has active troops and is not yet retreating, so the answer
// is also true when no invasion is running.
bool SiegeAi::all_invasions_done() const {
    for (int32_t s = 1; s < kInvasionSlots; ++s)
        if (slots.invasion_active[size_t(s)] != 0 &&
            slots.invasion_state[size_t(s)] != INVASION_RETREAT)
            return false;
    return true;
}

void SiegeAi::decay_danger_layer() {
    auto& danger = world_map.danger_layer;
    // The clamp keeps the whole window inside the layer, whatever the cursor holds. When the tile
    // count is no multiple of 200 the last window moves back to end on the last tile, and the
    // tiles it shares with the window before are lowered twice in that sweep.
    const int32_t from = std::clamp<int32_t>(danger_cursor, 0, kTileCount - kDangerPass);
    for (int32_t t = from; t < from + kDangerPass; ++t)
        if (danger[size_t(t)] > 0) --danger[size_t(t)];
    danger_cursor = from >= kTileCount - kDangerPass ? 0 : from + kDangerPass;
}

// Runs one tick for every slot: the shared counts and quotas are refreshed first, then each slot's
// owner is settled, and then its current state method is called once. The state methods read
// current_invader and current_slot, so both must be set before the switch.
void SiegeAi::update_invasions() {
    // Placed ahead of the mode checks so that danger fades in every mode, including those where no
    // invasion runs.
    decay_danger_layer();
    const int32_t mode = game_session.game_mode;
    if (mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_SETUP_GAME ||
        mode == GAME_MODE_EDITOR_PLAY)
        return;
    // Invasions belong to the single-player maps; the lords run their own attacks.
    if (net_session.net_mode != NET_MODE_SINGLE) return;
    const int32_t local = local_player();
    if (local < 1 || local >= kPlayerRows) return;
    // Without a keep the local player is not invaded: the castle defence runs instead and the
    // slots are left as they are.
    if (!local_has_keep()) {
        run_castle_defence();
        return;
    }
    census_tribes(0);
    compute_quotas();
    if (ai_troops == 0) home_search_toggle = 0;

    int32_t& countdown = players.records[size_t(local)].invasion_countdown;
    // -1000 means idle. Other negative values climb to 0, one per call, so -3 needs three calls.
    // At 0 the count waits until no slot is fighting, is set to 600, and 600 calls later drops
    // back to -1000.
    if (countdown != -1000) {
        if (countdown == 0) {
            bool fighting = false;
            for (int32_t s = 1; s < kInvasionSlots; ++s)
                fighting = fighting || (slots.invasion_active[size_t(s)] != 0 &&
                                        slots.invasion_state[size_t(s)] != INVASION_RETREAT);
            if (!fighting) countdown = 600;
        } else if (countdown > 0) {
            if (--countdown == 0) countdown = -1000;
        } else {
            ++countdown;
        }
    }

    slots.invasion_state[0] = slots.invasion_timer[0] = 0;
    for (int32_t slot = 1; slot < kInvasionSlots; ++slot) {
        const size_t s = size_t(slot);
        // Read as a signed byte, so a stored 255 becomes -1 and falls under the no-owner case
        // below, just like 0.
        const int32_t invader = int8_t(slots.invasion_player[s]);
        if (invader == 1) continue;
        // An ownerless slot with active troops takes over a player from the tribe table and
        // carries on in this same call, already in the assault state.
        if (invader <= 0 && !adopt_slot_player(slot)) continue;
        // On a siege map the invader is fixed at 2 whoever owns the slot, which selects that row
        // of times and that attack point set.
        current_invader = siege_map_played() ? 2 : invader_of(slot);
        if (current_invader >= 1 && current_invader < kPlayerRows)
            players.records[size_t(current_invader)].ai_target_player = 1;
        if (slots.invasion_active[s] != 0) {
            current_slot = slot;
            ++slots.slot_ticks[s];
            // The first ten active ticks are exempt, so a spent force can withdraw from the
            // eleventh tick at the earliest. The timer goes to 0 because invasion_retreat gives
            // its opening orders on that value, and it does so in this same call through the
            // switch.
            if (spent() && slots.slot_ticks[s] > 10 &&
                slots.invasion_state[s] != INVASION_RETREAT) {
                slots.invasion_state[s] = INVASION_RETREAT;
                slots.invasion_timer[s] = 0;
                sound_system.end_battle_music();
            }
            switch (slots.invasion_state[s]) {
                case INVASION_ARRIVE:
                    invasion_arrive(slot);
                    break;
                case INVASION_APPROACH:
                    invasion_approach(slot);
                    break;
                case INVASION_PLAN:
                    invasion_plan(slot);
                    break;
                case INVASION_ASSAULT:
                    invasion_assault(slot);
                    break;
                case INVASION_REPLAN:
                    invasion_replan(slot);
                    break;
                case INVASION_RETREAT:
                    invasion_retreat(slot);
                    break;
                default:
                    slots.invasion_state[s] = INVASION_ARRIVE;
                    break;
            }
        } else {
            slots.invasion_state[s] = INVASION_ARRIVE;
        }
        // The counts are used up by each tick and must be filled again before the next one. A slot
        // that still has 0 active troops then drops back to the arrival state.
        slots.invasion_active[s] = 0;
        slots.invasion_ready[s] = 0;
    }
}

// Gives an ownerless slot the player of the first tribe in use that belongs neither to player 0
// nor to the local player. If there is no such tribe, the slot's counts are cleared and the caller
// skips it.
bool SiegeAi::adopt_slot_player(int32_t slot) {
    const size_t s = size_t(slot);
    if (slots.invasion_active[s] == 0) return false;
    const int32_t local = local_player();
    for (int32_t row = 1; row < kTribeRows; ++row) {
        const Tribe& t = tribe_table.rows[size_t(row)];
        if (t.state != TRIBE_STATE_IN_USE || t.player == 0 || t.player == local) continue;
        slots.invasion_player[s] = uint8_t(t.player);
        current_invader = t.player;
        slots.invasion_state[s] = INVASION_ASSAULT;
        slots.invasion_timer[s] = kAdoptedTimer;
        // The next turn is numbered 11, which is past every wave threshold in invasion_assault as
        // long as no engine offset applies, so adopted troops skip the staged opening.
        assault_turns = 10;
        return true;
    }
    slots.invasion_active[s] = 0;
    slots.invasion_ready[s] = 0;
    return false;
}

// Records the region, mark and size of the ground around the slot's signpost, falling back to
// signpost 0 if the slot's own is missing. The mark comes from the local player's tile map, which
// plan_invasion clears and builds anew, so there the call has to follow the flood and distance
// passes.
void SiegeAi::measure_start_zone(int32_t slot) {
    int32_t x = 0, y = 0;
    const int32_t entry = slot > 0 && slot < kInvasionSlots ? slots.slot_entry[size_t(slot)] : 0;
    if (!signpost_tile(entry, x, y)) signpost_tile(0, x, y);
    start_region = region_at(x, y);
    start_mark = map_rows.is_tile_in_play_area(x, y)
                     ? world_map.player_tile_maps[size_t(std::clamp(local_player(), 0, 8))]
                                                 [size_t(map_rows.tile_index(x, y))]
                     : 0;
    start_zone_size = start_region > 0 && start_region < kMaxRegions
                          ? map_search.region_tile_counts[size_t(start_region)]
                          : 0;
    const KeyStructureSlot& home = players.records[size_t(local_player())].key_structures[8];
    keep_region = region_at(home.x, home.y);
}

// Reads the castle again and rebuilds the attack points. A full plan, made once from
// invasion_plan, also checks reachability, uses 90 instead of 60 for the distance map and lays out
// tent stations. The assault and replan states ask for the light form on each of their turns.
void SiegeAi::plan_invasion(int32_t full, int32_t slot) {
    const int32_t local = local_player();
    const int32_t invader = current_invader;
    AttackPointSet* set = set_of(invader);
    if (!set) return;
    if (full) players.can_reach_attack_point(local, invader, slot);
    set->target_player = local;
    // Old marks have to go before the passes below write new ones, or points from the previous
    // plan would mix with the present castle.
    world_map.player_tile_maps[size_t(local)].fill(0);
    world_map.attack_point_map.fill(0);
    census_tribes(1);
    compute_quotas();
    if (full) moat_tribe = 0;
    int32_t x = 0, y = 0;
    if (!signpost_tile(slots.slot_entry[size_t(slot)], x, y)) {
        // The fallback is stored, so later steps for this slot also start from signpost 0.
        slots.slot_entry[size_t(slot)] = 0;
        signpost_tile(0, x, y);
    }
    world_map.castle_area_map.fill(0);
    map_search.flood_castle_area(local, 1);
    map_search.build_attack_distance_map(full ? 90 : 60, 0, 0, invader);
    measure_start_zone(slot);
    gather_targeted_tiles(invader);
    plan_attack(invader, local);
    score_points(local, invader);
    count_all_free_points(1, invader);
    // The toggle makes the search from home run on every second plan. update_invasions puts it
    // back to 0 when there are no AI troops, so the next plan after that includes the search.
    home_search_toggle ^= 1;
    if (home_search_toggle) players.search_from_home(local);
    // Light plans made during the assault or a replan stop here, so the archer, support and tent
    // stations of the last full plan stay in force.
    if (!full && slots.invasion_state[size_t(slot)] != INVASION_PLAN) return;
    mark_front_zone();
    mark_support_band();
    mark_tent_band();
    clear_classes_outside_start_zone();
    build_archer_slots();
    refresh_archer_slots();
    build_support_slots();
    refresh_support_slots();
    if (full) {
        build_tent_slots();
        refresh_tent_slots();
    }
}

void SiegeAi::replan_invasion(int32_t, int32_t slot) {
    ++alerts.invasion_alert;
    plan_invasion(0, slot);
}

void SiegeAi::invasion_arrive(int32_t slot) {
    int32_t& timer = slots.invasion_timer[size_t(slot)];
    // The timer doubles as a first-call flag: setting it to 1 keeps this opening block from
    // running twice.
    if (timer == 0) {
        timer = 1;
        ++invasion_count;
        ++alerts.invasion_arrived;
        round = 1;
        horn_sounded = 0;
        archer_waves = 0;
        census_tribes(1);
        compute_quotas();
        measure_start_zone(slot);
        count_troop_points();
        // Orders are given in two steps: assign_task_to_tribes picks tribes under one task, then
        // give_task_to_picked hands out a task that may differ. Here tribes picked as for
        // SIEGE_TASK_PEOPLE are sent off with SIEGE_TASK_CHARGE.
        assign_task_to_tribes(slot, 2, 100000, SIEGE_TASK_PEOPLE);
        give_task_to_picked(SIEGE_TASK_CHARGE, 1, 0, 50);
        int32_t x = 0, y = 0;
        signpost_tile(slots.slot_entry[size_t(slot)], x, y);
        // Measured once at landing and kept for invasion_approach, which compares it with
        // far_castle.
        castle_distance = sector_map.sector_steps_from_invasion_start(x, y);
        tribe_table.set_attack_group_task(slot, 3);
    }
    // Waits while more than five active troops are not ready: 20 active need 15 ready, and a force
    // of five or fewer never waits. The delay timer below moves only on calls that get past this
    // test.
    if (slots.invasion_ready[size_t(slot)] + 5 < slots.invasion_active[size_t(slot)]) return;
    ++timer;
    if (timer < times_of(current_invader).arrive_delay) return;
    if (current_invader == kBandits) {
        sound_attack_horn();
        slots.invasion_state[size_t(slot)] = INVASION_ASSAULT;
        timer = kAdoptedTimer;
        assault_turns = 0;
        return;
    }
    slots.invasion_state[size_t(slot)] = INVASION_APPROACH;
    timer = 0;
}

// Lasts a single call. The state moves on at once, and clearing horn_sounded makes the planning
// state wait for its own horn.
void SiegeAi::invasion_approach(int32_t slot) {
    horn_sounded = 0;
    slots.invasion_state[size_t(slot)] = INVASION_PLAN;
    slots.invasion_timer[size_t(slot)] = 0;
    current_entry = slots.slot_entry[size_t(slot)];
    players.spread_points_from_siege_start();
    ++round;
    assign_task_to_tribes(slot, 2, 100000, SIEGE_TASK_PEOPLE);
    give_task_to_picked(SIEGE_TASK_CHARGE, 5, 0, 50);
    // The extra order goes out only if the castle lies at least far_castle steps away: 100 for
    // invader 2, but only 4 for invader 3.
    if (castle_distance >= times_of(current_invader).far_castle) {
        assign_task_to_tribes(slot, kMany, kAll, 5);
        give_task_to_picked(5, 1, 0, 40);
    }
}

// Invader 5 has its own horn, 2 to 4 share another, and the rest get the music alone. The flag
// stops a second blast and lets invasion_plan go on.
void SiegeAi::sound_attack_horn() {
    sound_system.play_glory_music_once();
    if (current_invader == 5)
        fx_manager.play_speech_file_alt("drumhorn.wav");
    else if (current_invader >= 2 && current_invader <= 4)
        fx_manager.play_speech_file_alt("battlehorn.wav");
    horn_sounded = 1;
}

void SiegeAi::invasion_plan(int32_t slot) {
    // Nothing is planned until the tribes have settled and the horn has sounded. The flag is
    // shared by all slots, not kept per slot.
    if (slot_tribes_settled(slot, 50) && !horn_sounded) sound_attack_horn();
    if (!horn_sounded) return;
    int32_t& timer = slots.invasion_timer[size_t(slot)];
    const int32_t invader = current_invader;
    // True on the first call after the horn only, since the timer is raised below. The full plan
    // must come first because it fills the tent stations and the free point counts read after it.
    if (timer == 0) {
        ++round;
        plan_invasion(1, slot);
        // With no station found, tents are placed by the general search and no tunnels are dug.
        if (tent_stations.count == 0) {
            raise_siege_tents(slot, 0);
        } else {
            raise_siege_tents(slot, 1);
            raise_tunnel_crews(slot);
        }
        AttackPointSet* set = set_of(invader);
        const int32_t town_free = set ? set->list(ATTACK_POINT_TOWN).free_count : 0;
        if (town_free > 0) {
            assign_task_to_tribes(slot, 2, town_free, SIEGE_TASK_TOWN);
            give_task_to_picked(SIEGE_TASK_TOWN, 1, 0, 20);
        }
        const int32_t people_free = shared_list(ATTACK_POINT_PEOPLE).free_count;
        if (people_free > 0) {
            assign_task_to_tribes(slot, 2, people_free, SIEGE_TASK_PEOPLE);
            give_task_to_picked(SIEGE_TASK_PEOPLE, 1, 5, 30);
        }
    }
    // A plan_delay of 0 moves to the assault in the same call as the planning, while 100 does so
    // on the 100th call.
    if (++timer < times_of(invader).plan_delay) return;
    timer = kAdoptedTimer;
    slots.invasion_state[size_t(slot)] = INVASION_ASSAULT;
    assault_turns = 0;
    if (game_session.current_mission == 39 && invader == 4)
        fx_manager.play_speech_file("Mace_s4.wav");
}

// Plays one assault turn per assault_period. Each turn plans afresh and then hands tasks out in
// waves, many of which open only after a set number of turns. Once the castle can be reached,
// invaders other than the bandits change to the replan state instead.
void SiegeAi::invasion_assault(int32_t slot) {
    const bool siege_map = siege_map_played();
    // These shift two thresholds on siege maps: archer stations open at n > 6 instead of n > 1,
    // and hacking at n > 3 instead of n > 4.
    const int32_t w1 = siege_map ? 5 : 0, w2 = siege_map ? -1 : 0;
    int32_t& timer = slots.invasion_timer[size_t(slot)];
    const int32_t invader = current_invader;
    ++timer;
    if (timer < times_of(invader).assault_period) return;
    timer = 0;
    ++assault_turns;
    const int32_t local = local_player();
    const bool reachable = players.can_reach_attack_point(local, invader, slot);
    if (reachable && invader != kBandits) {
        slots.invasion_state[size_t(slot)] = INVASION_REPLAN;
        // Already past kReplanPause, so the first replan happens on the next call.
        timer = kAdoptedTimer;
        slots.replan_count[size_t(slot)] = 0;
        return;
    }
    ++round;
    plan_invasion(0, slot);
    AttackPointSet* set = set_of(invader);
    if (!set) return;
    // Has to follow plan_invasion, which runs compute_quotas and score_points again; a quota
    // raised earlier would not reflect the new scores.
    if (set->gate_min < set->hack_min) ++gate_quota;
    const auto free_of = [&](AttackPointKind k) { return set->list(k).free_count; };
    const auto shared_free = [&](SharedPointKind k) { return shared_list(k).free_count; };
    // Picks and gives under the same task. Waves whose two tasks differ, or which need another way
    // of giving, are written out in full.
    const auto hand = [&](int32_t a, int32_t b, int32_t task, int32_t other, int32_t base,
                          int32_t step) {
        assign_task_to_tribes(slot, a, b, task);
        give_task_to_picked(task, other, base, step);
    };
    if (invader == kBandits) {
        // Arrival sets round to 1 and each turn adds one, so with a single slot running the
        // bandits get eight turns of orders and withdraw on the ninth.
        if (round >= 10) {
            slots.invasion_state[size_t(slot)] = INVASION_RETREAT;
            timer = 0;
            sound_system.end_battle_music();
            return;
        }
        if (reachable && free_of(ATTACK_POINT_GATE) > 0)
            hand(kMany, kAll, SIEGE_TASK_GATE, 1, 0, 10);
        if (free_of(ATTACK_POINT_TOWN) > 0)
            hand(kMany, free_of(ATTACK_POINT_TOWN), SIEGE_TASK_TOWN, 1, 0, 20);
        hand(kMany, set->list(ATTACK_POINT_HACK).free_count, SIEGE_TASK_HACK, 1, 0, 10);
        return;
    }
    engine_offset = 0;
    if (armed_engine_tribes > 0) {
        // While armed engines remain, the waves are held back. Invader 3 with a start zone under
        // 3000 tiles gets 2 + 10 = 12, so a wave needing n > 2 first goes at turn 15. Once no
        // armed engine tribe is left, the offset returns to 0 and the waiting waves open together.
        engine_offset =
            times_of(invader).engine_offset + (start_zone_size < kLargeStartZone ? 10 : 0);
        hand(1, kAll, SIEGE_TASK_ESCORT_ENGINES, 1, 0, 50);
    }
    const int32_t n = assault_turns - engine_offset;
    if (shared_free(ATTACK_POINT_LORD) > 0 && n > 2) {
        assign_task_to_tribes(slot, invader == 4 ? 2 * lord_quota : lord_quota, kMany,
                              SIEGE_TASK_LORD);
        give_task_if_lord_reachable(SIEGE_TASK_LORD, 1, 0, 1);
    }
    int32_t town_free = free_of(ATTACK_POINT_TOWN);
    if (invader == 3) town_free *= 2;
    if (town_free > 0 && n > 2) hand(town_quota, town_free, SIEGE_TASK_TOWN, 1, 0, 20);
    if (players.can_reach_attack_point_mode2(local, invader, slot)) {
        assign_task_to_tribes(slot, assault_place_quota, kAll, SIEGE_TASK_ASSAULT_PLACE);
        give_task_to_picked(7, 1, 10, 20);
    }
    if (free_of(ATTACK_POINT_MOAT) > 0 && n > 2) {
        hand(invader == 4 ? moat_quota / 2 : moat_quota, free_of(ATTACK_POINT_MOAT),
             SIEGE_TASK_MOAT, 1, 10, 10);
        // Taken straight after the moat wave, before a later hand-out can change handed_out. The
        // climbing step below uses it as its number.
        moat_handed = handed_out;
    }
    hand(kMany, kAll, SIEGE_TASK_RAID, 1, 20, 70);
    hand(kMany, kAll, SIEGE_TASK_GRENADIER, 1, 20, 70);
    if (free_of(ATTACK_POINT_GATE) > 0) hand(2, kAll, SIEGE_TASK_ASSASSIN_GATE, 1, 10, 30);
    hand(kMany, kAll, SIEGE_TASK_ASSASSIN_TROOP, 1, 20, 20);
    if (archer_stations.count > 0 && n > w1 + 1) {
        ++archer_waves;
        hand(archer_stations.count, kAll, SIEGE_TASK_ARCHER_STATION, 1, 0, 5);
    }
    if (shared_free(ATTACK_POINT_PEOPLE) > 0)
        hand(people_quota, shared_free(ATTACK_POINT_PEOPLE), SIEGE_TASK_PEOPLE, 1, 5, 30);
    if (free_of(ATTACK_POINT_GATE) > 0 && n > 3) hand(gate_quota, kAll, SIEGE_TASK_GATE, 1, 0, 10);
    if (free_of(ATTACK_POINT_WIDE) > 0) {
        if (n > 3) hand(free_of(ATTACK_POINT_WIDE), kAll, SIEGE_TASK_WIDE, 1, 0, 40);
        hand(free_of(ATTACK_POINT_WIDE), kAll, SIEGE_TASK_TOWER, 1, 0, 40);
    }
    assign_task_to_tribes(slot, kMany, kAll, SIEGE_TASK_SHIELD);
    pair_escorts(slot, invader, SIEGE_TASK_SHIELD, 0, 20);
    if (kind_members[4] > 5 && n > 2) {
        const int32_t scale_free = free_of(ATTACK_POINT_SCALE);
        if (scale_free > 1) {
            // The number asked for grows slowly with the free climbing points: 2 give 1, 3 to 6
            // give 2, 7 to 12 give 3, and more give 4.
            const int32_t k = scale_free <= 2 ? 1 : scale_free <= 6 ? 2 : scale_free <= 12 ? 3 : 4;
            hand(k, kAll, SIEGE_TASK_SCALE_CLIMB, 5, 0, 25);
        }
        if (moat_handed != 0) {
            assign_task_to_tribes(slot, moat_handed, kAll, SIEGE_TASK_SCALE_CLIMB);
            give_task_to_picked(SIEGE_TASK_ARCHER_STATION, 1, 0, 20);
        }
    }
    if (n > w2 + 4) {
        assign_task_to_tribes(slot, kMany, set->list(ATTACK_POINT_HACK).free_count,
                              SIEGE_TASK_HACK);
        give_task_to_picked(SIEGE_TASK_HACK, 0, 0, 10);
    }
    // A second moat wave from the fifth effective turn on, which asks for kMany instead of the
    // moat quota.
    if (free_of(ATTACK_POINT_MOAT) > 0 && n > 4)
        hand(kMany, free_of(ATTACK_POINT_MOAT), SIEGE_TASK_MOAT, 1, 10, 5);
    if (knight_tribes > 0 && free_of(ATTACK_POINT_GATE) > 0 && n > 3) {
        // Knights are picked under their own task but then sent with the ordinary gate task.
        assign_task_to_tribes(slot, kMany, kAll, SIEGE_TASK_KNIGHT_GATE);
        give_task_to_picked(SIEGE_TASK_GATE, 1, 0, 10);
    }
    hand(kMany, kAll, SIEGE_TASK_RAID_NEAR, 1, 10, 40);
}

// Used while the castle stays reachable: every 400th call refreshes the plan and sends tribes at
// targets, with no turn thresholds.
void SiegeAi::invasion_replan(int32_t slot) {
    int32_t& timer = slots.invasion_timer[size_t(slot)];
    const int32_t invader = current_invader;
    const int32_t local = local_player();
    // When the way in is closed again the slot returns to the assault. The timer starts at 0 here,
    // so a full assault_period passes before the next turn.
    if (!players.can_reach_attack_point(local, invader, slot)) {
        slots.invasion_state[size_t(slot)] = INVASION_ASSAULT;
        timer = 0;
        return;
    }
    if (++timer <= kReplanPause) return;
    timer = 0;
    ++round;
    ++slots.replan_count[size_t(slot)];
    replan_invasion(0, slot);
    const auto hand = [&](int32_t a, int32_t b, int32_t task, int32_t base, int32_t step) {
        assign_task_to_tribes(slot, a, b, task);
        give_task_to_picked(task, 1, base, step);
    };
    const auto shared_free = [&](SharedPointKind k) { return shared_list(k).free_count; };
    AttackPointSet* set = set_of(invader);
    const int32_t town_free = set ? set->list(ATTACK_POINT_TOWN).free_count : 0;
    hand(kMany, kAll, SIEGE_TASK_ASSASSIN_TROOP, 50, 50);
    hand(kMany, kAll, SIEGE_TASK_RAID, 20, 70);
    // This early hand-out needs at least ten fighting tribes; the one further down serves smaller
    // forces too.
    if (shared_free(ATTACK_POINT_PEOPLE) > 0 && fighting_tribes > 9)
        hand(1, shared_free(ATTACK_POINT_PEOPLE), SIEGE_TASK_PEOPLE, 5, 15);
    if (shared_free(ATTACK_POINT_LORD) > 0) {
        assign_task_to_tribes(slot, lord_quota, kMany, SIEGE_TASK_LORD);
        give_task_if_lord_reachable(SIEGE_TASK_LORD, 1, 0, 5);
    }
    if (shared_free(ATTACK_POINT_HIGH) > 0)
        hand(shared_free(ATTACK_POINT_HIGH), kAll, SIEGE_TASK_HIGH, 20, 10);
    if (shared_free(ATTACK_POINT_ARCH) > 0)
        hand(shared_free(ATTACK_POINT_ARCH), kAll, SIEGE_TASK_ARCH, 20, 10);
    if (shared_free(ATTACK_POINT_PEOPLE) > 0)
        hand(2, shared_free(ATTACK_POINT_PEOPLE), SIEGE_TASK_PEOPLE, 0, 10);
    if (town_free > 0) hand(1, town_free, SIEGE_TASK_TOWN, 20, 10);
    assign_task_to_tribes(slot, kMany, kAll, SIEGE_TASK_SHIELD);
    pair_escorts(slot, invader, SIEGE_TASK_SHIELD, 0, 10);
    hand(kMany, kAll, 7, 0, 5);
    hand(kMany, kAll, SIEGE_TASK_KEEP, 0, 5);
}

void SiegeAi::invasion_retreat(int32_t slot) {
    int32_t& timer = slots.invasion_timer[size_t(slot)];
    // The old value decides the branch: 0 means the withdrawal orders are due, while the increment
    // makes sure the next call does not repeat them.
    const int32_t was = timer++;
    if (was <= 0) {
        ++round;
        structure_table.remove_tents_and_tunnels(slot, current_invader);
        recall_slot_engines(slot);
        assign_task_to_tribes(slot, kMany, kAll, SIEGE_TASK_WITHDRAW);
        give_task_to_picked(SIEGE_TASK_WITHDRAW, 1, 0, 10);
        return;
    }
    // True for exactly one value, 101, so the leave order goes out once, 100 calls after the
    // withdrawal order.
    if (timer > 100 && timer <= 101) tribe_table.set_attack_group_task(slot, SIEGE_TASK_LEAVE);
    // Back at 0, the next call issues the withdrawal again, which catches tribes that are still on
    // the map.
    if (timer > kRetreatReissue) timer = 0;
}

// Goes through the slot's tribes of kinds 19 to 24 and takes each living member out of action.
void SiegeAi::recall_slot_engines(int32_t slot) {
    for (int32_t row = 1; row < kTribeRows; ++row) {
        const Tribe* t = tribe_table.in_use(row);
        if (!t || t->attack_group != slot || t->kind < 19 || t->kind > 24) continue;
        t->for_each_member([&](int32_t m) {
            Chimp& c = chimp_table[m];
            if (c.status != CHIMP_STATUS_ALIVE) return true;
            // The dismount order is given while the engine is still marked alive; only then is it
            // set to dead.
            tribe_table.order_tribe({row, TRIBE_ORDER_DISMOUNT, m, c.serial, 0});
            c.ai_status = AI_STATUS_DEAD;
            return true;
        });
    }
}

namespace {

// One tent to raise: the structure kind to build and the engineers it needs. In the table below
// each pair starts with the index into slot_engines, which jumps from 4 to 8.
struct TentWork {
    int32_t build_kind;
    int32_t engineers;
};
// The engine bytes of a slot in the order their tents go up.
constexpr std::array<std::pair<int32_t, TentWork>, 6> TENT_WORK = {{
    {0, {190, 2}},
    {1, {191, 3}},
    {2, {193, 4}},
    {3, {192, 4}},
    {4, {194, 1}},
    {8, {358, 2}},
}};
constexpr int32_t kMostTents = 250;

// Loose means in no tribe in use, so an engineer just added to a new crew fails this test and
// cannot be taken twice.
bool free_engineer(const Chimp& c, int32_t invader) {
    return c.status == CHIMP_STATUS_ALIVE && !c.dying && c.player == invader &&
           c.type == CHIMP_ENGINEER && tribe_table.in_use(c.tribe) == nullptr;
}

}  // namespace

// Breaks up the slot's engineer tribes and forms one new crew per engine owed. Two engines of byte
// 0 and one of byte 1 make three jobs needing 2 + 2 + 3 = 7 engineers.
void SiegeAi::raise_siege_tents(int32_t slot, int32_t at_stations) {
    std::array<TentWork, kMostTents> work{};
    int32_t jobs = 0, total = 0;
    for (const auto& [byte, w] : TENT_WORK) {
        for (int32_t i = 0; i < slots.slot_engines[size_t(slot)][size_t(byte)] && jobs < kMostTents;
             ++i) {
            work[size_t(jobs++)] = w;
            total += w.engineers;
        }
    }
    const int32_t invader = current_invader;
    std::array<int32_t, 100> crews{};
    int32_t crew_count = 0;
    for (int32_t row = 1; row < kTribeRows && crew_count < int32_t(crews.size()); ++row) {
        const Tribe* t = tribe_table.in_use(row);
        if (t && t->kind == 11 && t->player == invader && t->attack_group == slot)
            crews[size_t(crew_count++)] = row;
    }
    // With no crew there is nobody to build, and the index of the last crew below would be -1.
    if (crew_count == 0) return;
    int32_t freed = 0;
    // Frees no more engineers than the jobs need, so any surplus stays in its old tribe. A result
    // of 0 means the tribe is empty and the next one is tried.
    for (int32_t i = 0; i < crew_count && freed < total; ++i)
        while (freed < total && tribe_table.remove_first_tribe_member(crews[size_t(i)]) != 0)
            ++freed;
    const Tribe& last = tribe_table.rows[size_t(crews[size_t(crew_count - 1)])];
    // Copied out before alloc_tribe begins handing out rows, so the new crews inherit the old
    // group and round whatever happens to that row.
    const int32_t player = last.player, group = last.attack_group, last_round = last.siege_round;
    // Kept across jobs, so each crew goes on searching where the last one stopped.
    int32_t next_chimp = 1;
    for (int32_t j = 0; j < jobs; ++j) {
        const int32_t row = tribe_table.alloc_tribe(player);
        if (row == 0) return;
        Tribe& t = tribe_table.rows[size_t(row)];
        t.kind = 11;
        t.task = SIEGE_TASK_ENGINEER;
        t.attack_group = int16_t(group);
        t.siege_round = int16_t(last_round);
        int32_t added = 0;
        for (; next_chimp < kChimpRows && added < work[size_t(j)].engineers; ++next_chimp) {
            if (!free_engineer(chimp_table[next_chimp], invader)) continue;
            tribe_table.add_chimp_to_tribe(next_chimp, row);
            ++added;
        }
        if (at_stations)
            pitch_tent_at_station(row, work[size_t(j)].build_kind);
        else
            place_siege_tent_for_tribe(row, work[size_t(j)].build_kind, 0,
                                       TRIBE_ORDER_MAN_STRUCTURE);
        // The chimp table is used up, so no further crew could be filled. The present job has
        // already been placed, even if it is short of engineers.
        if (next_chimp >= kChimpRows) return;
    }
}

// Empties the slot's tunneler tribes, then gives every loose tunneler of this invader a tribe of
// its own, so that each digs a separate tunnel. If the tribe table fills up, the rest stay without
// a tribe.
void SiegeAi::raise_tunnel_crews(int32_t slot) {
    const int32_t invader = current_invader;
    // Starting values for the case where no tunneler tribe is found but loose tunnelers exist.
    int32_t group = slot, last_round = round;
    for (int32_t row = 1; row < kTribeRows; ++row) {
        const Tribe* t = tribe_table.in_use(row);
        if (!t || t->kind != 2 || t->player != invader || t->attack_group != slot) continue;
        // Read before the tribe is emptied, because the new tribes take over its group and round.
        group = t->attack_group;
        last_round = t->siege_round;
        while (tribe_table.remove_first_tribe_member(row) != 0) {
        }
    }
    for (int32_t c = 1; c < kChimpRows; ++c) {
        const Chimp& ch = chimp_table[c];
        if (ch.status != CHIMP_STATUS_ALIVE || ch.dying || ch.player != invader ||
            ch.type != CHIMP_TUNNELER || tribe_table.in_use(ch.tribe) != nullptr) {
            continue;
        }
        const int32_t row = tribe_table.alloc_tribe(invader);
        if (row == 0) return;
        Tribe& t = tribe_table.rows[size_t(row)];
        t.kind = 2;
        t.task = SIEGE_TASK_TUNNEL;
        t.attack_group = int16_t(group);
        t.siege_round = int16_t(last_round);
        tribe_table.add_chimp_to_tribe(c, row);
        dig_tunnel_at_station(row);
    }
}
