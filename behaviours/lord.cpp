// The lord: he lives at his keep and goes out now and then to inspect his defences, talk to idle
// soldiers, walk beside the lady or stroll; while there is danger he stands guard before the
// keep. He fights when enemies reach him, and his death decides his player's fate (lord_death.cpp).
#include <array>

#include "behaviours/behaviour_table.h"
#include "behaviours/household_states.h"
#include "behaviours/lord.h"
#include "behaviours/soldier_states.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

using namespace household;

enum : int16_t {
    LORD_IDLE = 0,
    LORD_HOME = 1,
    LORD_AT_KEEP = 2,
    LORD_BESIDE_LADY = 3,
    LORD_TO_VISIT = 5,
    LORD_TALKING = 6,
    LORD_TO_DEFENCE = 7,
    LORD_INSPECTING = 8,
    LORD_STROLLING = 11,
    LORD_HURRYING = 12,
    LORD_GUARDING = 13,
    LORD_WANDER = 120,
};

constexpr int16_t kLadyStrolling = 3;
constexpr int16_t kMarkedSet = 205;
constexpr int32_t kMarkedShift = 128;  // the marked set's sprites lie this much lower
constexpr int16_t kChoiceTicks = 10;   // the outing is chosen on the 11th tick at the keep
constexpr int32_t kIdleSoldier = 10;
constexpr int32_t kVisitReach = 3;
constexpr int16_t kVisitsAnOuting = 3, kInspectionsAnOuting = 2;
constexpr int32_t kUnderFireLimit = 10;
constexpr int32_t kNearCamp = 29;
constexpr int32_t kMeleeNearKeepLimit = 100, kEnemyNearKeepLimit = 200;
constexpr int32_t kNoDirection = 15, kDefaultDirection = 4;
constexpr int32_t kStrollClass = 2;
constexpr int32_t SOUND_LORD_SWING = 233, SOUND_CLASH = 65, SOUND_WOOD_HIT = 164,
                  SOUND_STONE_HIT = 163;
constexpr int32_t kWallBlow = 10, kGateOrTowerBlow = 6, kOtherBlow = 70;
constexpr uint32_t kDuelWarningMs = 120000;

// A run may also count down, as {2, 1, 1} does here: 5 + 1 + 23 + 2 entries make the 31 of the
// template argument.
constexpr auto kGesture0 = open_frame_runs<31>({{1, 1, 5}, {2, 2, 1}, {3, 3, 23}, {2, 1, 1}});
constexpr auto kGesture1 = open_frame_runs<50>({{1, 17, 1}, {18, 18, 16}, {17, 1, 1}});
constexpr auto kGesture2 = open_frame_runs<50>({{1, 9, 1}, {10, 10, 32}, {9, 1, 1}});
constexpr auto kGesture3 =
    open_frame_runs<63>({{1, 15, 1}, {20, 20, 18}, {19, 4, 1}, {3, 3, 12}, {2, 1, 1}});
constexpr auto kGesture4 = open_frame_runs<50>({{1, 2, 1},
                                                {3, 3, 4},
                                                {4, 9, 1},
                                                {10, 10, 5},
                                                {11, 17, 1},
                                                {18, 18, 5},
                                                {19, 19, 2},
                                                {20, 20, 8},
                                                {21, 22, 2},
                                                {23, 23, 3},
                                                {24, 24, 4}});
const std::array<FrameTable, 5> kGestures = {kGesture0, kGesture1, kGesture2, kGesture3, kGesture4};
constexpr auto kInspection =
    open_frame_runs<31>({{1, 1, 4}, {2, 3, 3}, {2, 1, 3}, {4, 5, 3}, {4, 4, 3}, {1, 1, 6}});
// All eight entries hold frame 1, so the table's length only sets how often guarding gets past
// play_sequence to look at the danger again.
constexpr auto kGuard = open_frame_runs<8>({{1, 1, 8}});
constexpr auto kStrikeA =
    open_frame_runs<17>({{1, 8, 1}, {8, 9, 1}, {10, 10, 4}, {11, 11, 2}, {12, 12, 1}});
constexpr auto kStrikeB = open_frame_runs<14>({{13, 22, 1}, {23, 23, 3}, {24, 24, 1}});
constexpr auto kStrikeC = open_frame_runs<12>({{25, 36, 1}});
const std::array<FrameTable, 4> kStrikes = {kStrikeA, kStrikeB, kStrikeC, kStrikeB};

// Every timestamp of the duel warning is one for the whole program, across lords and games.
uint32_t duel_warning_stamp = 0;

bool network_game() {
    return net_session.net_mode != NET_MODE_SINGLE;
}

// Callers subtract this from a sprite base: for a marked lord the walk base 129 becomes 1 and the
// strike base 441 becomes 313.
int32_t shift(const Chimp& c) {
    return c.enemy_lord_mark == 1 ? kMarkedShift : 0;
}

// The lady strolling from garden to garden, whom he walks beside.
int32_t strolling_lady(const Chimp& c) {
    const RowSerial& lady = players[c.player].lady_chimp;
    if (lady.row == 0 || !ChimpTable::valid_row(lady.row)) return 0;
    const Chimp& l = chimp_table[lady.row];
    // A row can be taken by another chimp after the lady is gone, so the serial must match as well
    // before her state is believed.
    if (l.serial != lady.serial || l.status != CHIMP_STATUS_ALIVE) return 0;
    return l.ai_status == kLadyStrolling ? lady.row : 0;
}

void prologue(Chimp& c) {
    c.extra_steps = 0;
    // The condition groups as "fighter is 0 and this is a network game". Such a lord takes the low
    // 16 bits of the turn for one tick and gets 1 on the next, as fighter is then no longer 0; if
    // those bits were 0 he takes the turn again. Outside a network game it is 1 from the first
    // tick.
    c.fighter = c.fighter == 0 && network_game() ? int16_t(game_session.turn & 0xFFFF) : 1;
    if (c.enemy_lord_mark == 1) c.sprite_set = kMarkedSet;
    if (c.player >= 1 && c.player <= 8) {
        players[c.player].lord_enemy_d = c.enemyD;
        if (network_game() && c.dying == 0)
            net_session.lord_seen_turn[size_t(c.player)] = game_session.turn;
    }
}

// The lord passes his door at once: he neither fades nor goes in.
void door_pass_to(Chimp& c, int16_t next, int8_t fade_step) {
    c.ai_status = AI_STATUS_CHANGE_TYPE;
    c.resume_status = next;
    // A step of -2 is stored as 254 in the unsigned byte. On the lord's next tick run_step ends
    // the pass by clearing the shade and taking up resume_status.
    c.change_flag = uint8_t(fade_step);
}

void walk_home(int32_t row, Chimp& c) {
    if (c.rest_mode) {
        // With no route home he is set straight onto the home tile, at the height the map gives
        // it, so that an unreachable keep cannot leave him outside for good.
        if (!chimp_table.chimp_move_to(row, c.work_x, c.work_y, 0)) {
            const int32_t tile = map_rows.tile_index(c.work_x, c.work_y);
            chimp_table.put_chimp_on_tile(row, c.work_x, c.work_y,
                                          world_map.height_layer[size_t(tile)]);
        }
        c.rest_mode = 0;
    }
    c.gfx_base = 129 - shift(c);
    c.anim_mode = kWalkCycle;
    c.base_move_delay = 2;
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    door_pass_to(c, LORD_AT_KEEP, 2);
    c.state_counter = 0;
}

void choose_outing(int32_t row, Chimp& c) {
    c.state_counter = 0;
    c.anim_frame_no = 0;
    c.idle_anim = 0;
    // 8 lies outside the 0 to 7 of the masked roll, so it can stand for the lady's stroll without
    // clashing. Otherwise 0 to 3 mean a defence and 4 to 7 a visit, or a stroll of his own when no
    // soldier was picked.
    const int32_t r = strolling_lady(c) ? 8 : random_table.secondary_value & 7;
    // The pick stamps the soldier as visited even when the lord then goes elsewhere.
    const int32_t v =
        chimp_table.pick_chimp_to_visit(row, c.player, c.tile_x, c.tile_y, 0, kIdleSoldier);
    int16_t next = LORD_STROLLING;
    // Danger comes before the roll, and the true makes a network game count as danger, so there he
    // goes out for nothing but guard duty.
    if (lord_in_danger(c, true)) {
        next = LORD_HURRYING;
    } else if (r == 8) {
        next = LORD_BESIDE_LADY;
    } else if (r <= 3) {
        const KeyStructureSlot& camp = players[c.player].key_structures[kCampgroundSlot];
        const int32_t s = structure_table.find_next_reachable_defence(c.player, camp.x, camp.y - 1,
                                                                      c.target_object);
        if (s == 0) return;  // another 11 ticks at the keep
        c.target_object = int16_t(s);
        next = LORD_TO_DEFENCE;
    } else if (v != 0) {
        call_on(c, v);
        next = LORD_TO_VISIT;
    }
    c.load = 0;
    door_pass_to(c, next, -2);
    c.shade = 32;
    // Each of the outing states looks for rest_mode on entry and orders its own walk from it.
    c.rest_mode = 1;
    chimp_table.chimp_leave_building(row);
}

void at_keep(int32_t row, Chimp& c) {
    c.anim_mode = 0;
    c.gfx_base = kPlainWalk;
    if (++c.state_counter > kChoiceTicks) choose_outing(row, c);
}

void beside_lady(int32_t row, Chimp& c) {
    walking(c);
    const int32_t lady = strolling_lady(c);
    if (lady == 0 || lord_in_danger(c, false)) return stop_then_home(row);
    // The delay grows from 2 at route_index 0 to 3 at 1 and 4 from 2 onward, the reverse of the
    // jester's walk to his audience.
    c.base_move_delay = int16_t(std::min(c.route_index + 2, 4));
    if (c.rest_mode) {
        // The path leads to where she is at this moment. She walks on, so once he settles the flag
        // is set again and the next tick aims at her new place.
        walk_up_to(row, lady);
        c.rest_mode = 0;
    } else if (chimp_table.chimp_is_settled(row)) {
        c.rest_mode = 1;  // follows her again
    }
}

void to_visit(int32_t row, Chimp& c) {
    c.base_move_delay = 2;
    if (c.rest_mode) {
        if (!called_on_gone(c)) walk_up_to(row, c.target_chimp);
        c.rest_mode = 0;
    }
    walking(c);
    if (called_on_gone(c) || lord_in_danger(c, false)) return stop_then_home(row);
    const Chimp& v = chimp_table[c.target_chimp];
    if (tile_distance(c, v.tile_x, v.tile_y) < kVisitReach) {
        chimp_table.stop_chimp_path(row);
        c.ai_status = LORD_TALKING;
        c.anim_frame_no = 0;
    } else if (chimp_table.chimp_is_settled(row)) {
        c.rest_mode = 1;
    }
}

void talking(int32_t row, Chimp& c) {
    const FrameTable gesture = kGestures[size_t(c.idle_anim) % kGestures.size()];
    if (!act_played(row, c, gesture, 249 - shift(c), 6, int32_t(kGestures.size()))) return;
    // Danger is looked at only when the gesture has been played out, unlike on the walk to the
    // soldier, where it is tested on each tick.
    if (lord_in_danger(c, false)) return go_home(c);
    call_on_next(row, c, kVisitsAnOuting, LORD_TO_VISIT, 0, kIdleSoldier);
}

void to_defence(int32_t row, Chimp& c) {
    c.base_move_delay = 2;
    if (c.rest_mode) {
        if (structure_table.is_row(c.target_object)) {
            const Structure& s = structure_table[c.target_object];
            chimp_table.chimp_move_to(row, s.rally_x, s.rally_y, 0);
        }
        c.rest_mode = 0;
    }
    if (lord_in_danger(c, false)) return stop_then_home(row);
    walking(c);
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    c.ai_status = LORD_INSPECTING;
    c.state_counter = 0;
}

void inspecting(Chimp& c) {
    c.frame_delay = 2;
    // The base -7 makes frame 1 land on sprite 1 plus the facing, as -7 + 1 * 8 = 1; frame 5 lands
    // on 33 plus the facing.
    if (play_sequence(c, kInspection, -7, 1, 8)) return;
    c.anim_frame_no = 0;
    if (lord_in_danger(c, false) || ++c.load >= kInspectionsAnOuting) return go_home(c);
    const int32_t s =
        structure_table.find_next_reachable_defence(c.player, c.tile_x, c.tile_y, c.target_object);
    // Getting the same defence back means there is no second one to go to, so the outing ends
    // before its limit of two.
    if (s == 0 || s == c.target_object) return go_home(c);
    c.target_object = int16_t(s);
    c.ai_status = LORD_TO_DEFENCE;
    c.rest_mode = 1;
}

void strolling(int32_t row, Chimp& c) {
    walking(c);
    if (c.rest_mode) {
        if (lord_in_danger(c, false)) {
            c.ai_status = LORD_HOME;  // the walk home is ordered next tick
            return;
        }
        // A failed plan leaves rest_mode set, and walk_home needs it to order the walk. A stroll
        // that ends normally has cleared the flag, so it is set by hand at the bottom.
        if (!chimp_table.plan_chimp_path(row, kStrollClass, 1, 1)) {
            c.ai_status = LORD_HOME;
            return;
        }
        c.rest_mode = 0;
        return;
    }
    if (lord_in_danger(c, false)) return stop_then_home(row);
    if (!chimp_table.chimp_step_idle(row)) return;
    c.ai_status = LORD_HOME;
    c.anim_frame_no = 0;
    c.rest_mode = 1;
}

// Where he stands guard: a spread of 4 x 4 tiles before the keep, or for a computer lord under
// fire the campground or his attacker near it.
void guard_place(int32_t row, Chimp& c, int32_t keep, int32_t& x, int32_t& y) {
    const int32_t s = random_table.secondary_value;
    const Structure& k = structure_table[keep];
    x = k.rally_x + (s & 3);
    // Both offsets lie in 0 to 3: with s = 6 and countdown_208 = 3 he stands 2 tiles along x from
    // the rally point and, as 9 & 3 is 1, 1 tile along y.
    y = k.rally_y + ((c.countdown_208 + s) & 3);
    // From here down only a computer lord with countdown_208 above 10 is concerned; the others
    // keep the spread before the keep.
    if (!net_session.is_computer_slot(c.player) || c.countdown_208 <= kUnderFireLimit) return;
    const PlayerRecord& r = players[c.player];
    const KeyStructureSlot& camp = r.key_structures[kCampgroundSlot];
    if (players.is_sealed_from_enemies(c.player)) {
        x = camp.x, y = camp.y;
        return;
    }
    if (r.enemy_melee_pressure >= kMeleeNearKeepLimit || r.enemy_pressure >= kEnemyNearKeepLimit)
        return;
    x = camp.x, y = camp.y;
    const int32_t a = c.last_attacker;
    if (!ChimpTable::valid_row(a) || a == row) return;
    const Chimp& attacker = chimp_table[a];
    // The larger of the two offsets is compared: an attacker 29 tiles off on one axis and 12 on
    // the other still draws him, while one 30 tiles off leaves him at the campground.
    if (std::max(std::abs(attacker.tile_x - camp.x), std::abs(attacker.tile_y - camp.y)) <=
        kNearCamp)
        x = attacker.tile_x, y = attacker.tile_y;
}

void hurrying(int32_t row, Chimp& c) {
    c.base_move_delay = 1;
    walking(c);
    if (c.rest_mode) {
        const int32_t keep = players[c.player].key_structures[kKeepSlot].structure;
        if (keep == 0 || !structure_table.is_row(keep)) {
            c.ai_status = LORD_GUARDING;
            return;
        }
        int32_t x = 0, y = 0;
        guard_place(row, c, keep, x, y);
        chimp_table.chimp_move_to(row, x, y, 0);
        c.rest_mode = 0;
    }
    if (!chimp_table.chimp_is_settled(row)) return;
    c.anim_frame_no = 0;
    c.ai_status = LORD_GUARDING;
    c.state_counter = 0;
}

void guarding(int32_t row, Chimp& c) {
    c.frame_delay = 2;
    const int32_t keep = players[c.player].key_structures[kKeepSlot].structure;
    if (structure_table.is_row(keep)) {
        const int32_t d = chimp_table.turn_chimp_toward_tile(row, structure_table.tile_x(keep),
                                                             structure_table.tile_y(keep));
        // The answer 15 names no direction, and the facing goes into the sprite number, so it is
        // replaced before it is stored.
        c.facing = int16_t(d == kNoDirection ? kDefaultDirection : d);
    }
    // One pose held: frame 1 of the table lands on sprite 169 - m + the facing.
    if (play_sequence(c, kGuard, 161 - shift(c), 169 - shift(c), 8)) return;
    c.anim_frame_no = 0;
    // With true a network game is always danger, so this test never sends him home there.
    if (!lord_in_danger(c, true)) return go_home(c);
    if (keep == 0) return;
    const bool under_fire = c.countdown_208 > kUnderFireLimit;
    if (under_fire && players.is_sealed_from_enemies(c.player)) return go_home(c);
    if (under_fire) {
        c.ai_status = LORD_HURRYING;
        c.rest_mode = 1;
        return;
    }
    // On a tile of the keep itself he stays at his post. Elsewhere he goes home, and the next
    // choice made at the keep sends him out again while the danger lasts.
    if (world_map.structure_layer[size_t(c.tile_index)] == keep) return;
    go_home(c);
}

void walking_an_order(int32_t row, Chimp& c) {
    walking(c);
    c.base_move_delay = 2;
    if (chimp_table.chimp_is_settled(row)) {
        c.anim_frame_no = 0;
        c.rest_mode = 1;
        // In a network game the state stays as it is, so he waits at the end of his order instead
        // of walking home.
        if (!network_game()) c.ai_status = LORD_HOME;
    }
    // Tested last, so that a gate in the way overrides the return home set just above.
    if (chimp_table.check_chimp_tile_gate(row) > 0) c.ai_status = AI_STATUS_ATTACK_TILE;
}

void strike(int32_t row, Chimp& c) {
    c.frame_delay = 2;
    c.anim_mode = 0;
    const int32_t m = shift(c);
    // An entry can stay up for several ticks under frame_delay, and frame_advanced is what keeps
    // the sound to one of them.
    if (c.frame_advanced && c.anim_frame_no == 7) {
        play_at_chimp(c, SOUND_LORD_SWING);
        warn_of_duel(c);
    }
    if (c.frame_advanced && c.anim_frame_no == 12)
        chimp_table.play_chimp_hurt_sound(c.fight_target);
    if (c.frame_advanced && c.anim_frame_no == 10 && chimp_table.type(c.fight_target) == CHIMP_LORD)
        play_at_chimp(c, SOUND_CLASH);
    if (play_sequence(c, kStrikes[size_t(c.idle_anim) & 3], 441 - m, 449 - m, 8)) return;
    c.idle_anim = int16_t((c.idle_anim + 1) & 3);
    c.anim_frame_no = 0;
    chimp_table.resume_chimp_order_if_free(row);
}

void ends_attack(Chimp& c) {
    c.ai_status = network_game() ? LORD_IDLE : LORD_HOME;
    c.rest_mode = 1;
}

void attack_tile(int32_t row, Chimp& c) {
    c.frame_delay = 3;
    c.anim_mode = 0;
    chimp_table.turn_chimp_toward_tile(row, c.target_x, c.target_y);
    const int32_t tile = c.target_tile;
    // The casts fold two tests into one: a negative tile turns into a huge unsigned number and
    // fails the same comparison as one past the end of the map.
    if (uint32_t(tile) >= uint32_t(kTileCount)) return ends_attack(c);
    const bool wall = (world_map.logic_layer[size_t(tile)] & LOGIC_WALL) != 0;
    const int32_t structure = world_map.structure_layer[size_t(tile)];
    // The target can fall to someone else's blows in the meantime, so a tile with neither wall nor
    // structure ends the attack.
    if (!wall && structure == 0) return ends_attack(c);
    if (c.frame_advanced && c.anim_frame_no == 8) play_at_chimp(c, SOUND_LORD_SWING);
    if (c.frame_advanced && c.anim_frame_no == 10) {
        const int32_t kind = world_map.tile_wall_kind(tile);
        if (kind == 1) play_at_chimp(c, SOUND_WOOD_HIT);
        if (kind == 2) play_at_chimp(c, SOUND_STONE_HIT);
    }
    const int32_t m = shift(c);
    if (play_sequence(c, kStrikes[size_t(c.idle_anim) & 3], 441 - m, 449 - m, 8)) return;
    c.idle_anim = int16_t((c.idle_anim + 1) & 3);
    c.anim_frame_no = 0;
    // This flips the lowest bit, so the value alternates from blow to blow instead of growing, and
    // damage_tile_default is given it each time.
    c.behaviour_1006 ^= 1;  // the blow count
    const int32_t type = structure_table.structure_type(structure);
    // Both ranges lean on the order of the STRUCT values, so no other kind of structure may be
    // numbered between their ends.
    const bool gate_or_tower = (type >= STRUCT_GATE_MAIN && type <= STRUCT_GATE_WOOD) ||
                               (type >= STRUCT_TOWER1 && type <= STRUCT_TOWER5);
    // The wall is tested first, so a tile that has both a wall and a structure takes the wall's
    // 10.
    const int32_t damage = wall ? kWallBlow : gate_or_tower ? kGateOrTowerBlow : kOtherBlow;
    if (!world_map.damage_tile_default(tile, map_rows.tile_x_of(tile), map_rows.tile_y_of(tile),
                                       damage, c.behaviour_1006, c.player, 1))
        return;
    // The tile fell: through the breach, a computer lord's next task, or back to his steps.
    if (wall && chimp_table.route_chimp_through_gate(row, 1)) return;
    c.target_tile = 0;
    if (net_session.is_computer_slot(c.player) &&
        tribe_table.seek_ai_task_target(row, c.behaviour_770))
        return;
    ends_attack(c);
}

void run_step(int32_t row, Chimp& c) {
    switch (c.ai_status) {
        case LORD_IDLE:
            return first_step(c);
        case LORD_HOME:
            return walk_home(row, c);
        case LORD_AT_KEEP:
            return at_keep(row, c);
        case LORD_BESIDE_LADY:
            return beside_lady(row, c);
        case LORD_TO_VISIT:
            return to_visit(row, c);
        case LORD_TALKING:
            return talking(row, c);
        case LORD_TO_DEFENCE:
            return to_defence(row, c);
        case LORD_INSPECTING:
            return inspecting(c);
        case LORD_STROLLING:
            return strolling(row, c);
        case LORD_HURRYING:
            return hurrying(row, c);
        case LORD_GUARDING:
            return guarding(row, c);
        case AI_STATUS_WALK:
        case LORD_WANDER:
            return walking_an_order(row, c);
        case AI_STATUS_STRIKE:
            return strike(row, c);
        case AI_STATUS_ATTACK_TILE:
            return attack_tile(row, c);
        case AI_STATUS_IN_PASSAGE:
            c.extra_steps = 0;
            c.anim_mode = 0;
            c.gfx_base = kPlainWalk;
            return;
        case AI_STATUS_CHANGE_TYPE:
            // This is the tick after door_pass_to. Clearing the shade undoes the 32 that
            // choose_outing set on the way out.
            c.state_counter = 0;
            c.shade = 0;
            c.ai_status = c.resume_status;
            return;
        case AI_STATUS_DEAD:
            return lord_corpse(row);
        default:
            break;
    }
    // The dying states have no case above, so they must be caught before stop_then_home, which
    // would otherwise send a dying lord walking.
    if (chimp_table.chimp_in_death_animation(row)) return lord_dying(row);
    stop_then_home(row);
}

}  // namespace

// network_counts tells two questions apart. True is asked when taking up or leaving guard duty,
// where a network game alone is reason enough; false is asked on outings, where only enemies, an
// invasion warning or animals count. For the animals the two counts are added: 1 + 1 is no danger
// yet, 2 + 1 is.
bool lord_in_danger(const Chimp& c, bool network_counts) {
    if (network_counts && network_game()) return true;
    if (c.player < 1 || c.player > 8) return false;
    const GameStateArea& g = players.game_state;
    return players[c.player].enemies > 0 || g.invasion_warning != 0 ||
           g.wolf_tick_count + g.beast_tick_count > 2;
}

void warn_of_duel(const Chimp& c) {
    // Only the lord of the local player gives the warning, and the row is checked first because
    // fight_target indexes the table right after.
    if (c.player != net_session.local_slot || !ChimpTable::valid_row(c.fight_target)) return;
    const Chimp& foe = chimp_table[c.fight_target];
    if (foe.ambient || foe.ai_status != AI_STATUS_STRIKE) return;
    if (speech_pause_over(duel_warning_stamp, kDuelWarningMs))
        fx_manager.play_speech_file("General_Warning12.wav");
}

void update_lord() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    prologue(c);
    run_step(row, c);
}
