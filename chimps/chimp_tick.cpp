// The chimp tick: bookkeeping of the table, the per-tick counters on chimps and players, melee
// engagement, the behaviour routines, movement along routes and the frame to draw.
#include <algorithm>
#include <cstring>

#include "ai/siege_ai.h"
#include "behaviours/behaviour_table.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// A row has its ground checked on ticks when its number modulo 16 equals the slice drawn in
// update_chimps.
constexpr int32_t kRowSlices = 16;
constexpr int32_t kStrandedAge = 1000;
constexpr int32_t kStrandedChickenSound = 138;
constexpr int32_t kAnimFrameWrap = 1000;

// Bounce heights lowered per tick after a bounce starts.
constexpr std::array<uint8_t, 14> kBounceSteps = {0, 0, 1, 0, 1, 0, 1, 1, 2, 2, 2, 3, 3, 4};

bool tile_in_map(int32_t tile) {
    return tile >= 0 && tile < kTileCount;
}

// The computer lords' unit counts, kept in their part of the player record by 32-bit word.
enum : int32_t {
    kLordWordDisease = 3648,
    kLordWordTroopPoints = 3642,
    kLordWordSiegeRole = 2794,  // and 2795..2804 for roles 11..20
    kLordWordRole0 = 3129,
    kLordWordRole1 = 3130,
    kLordWordRole2 = 3131,
    kLordWordRoleTroops = 3132,
    kLordWordRole6 = 3663,
    kLordWordRole7 = 3665,
    kLordWordRole21 = 3655,
};
// Each word that count_fighter_role adds to must be listed here, or its count would grow from tick
// to tick instead of being taken afresh.
constexpr std::array<int16_t, 22> kLordWordsCleared = {
    2774, 2775, 2779, 2794, 2795, 2796, 2797, 2798, 2799, 2800, 2801,
    2802, 2803, 2804, 3129, 3130, 3131, 3132, 3655, 3663, 3665, 3699};
constexpr int32_t kTroopPointsPeriod = 64;

// The word number is turned into a byte offset, so word 2794 starts at byte 11176 of the record. A
// player number outside 0 to 8 is clamped to the nearest valid record.
void set_lord_word(int32_t player, int32_t word, int32_t value) {
    auto* bytes = reinterpret_cast<uint8_t*>(&players[std::clamp(player, 0, 8)]);
    std::memcpy(bytes + size_t(word) * 4, &value, sizeof value);
}

void add_lord_word(int32_t player, int32_t word, int32_t delta) {
    int32_t value = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&players[std::clamp(player, 0, 8)]);
    std::memcpy(&value, bytes + size_t(word) * 4, sizeof value);
    set_lord_word(player, word, value + delta);
}

// A fighter counts toward its owner's forces by the role its lord gave it.
void count_fighter_role(const Chimp& c) {
    if (c.type == CHIMP_LORD) return;
    const int32_t p = c.player;
    const int32_t role = c.ai_role;
    // Role 10 is tested before engineers are turned away, so an engineer counts in the siege role
    // and in no other.
    if (role == 10) {
        add_lord_word(p, kLordWordSiegeRole, 1);
        add_lord_word(p, kLordWordRoleTroops, 1);
    }
    if (c.type == CHIMP_ENGINEER) return;
    if (role == 0) {
        add_lord_word(p, kLordWordRole0, 1);
    } else if (role == 1 || role == 4) {
        add_lord_word(p, kLordWordRole1, 1);
    } else if (role == 2) {
        add_lord_word(p, kLordWordRole2, 1);
    } else if (role == 6) {
        add_lord_word(p, kLordWordRole6, 1);
    } else if (role == 7) {
        add_lord_word(p, kLordWordRole7, 1);
    } else if (role >= 11 && role <= 20) {
        // The roles map onto consecutive words: role 13 goes to word 2794 + 3 = 2797. It is added
        // to the common troop count as well.
        add_lord_word(p, kLordWordSiegeRole + role - 10, 1);
        add_lord_word(p, kLordWordRoleTroops, 1);
    } else if (role == 21) {
        add_lord_word(p, kLordWordRole21, 1);
    }
}

// Only the behaviour state changes here. The row keeps its status and stays in the table.
void kill(Chimp& c) {
    c.ai_status = AI_STATUS_DEAD;
    c.state_counter = 0;
}

// The shade of a fade step: a run of 32s, a fall from 31, then the tail of each kind.
int32_t fade_shade(int32_t kind, int32_t step) {
    // Kind 1 gives 32 for steps 0 to 7, falls from 31 to 12 over steps 8 to 27 and reaches 0 at
    // step 34. Kind 3 holds for 16 steps, falls to 10 at step 37 and reaches 0 at step 42. Steps
    // past the tail stay at 0.
    const int32_t hold = kind <= 2 ? 8 : kind == 3 ? 16 : 24;
    const int32_t floor = kind <= 2 ? 12 : 10;
    if (step < hold) return 32;
    step -= hold;
    if (step <= 31 - floor) return 31 - step;
    step -= 32 - floor;
    static constexpr std::array<int8_t, 7> kTailShort = {9, 10, 8, 6, 4, 2, 0};
    static constexpr std::array<int8_t, 5> kTailLong = {8, 6, 4, 2, 0};
    if (kind <= 2) return step < 7 ? kTailShort[size_t(step)] : 0;
    return step < 5 ? kTailLong[size_t(step)] : 0;
}

// A chimp standing on ground no route reaches, outside moats, gates and drawbridges.
bool stranded(const Chimp& c) {
    // The tile index is used unchecked, so callers must have tested it. keep_chimp_books does so
    // before the ground check.
    const size_t t = size_t(c.tile_index);
    if (world_map.region_layer[t] != 0 || (world_map.logic_layer[t] & LOGIC_MOAT) ||
        c.underground || c.ai_status == AI_STATUS_DEAD) {
        return false;
    }
    // A finished structure strands a chimp too, unless it is a way through.
    const int32_t s = world_map.structure_layer[t];
    if (s == 0) return true;
    // A structure that is not yet finished does not strand anyone, even where the region is 0.
    if (structure_table.state(s) != STRUCT_STATE_FINISHED) return false;
    const int32_t type = structure_table.structure_type(s);
    return type != STRUCT_GATE_MAIN && type != STRUCT_GATE_INNER && type != STRUCT_GATE_WOOD &&
           type != STRUCT_DRAWBRIDGE;
}

// A digger that left his moat work this tick no longer counts on his site; the count is a byte
// that never goes below 0.
constexpr int8_t kDiggerInterest = 20;
void leave_moat_work(Chimp& c) {
    // status_before is saved in run_chimp_row just before the behaviour routine, so the comparison
    // sees a change made by that routine.
    const bool was_digging =
        c.status_before == AI_STATUS_DIG_MOAT || c.status_before == AI_STATUS_FILL_MOAT;
    if (!was_digging || c.ai_status == c.status_before) return;
    if (c.moat_site <= 0 || c.moat_site >= kMoatSiteRows) return;
    MoatSite& m = world_map.moat_sites[size_t(c.moat_site)];
    if (m.player == 0) return;
    // Each digger weighs 20 in this count: 45 becomes 25, and 15 becomes 0.
    m.assigned = int8_t(std::max(m.assigned - kDiggerInterest, 0));
}

}  // namespace

// Runs the tick in passes over the whole table. Counters that chimps raise on each other are
// cleared for all rows, then filled, then presence and senses are refreshed, and only then do
// chimps act. Merging passes would let a chimp act on counts or presence bytes that are half
// built.
void ChimpTable::update_chimps() {
    const TribeTable::TakenRowsMemo taken_rows;
    const int32_t slice = int16_t(random_table.secondary_value) % kRowSlices;
    // This layer holds a bit for each player present on a tile, and refresh_chimp_senses fills it
    // again below.
    world_map.fire_layer.fill(0);
    for (int32_t p = 0; p <= 8; ++p)
        set_lord_word(p, kLordWordDisease, 0);
    live_count = 0;
    // The old limit must be saved before it is zeroed. The pass then sets row_limit to one past
    // the last taken row: if row 37 is the highest in use, the limit ends at 38. Row 0 is not a
    // chimp, which lets 0 mean none in the target fields.
    const int32_t scan_limit = std::min(row_limit, kChimpRows);
    row_limit = 0;
    for (int32_t row = 1; row < scan_limit; ++row) {
        if (rows[size_t(row)].status == CHIMP_STATUS_FREE) continue;
        current_chimp = row;
        row_limit = row + 1;
        keep_chimp_books(row, row % kRowSlices == slice);
    }
    // A target may have a higher row number than its attacker, so counting in the first pass would
    // have the target's own bookkeeping wipe the count again.
    for (int32_t row = 1; row < row_limit; ++row) {
        if (rows[size_t(row)].status == CHIMP_STATUS_FREE) continue;
        current_chimp = row;
        count_chimp_pressure(row);
    }
    // refresh_chimp_senses adds troop points under the same turn test. Both must use the same
    // period, so that the total is cleared and rebuilt in one tick and stands until the next.
    const bool troop_point_tick = game_session.turn % kTroopPointsPeriod == 0;
    for (int32_t p = 1; p <= 8; ++p) {
        for (int16_t word : kLordWordsCleared)
            set_lord_word(p, word, 0);
        if (troop_point_tick) set_lord_word(p, kLordWordTroopPoints, 0);
    }
    for (int32_t row = 1; row < row_limit; ++row) {
        if (rows[size_t(row)].status == CHIMP_STATUS_FREE) continue;
        current_chimp = row;
        ++live_count;
        refresh_chimp_senses(row);
    }
    // Burning fires join the presence bytes, and chimps aimed at learn so.
    fly_table.mark_fire_tiles();
    fly_table.mark_targeted_chimps();
    for (int32_t row = 1; row < row_limit; ++row) {
        Chimp& c = rows[size_t(row)];
        current_chimp = row;
        switch (c.status) {
            // A created or waiting chimp is brought to life and acts in this same tick. A delayed
            // one only becomes created here, so its first action comes a tick later.
            case CHIMP_STATUS_CREATED:
                c.status = CHIMP_STATUS_ALIVE;
                break;
            case CHIMP_STATUS_ALIVE:
                break;
            case CHIMP_STATUS_REMOVE:
                remove_chimp(row);
                continue;
            case CHIMP_STATUS_WAITING:
                activate_chimp(row);
                break;
            case CHIMP_STATUS_DELAYED:
                c.status = CHIMP_STATUS_CREATED;
                continue;
            default:
                continue;
        }
        run_chimp_row(row);
    }
    // The counter runs while the map view's bounce word is set.
    bounce_counter = world_map.view_bounce ? bounce_counter + 1 : 0;
}

void ChimpTable::keep_chimp_books(int32_t row, bool in_slice) {
    Chimp& c = rows[size_t(row)];
    // These start from zero each tick: count_chimp_pressure raises the last three, and
    // refresh_chimp_senses sets targeted for chimps under an archer's aim.
    c.targeted = c.attacked_by = c.hunted_by = c.marked_by = 0;
    c.ladder_word_100 = 0;
    if (c.countdown_682) --c.countdown_682;
    // A chimp in state 0 that its tile list does not know is counted as lost and marked. The
    // acting pass of the same tick then removes it.
    if (c.ai_status == 0 && !chimp_in_tile_list(row)) {
        ++lost_chimps;
        c.status = CHIMP_STATUS_REMOVE;
    }
    PlayerRecord& owner = players[std::clamp<int32_t>(c.player, 0, 8)];
    // A computer lord's men learn whom he attacks; a human's men take no such hint.
    c.ai_target_player = int16_t(net_session.slot_has_human(c.player) ? 0 : owner.ai_target_player);
    // The countdown drops before the count is taken, so a chimp on its last tick of blessing still
    // counts as blessed.
    if (c.bless) {
        --c.bless;
        ++owner.blessed;
    } else if (!chimp_type_has(c.type, CHIMP_FLAG_NOT_BLESSABLE)) {
        ++owner.unblessed;
    }
    if (in_slice && tile_in_map(c.tile_index)) check_chimp_ground(row);
    // Column 0, row 0 and a negative tile index are taken as no valid position for a living chimp,
    // which then dies.
    if (c.status == CHIMP_STATUS_ALIVE && (c.tile_x == 0 || c.tile_y == 0 || c.tile_index < 0)) {
        kill(c);
    }
}

// A sixteenth of the rows a tick: the tile lists are checked, chimps stranded on ground no route
// reaches die (the lord goes home), and engines standing on structures or moats die.
void ChimpTable::check_chimp_ground(int32_t row) {
    Chimp& c = rows[size_t(row)];
    check_tile_chimp_list(c.tile_index);
    const bool cut_off = stranded(c);
    if (cut_off && c.type == CHIMP_CHICKEN)
        fx_manager.play_fx_at(kStrandedChickenSound, c.tile_x, c.tile_y);
    // The age runs from creation, not from the moment of being cut off. A chimp older than 1000
    // turns therefore dies at the first check that finds it stranded, while a younger one gets the
    // rest of that time.
    if (cut_off && game_session.turn - c.created_tick >= kStrandedAge &&
        c.type != CHIMP_SIEGE_TOWER) {
        if (c.type != CHIMP_LORD) {
            kill(c);
        } else {
            // The lord is moved only when his work position lies in the play area, but his state
            // is reset either way.
            if (map_rows.is_tile_in_play_area(c.work_x, c.work_y)) {
                const int32_t home = map_rows.tile_index(c.work_x, c.work_y);
                put_chimp_on_tile(row, c.work_x, c.work_y, world_map.height_layer[size_t(home)]);
            }
            c.ai_status = 1;
            c.rest_mode = 0;
        }
    }
    if ((c.type == CHIMP_CATAPULT || c.type == CHIMP_ARAB_BALLISTA) &&
        (world_map.logic_layer[size_t(c.tile_index)] & (LOGIC_STRUCTURE | LOGIC_MOAT))) {
        kill(c);
    }
}

// Adds this chimp's part to the counters of its opponent, its prey and its marked target. The rows
// must have been through keep_chimp_books this tick, which zeroes them.
void ChimpTable::count_chimp_pressure(int32_t row) {
    Chimp& c = rows[size_t(row)];
    if (c.ai_status == AI_STATUS_STRIKE && valid_row(c.fight_target)) {
        Chimp& t = rows[size_t(c.fight_target)];
        // The session total rises only when the target's counter goes from 0 to 1, so further
        // strikers on the same chimp add nothing.
        if (++t.attacked_by == 1 && !t.ambient) ++game_session.chimps_attacked;
        // A striker whose target does not strike back at it counts as engaged too. In a mutual
        // duel each side already gets 1 from the other's row; in a one-sided attack this line
        // gives the striker its 1.
        if (!(t.ai_status == AI_STATUS_STRIKE && t.fight_target == row)) ++c.attacked_by;
    }
    if (valid_row(c.prey)) ++rows[size_t(c.prey)].hunted_by;
    if (valid_row(c.marked_target)) ++rows[size_t(c.marked_target)].marked_by;
    if (c.countdown_208 > 0) --c.countdown_208;
}

void ChimpTable::mark_chimp_presence(int32_t row) {
    const Chimp& c = rows[size_t(row)];
    if (c.large) mark_tiles_seen_by_chimp(row);
    // The bit is added with OR, so a tile shared by several players shows all of them. melee_tiles
    // later tests these bits against enemy_mask.
    if (tile_in_map(c.tile_index)) world_map.fire_layer[size_t(c.tile_index)] |= c.player_bit;
}

// Builds the layer outside the normal passes. It walks the full table and so does not depend on
// row_limit being up to date.
void ChimpTable::rebuild_presence_layer() {
    world_map.fire_layer.fill(0);
    for (int32_t row = 1; row < kChimpRows; ++row)
        if (rows[size_t(row)].status != CHIMP_STATUS_FREE) mark_chimp_presence(row);
    fly_table.mark_fire_tiles();
}

void ChimpTable::refresh_chimp_senses(int32_t row) {
    Chimp& c = rows[size_t(row)];
    mark_chimp_presence(row);
    if (c.fighter) {
        if (game_session.turn % kTroopPointsPeriod == 0) {
            add_lord_word(c.player, kLordWordTroopPoints, SiegeAi::troop_points_of_type(c.type));
        }
        if (c.first_name == 0) pick_chimp_name(row);
        count_fighter_role(c);
        if (c.type == CHIMP_HORSE_ARCHER && tile_in_map(c.tile_index)) {
            world_map.danger_layer[size_t(c.tile_index)] = 6;
        }
        if (c.type == CHIMP_GRENADIER) mark_chimp_area_layer(row, 6);
    }
    // The serial must match as well as the row, since the row may have passed to another chimp
    // after the archer took aim.
    if ((c.type == CHIMP_ARCHER || c.type == CHIMP_ARAB_ARCHER) &&
        (c.ai_status == 5 || c.ai_status == 6) && valid_row(c.shot_target) &&
        rows[size_t(c.shot_target)].serial == c.shot_target_serial) {
        rows[size_t(c.shot_target)].targeted = 1;
    }
    const int32_t tick = game_session.turn;
    // The random value spreads the costly searches over the ticks. With a mask of 15 and low bits
    // of 5, the chimp looks on turns 5, 21, 37 and so on. A mask of 0 turns the search off and
    // leaves enemyD as it was.
    if (c.enemy_check_mask && (c.random & c.enemy_check_mask) == (tick & c.enemy_check_mask)) {
        if (c.player == 0) {
            c.enemyD = int16_t(nearest_enemy_distance(row));
        } else {
            c.enemyD = int16_t(pursue_enemies(row));
            // nearest_fighter_distance is a shared member, so it is read right after
            // pursue_enemies, before another row's search can replace it.
            c.nearest_fighter = nearest_fighter_distance;
        }
    }
    // Negative values count up to 0, as in -2, -1, 0, while a positive value drops to 0 at once.
    c.look_4_enemy = int16_t(c.look_4_enemy < 0 ? c.look_4_enemy + 1 : 0);
    if (c.order_wait < 0) ++c.order_wait;
    c.pursuit_allowed = 0;
    if (world_map.view_bounce && c.bounce_start) {
        const int32_t i = bounce_counter - c.bounce_start;
        if (i >= 0 && i < int32_t(kBounceSteps.size())) {
            // The new height is worked out as an int because a byte would wrap below zero. Results
            // outside 0 to 100 become 0.
            const int32_t b = c.bounce - kBounceSteps[size_t(i)];
            c.bounce = uint8_t(b < 0 || b > 100 ? 0 : b);
        }
        // The thirteenth tick ends the bounce whatever height is left. A bounce_start of 0 stands
        // for no bounce.
        if (bounce_counter >= c.bounce_start + 13) c.bounce_start = c.bounce = 0;
    }
}

// A worker whose workplace is gone, or whose owner switched its type off, waits at its next tile
// centre to become a peasant.
void ChimpTable::release_lost_worker(int32_t row) {
    // Called on every acting tick, so a worker caught between tiles has its path stopped now and
    // is released on a later call, once it reaches the centre.
    Chimp& c = rows[size_t(row)];
    if (!chimp_type_has(c.type, CHIMP_FLAG_WORKPLACE)) return;
    const bool gone = structure_table.serial(c.work_structure) != c.work_serial;
    const bool switched_off = !gone && structure_table.is_row(c.work_structure) &&
                              structure_table[c.work_structure].switched_off != 0;
    if (!gone && !switched_off) return;
    stop_chimp_path(row);
    // A closed workplace lets its worker out at once, with no fade.
    if (switched_off) c.shade = 0;
    if (c.sub_step != kAtTileCentre) return;
    // With this status run_chimp_row skips the behaviour routine for the rest of the tick, and the
    // next update_chimps activates the row as a peasant.
    c.status = CHIMP_STATUS_WAITING;
    c.new_type = CHIMP_PEASANT;
    c.new_status = 0;
    c.work_structure = 0;
    chimp_leave_building_if_inside(row);
}

// The order matters: combat is settled first, then the behaviour routine runs on the resulting
// state, then the chimp moves. Height and sprite come last because both depend on where and how
// far it moved.
void ChimpTable::run_chimp_row(int32_t row) {
    Chimp& c = rows[size_t(row)];
    // A loaded row's clock words may be anything: the sum is taken wide and the count wraps.
    c.anim_clock = int32_t(uint32_t(c.anim_clock) + 1u);
    // The comparison is strict, so a frame lasts frame_delay + 1 ticks: with the last change at
    // 100 and a delay of 3, the next comes at 104.
    if (int64_t(c.anim_clock) > int64_t(c.last_frame_clock) + c.frame_delay) {
        c.last_frame_clock = c.anim_clock;
        if (++c.anim_frame_no >= kAnimFrameWrap) c.anim_frame_no = 0;
        c.frame_advanced = 1;
    } else {
        c.frame_advanced = 0;
    }
    // Drawn facing: view state, never read back by the simulation. A routine that fixes it has
    // the chimp drawn toward the viewer, whichever way the view is turned.
    const int32_t shown = c.fixed_facing                    ? world_map.view_front_dir
                          : c.ai_status == AI_STATUS_STRIKE ? c.strike_facing
                                                            : c.facing;
    // Adding 8 keeps the difference positive for the mask. Facing 1 in a view turned by 3 gives (1
    // - 3 + 8) & 7 = 6.
    c.draw_facing = int16_t((shown - world_map.view_rotation + 8) & 7);
    PlayerRecord& owner = players[std::clamp<int32_t>(c.player, 0, 8)];
    ++owner.total_chimps;
    if (chimp_type_has(c.type, CHIMP_FLAG_WORKER)) ++owner.peasants_total;
    chimp_anim_done = 0;
    // Chimps already in one of the death states are left out, since otherwise the animation would
    // restart at frame 0 on each tick. Burning types and the dead are left alone too.
    if (c.dying && c.ai_status != AI_STATUS_DEAD && c.type != CHIMP_BURNING_MAN &&
        c.type != CHIMP_ANIMAL_BURNING_BIG && c.type != CHIMP_ANIMAL_BURNING_SMALL &&
        (c.ai_status < AI_STATUS_DYING || c.ai_status > AI_STATUS_LAST_DEATH)) {
        c.ai_status = AI_STATUS_DYING;
        c.anim_frame_no = 0;
    }
    release_lost_worker(row);
    c.activity = 0;
    prepare_chimp_step(row);
    c.status_before = c.ai_status;
    if (c.status != CHIMP_STATUS_WAITING) {
        // The remainder keeps an out-of-range type inside the table. The routine gets no argument,
        // so current_chimp must name this row before the call.
        chimp_behaviour_table[size_t(c.type) % chimp_behaviour_table.size()]();
    }
    leave_moat_work(c);
    c.draw_shift = 0;
    if (c.using_teleport) {
        step_chimp_teleport(row);
    } else {
        move_chimp(row);
    }
    update_chimp_height_on_tile(row);
    choose_sprite_frame(c);
    if (c.countdown) --c.countdown;
    if (c.fade_kind) {
        c.shade = int8_t(fade_shade(c.fade_kind, c.fade_step));
        ++c.fade_step;
        // Reaching 0 ends the fade, and clearing the step lets the next fade begin from its first
        // shade.
        if (c.shade <= 0) c.fade_kind = c.fade_step = 0;
    }
}

void ChimpTable::move_chimp(int32_t row) {
    Chimp& c = rows[size_t(row)];
    ++c.move_clock;
    // The delays add up and the test is strict: a move_delay of 2 with a sloth of 1 and no extra
    // steps moves the chimp on every fourth tick.
    if (c.move_clock - c.last_move_clock <= c.move_delay + c.extra_steps + c.sloth) return;
    c.last_move_clock = c.move_clock;
    if (c.climb_slow > 0) --c.climb_slow;
    if (step_chimp_on_path(row, c.extra_steps)) {
        if (c.ai_status == AI_STATUS_WALK && c.shade && !c.fade_kind) c.shade = 0;
        // These counters advance only when a step was really made, which keeps the legs still on a
        // blocked chimp. walk14 and walk16 go up by 2, so from an even start they show 7 and 8
        // different values.
        c.walk16b = int16_t((c.walk16b + 1) % 16);
        c.walk14 = int16_t((c.walk14 + 2) % 14);
        c.walk16 = int16_t((c.walk16 + 2) % 16);
        c.walk18 = int16_t((c.walk18 + 1) % 18);
        c.walk24 = int16_t((c.walk24 + 1) % 24);
    }
    // Unlike the others, this counter runs on each due move, even when no step was made.
    c.walk12 = int16_t((c.walk12 + 1) % 12);
    apply_step_tile_effects(row);
}

// In most modes sprites lie in groups of eight facings, one group per frame. In mode 8, a base of
// 1000, facing 3 and walk16 of 4 give 1003 + 32 = 1035.
void ChimpTable::choose_sprite_frame(Chimp& c) {
    const int32_t b = c.draw_facing + c.gfx_base;
    const bool horse_archer = c.type == CHIMP_HORSE_ARCHER;
    switch (c.anim_mode) {
        case 8:
            c.gfx_no = b + c.walk16 * 8;
            // With shoot_mode 4 to 6 the second layer keeps the sprite it already has.
            if (horse_archer && (c.shoot_mode < 4 || c.shoot_mode > 6)) c.gfx_layer2 = c.gfx_no;
            break;
        case 9:
            // walk16 moves in twos, so times 4 advances one group of eight per step, where mode 8
            // advances two.
            c.gfx_no = b + c.walk16 * 4;
            break;
        case 12:
            c.gfx_no = b + c.walk12 * 8;
            break;
        case 14:
            c.gfx_no = b + c.walk14 * 8;
            break;
        case 16:
            c.gfx_no = b + c.walk16b * 8;
            if (horse_archer) c.gfx_layer2 = c.gfx_no;
            if (c.type == CHIMP_KNIGHT) {
                // The row number comes from the address, so c must be a reference into rows and
                // not a copy.
                const int32_t row = int32_t(&c - rows.data());
                // The charge shows over the last 16 entries of the route: with a length of 40,
                // from index 24 on. Odd rows use the 624 offset whether charging or not.
                const bool charging = c.extra_steps && (c.prey || c.target_type == 4) &&
                                      c.route_index >= c.route_length - 16;
                c.gfx_layer2 = c.gfx_no + ((row & 1) ? 624 : charging ? 128 : 0);
            }
            break;
        case 17:
            // Here the layout is turned round: 16 consecutive frames for each facing.
            c.gfx_no = c.draw_facing * 16 + c.gfx_base + c.walk16b;
            break;
        case 18:
            c.gfx_no = b + c.walk18 * 8;
            break;
        case 19:
        case 20:
            // Only the second layer is animated in these modes. Halving walk16 gives frames 0 to
            // 7, and gfx_no keeps its value.
            c.gfx_layer2 = b + (c.walk16 / 2) * 8;
            break;
        case 21:
            c.gfx_no = b + c.walk16b * 8;
            c.gfx_layer2 = b + 128 + c.walk16b * 8;
            break;
        case 22:
            c.gfx_no = (c.draw_facing + 4) % 8 + 337 + (c.walk16b & 3) * 8;
            c.gfx_layer2 = (c.draw_facing + 4) % 8 + 465 + c.walk16b * 8;
            break;
        case 24:
            c.gfx_no = b + c.walk24 * 8;
            break;
        case 99:
            c.gfx_layer3 = b + (c.walk16 / 2) * 8;
            break;
        // Any other mode leaves the sprite numbers as they were set before.
        default:
            break;
    }
}

namespace {

// Neighbours 0..7 (first ring) and 8..23 (second ring) around a chimp, as (dx, dy).
constexpr std::array<std::array<int8_t, 2>, 24> kMeleeNeighbours = {{
    {-1, -1}, {-1, 0},  {-1, 1},  {0, 1},  {1, 1},  {1, 0},  {1, -1}, {0, -1},
    {-1, -2}, {-2, -2}, {-2, -1}, {-2, 0}, {-2, 1}, {-2, 2}, {-1, 2}, {0, 2},
    {1, 2},   {2, 2},   {2, 1},   {2, 0},  {2, -1}, {2, -2}, {1, -2}, {0, -2},
}};

// clang-format off
constexpr std::array<std::array<int8_t, 24>, 8> kMeleeSearchOrder = {{
    {7, 23, 0, 6, 8, 22, 9, 21, 10, 20, 1, 5, 11, 19, 2, 4, 12, 18, 13, 17, 14, 16, 3, 15},
    {6, 21, 7, 5, 22, 20, 23, 19, 8, 18, 0, 4, 9, 17, 1, 3, 10, 16, 11, 15, 12, 14, 2, 13},
    {5, 19, 6, 4, 20, 18, 21, 17, 22, 16, 7, 3, 23, 15, 0, 2, 8, 14, 9, 13, 10, 12, 1, 11},
    {4, 17, 5, 3, 18, 16, 19, 15, 20, 14, 6, 2, 21, 13, 22, 12, 7, 1, 23, 11, 8, 10, 0, 9},
    {3, 15, 4, 2, 16, 14, 17, 13, 18, 12, 5, 1, 19, 11, 6, 0, 20, 10, 21, 9, 22, 8, 7, 23},
    {2, 13, 14, 12, 15, 11, 3, 1, 16, 10, 4, 0, 17, 9, 5, 7, 18, 8, 19, 23, 20, 22, 6, 21},
    {1, 11, 2, 0, 12, 10, 13, 9, 14, 8, 3, 7, 15, 23, 4, 6, 16, 22, 17, 21, 18, 20, 5, 19},
    {0, 9, 1, 7, 10, 8, 11, 23, 12, 22, 2, 6, 13, 21, 3, 5, 14, 20, 15, 19, 16, 18, 4, 17},
}};
// clang-format on

constexpr int32_t kMeleeHeightReach = 32;
// Limits for enemyD, in its own unit. Beyond them prepare_chimp_step skips the tile search unless
// the chimp has a target or is a wolf.
constexpr int32_t kRunningReach = 270, kFighterReach = 150, kOtherReach = 50;
constexpr int32_t kCrowdedGame = 100;

// Players not on the owner's team; every player for a chimp without owner.
uint8_t enemy_mask(int32_t player) {
    // Player p has bit p - 1. If player 3 is teamed with player 1 alone, the mask is 255 - 1 - 4 =
    // 250.
    const auto& teams = players.game_state.team_of_player;
    uint8_t mask = 0;
    for (int32_t p = 1; p <= 8; ++p) {
        if (player == 0 || teams[size_t(p)] != teams[size_t(std::clamp(player, 0, 8))]) {
            mask = uint8_t(mask | 1u << (p - 1));
        }
    }
    return mask;
}

// The tiles of the 5 x 5 block around a chimp that hold an enemy player, by neighbour number
// (0 for the others). A second-ring tile counts only when the first-ring tiles between it and
// the chimp are within reach of its height.
std::array<int32_t, 24> melee_tiles(const Chimp& c, int32_t height, uint8_t mask) {
    // The height difference must be under 32, and a tile off the diamond is out of reach.
    const auto in_reach = [&](int32_t x, int32_t y) {
        return is_on_diamond(x, y) &&
               std::abs(world_map.tile_top_height(map_rows.tile_index(x, y)) - height) <
                   kMeleeHeightReach;
    };
    std::array<int32_t, 24> tiles{};
    for (size_t n = 0; n < tiles.size(); ++n) {
        const int32_t dx = kMeleeNeighbours[n][0], dy = kMeleeNeighbours[n][1];
        const int32_t x = c.tile_x + dx, y = c.tile_y + dy;
        if (!is_on_diamond(x, y)) continue;
        const int32_t t = map_rows.tile_index(x, y);
        if (!(world_map.fire_layer[size_t(t)] & mask)) continue;
        // Halving rounds toward zero, so the two calls cover both tiles in between. For the offset
        // (-1, -2) they test (0, -1) and (-1, -1); for (2, 2) both test (1, 1).
        if (n >= 8 && (!in_reach(c.tile_x + dx / 2, c.tile_y + dy / 2) ||
                       !in_reach(c.tile_x + dx - dx / 2, c.tile_y + dy - dy / 2))) {
            continue;
        }
        tiles[n] = t;
    }
    return tiles;
}

bool same_team(int32_t a, int32_t b) {
    const auto& teams = players.game_state.team_of_player;
    return teams[size_t(std::clamp(a, 0, 8))] == teams[size_t(std::clamp(b, 0, 8))];
}

}  // namespace

// Returns the first chimp in the tile's list that this one may fight, or 0. The step limit ends
// the walk even if the list runs in a circle.
int32_t ChimpTable::find_enemy_on_tile(int32_t row, int32_t tile, int32_t height) const {
    if (!tile_in_map(tile)) return 0;
    const Chimp& me = rows[size_t(row)];
    int32_t steps = 0;
    for (int32_t r = world_map.chimp_head_layer[size_t(tile)];
         r > 0 && r < kChimpRows && steps++ < kMaxTileList; r = rows[size_t(r)].next_chimp) {
        const Chimp& e = rows[size_t(r)];
        const int32_t h = e.z + e.jump;
        if (r == row || e.dying || e.inside_building || e.underground) continue;
        // The bounds are inclusive: from a height of 40, opponents at 8 to 72 can be reached.
        if (h < height - kMeleeHeightReach || h > height + kMeleeHeightReach) continue;
        if (chimps_are_peaceful(row, r)) continue;
        // A chimp without an owner skips the team test, so for it only chimps_are_peaceful rules
        // out an opponent by allegiance.
        if (me.player != 0 && same_team(me.player, e.player)) continue;
        return r;
    }
    return 0;
}

// Keeps or finds an opponent, puts the chimp into the strike state at a tile centre and passes the
// pair to melee_hit_chimp. It relies on enemyD and the presence bytes from the senses pass.
void ChimpTable::prepare_chimp_step(int32_t row) {
    Chimp& c = rows[size_t(row)];
    auto drop_target = [&] {
        c.fight_target = 0;
        c.fight_target_serial = 0;
        c.strike_pending = 0;
    };
    // These cases return with the old target still held, whereas the later exits through
    // drop_target clear it.
    if (!c.looks_for_enemies || c.inside_building || c.order_wait ||
        c.status != CHIMP_STATUS_ALIVE || c.dying || c.underground || !tile_in_map(c.tile_index)) {
        return;
    }
    const int32_t reach = c.extra_steps > 0 ? kRunningReach
                          : c.fighter       ? kFighterReach
                                            : kOtherReach;
    bool search = c.enemyD <= reach || c.fight_target || c.type == CHIMP_WOLF;
    if (!search && c.ambient && (net_session.in_network_game() || live_count > kCrowdedGame)) {
        // In network or crowded games, ambient chimps with no enemy close by search once in 16
        // turns, when the low four bits of the turn equal their own: with 9, on turns 9, 25 and so
        // on.
        search = ((c.random ^ game_session.turn) & 15) == 0;
    }
    if (!search) return drop_target();

    const int32_t height = c.z + c.jump;
    const uint8_t mask = enemy_mask(c.player);
    const auto top_ok = [&](int32_t tile) {
        return std::abs(world_map.tile_top_height(tile) - height) < kMeleeHeightReach;
    };
    // The candidate tiles are gathered once and serve both the test of the old target and the
    // search for a new one.
    const std::array<int32_t, 24> tiles = melee_tiles(c, height, mask);
    // The own tile counts only when its presence byte says an enemy may stand there too.
    const int32_t own = (world_map.fire_layer[size_t(c.tile_index)] & mask) ? c.tile_index : 0;
    const auto& order = kMeleeSearchOrder[size_t(c.facing & 7)];
    const Chimp* target = valid_row(c.fight_target) ? &rows[size_t(c.fight_target)] : nullptr;
    if (target && target->serial == c.fight_target_serial && target->status == CHIMP_STATUS_ALIVE &&
        !target->dying) {
        // The old target is kept only if a tile lookup still returns it, so the height, team and
        // building rules are applied to it afresh. One that has walked out of the 5 x 5 block is
        // dropped.
        bool kept = own && top_ok(own) && find_enemy_on_tile(row, own, height) == c.fight_target;
        for (size_t i = 0; !kept && i < order.size(); ++i) {
            const int32_t t = tiles[size_t(order[i])];
            kept = t && top_ok(t) && find_enemy_on_tile(row, t, height) == c.fight_target;
        }
        if (!kept) drop_target();
    } else if (c.fight_target) {
        drop_target();
    }
    if (!c.fight_target) {
        int32_t found = 0;
        // Index -1 stands for the chimp's own tile, which comes first. After it the order follows
        // the facing: facing 0 starts with neighbours 7 and 23, the tiles one and two straight
        // ahead.
        for (int32_t i = -1; !found && i < int32_t(order.size()); ++i) {
            const int32_t n = i < 0 ? -1 : order[size_t(i)];
            const int32_t t = n < 0 ? own : tiles[size_t(n)];
            if (!t || !top_ok(t)) continue;
            const int32_t e = find_enemy_on_tile(row, t, height);
            if (!e || rows[size_t(e)].status != CHIMP_STATUS_ALIVE) continue;
            // Wolves and released beasts take an ambient chimp only from their own tile or the
            // first ring.
            if ((c.type == CHIMP_WOLF || c.type == CHIMP_RELEASED_BEAST) &&
                rows[size_t(e)].ambient && n >= 8)
                continue;
            found = e;
        }
        if (!found) return drop_target();
        c.fight_target = int16_t(found);
        c.fight_target_serial = rows[size_t(found)].serial;
        set_strike_facing(row, found);
        Chimp& e = rows[size_t(found)];
        // An opponent that is free to fight is paired with this chimp at once and turned toward
        // it. One that already has a target keeps it.
        if (e.looks_for_enemies && !e.fight_target && !e.order_wait) {
            e.fight_target = int16_t(row);
            e.fight_target_serial = c.serial;
            set_strike_facing(found, row);
        }
    }
    if (c.ai_status != AI_STATUS_STRIKE) {
        // A strike starts only at a tile centre. Between tiles the wish is noted in
        // strike_pending, and this test is repeated on later ticks while the target lasts.
        if (c.sub_step == kAtTileCentre) {
            interrupt_chimp_order(row);
            c.ai_status = AI_STATUS_STRIKE;
            c.pursuit_allowed = 0;
            c.anim_frame_no = 0;
            c.idle_anim = 0;
        } else {
            c.strike_pending = 1;
        }
    }
    // Reached on each tick that ends with a target, including those where the strike is still
    // pending.
    melee_hit_chimp(row, c.fight_target);
}
