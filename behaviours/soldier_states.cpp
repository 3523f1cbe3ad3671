/*
 * Runs the states that the soldier types share, one chimp per call, with the type's differences
 * read from its SoldierLooks record. A type's update first calls soldier_prologue, which counts
 * the unit and rejects a status past the type's last state. Status 0 goes through soldier_decide,
 * which turns orders into a state, and run_soldier_state then plays that state tick by tick until
 * it falls back to 0. Progress lives in the chimp row, above all ai_status and anim_frame_no, so a
 * change of state normally restarts the animation count too. Moat sites, gathering tallies and
 * tribe orders are shared between units, so claims on them must be balanced.
 */
#include "behaviours/soldier_states.h"

#include <algorithm>

#include "ai/siege_ai.h"
#include "behaviours/behaviour_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/math_helper.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

enum : int16_t {
    TARGET_SEARCH = 3,
    TARGET_CHIMP = 4,
    TARGET_POINT = 5,
    TARGET_DIG_MOAT = 6,
    TARGET_FILL_MOAT = 7,
    TARGET_STRUCTURE = 9,
    TARGET_PITCH_DITCH = 34,
};

// Low status numbers are also used by the types for their own states: the slave digs under 4.
// kReady therefore suits shooters, and walk and gather set it only behind a check of looks.ranged.
constexpr int16_t kDecide = 0, kReady = 4;
constexpr int32_t kSight = 400;            // pixels: 50 tiles
constexpr int32_t kGatherRange = 432;      // a shooter's reach, 54 tiles
constexpr int32_t kGatherPeriod = 40;      // ticks between looks round a gathering spot
constexpr int32_t kLeaderPeriodMask = 31;  // one tick in 32
// A countdown of exactly this value keeps a unit waiting in soldier_decide even with an enemy in
// sight.
constexpr int32_t kAttackPostponed = 100000;
constexpr int16_t kTaskFillMoat = 1015, kTaskLeaveMap = 1024;
// A start delay of 71 or more holds the unit still, 1 to 70 gives a plain walk, and at 0 the gait
// decides.
constexpr int32_t kSlowStart = 71;
constexpr int32_t kPlainWalk = 1, kRelaxedWalk = 129, kWalkCycle = 16;
constexpr int32_t kCloseEnemies = 192;
constexpr int32_t kCloseStalk = 193;
// Each digger adds 20 to a site's assigned byte. Six make 120, and a seventh stops at 127 instead
// of wrapping to a negative number.
constexpr int8_t kDiggerInterest = 20, kMostInterest = 127;
constexpr int32_t kMoatDigSound = 69, kMoatSoundFrame = 5, kDigFrames = 16;
constexpr int32_t kWoodHit = 164, kStoneHit = 163;
constexpr int32_t kGateHackMargin = 10, kWallHackMargin = 15;
constexpr int8_t kCorpseFaded = 32;
constexpr int8_t kLeavingShade = 4;
constexpr int32_t kFallFrames = 128, kFallDropFrom = 4, kDeathDelay = 2;
constexpr uint32_t kMoatWarningMs = 180000;

constexpr auto kDeath = kStandardDeath;
// The fall from a pushed ladder: 1..7, then 8 held.
constexpr auto kFall = counted_then_held<kFallFrames>(8);

// Both run over the same sprites from looks.dig_base; filling is the digging animation played
// backwards.
constexpr auto kDig = counted<kDigFrames>(1, kDigFrames);
constexpr auto kFill = counted<kDigFrames>(kDigFrames, 1);

PlayerRecord& owner_record(const Chimp& c) {
    // The clamp keeps a bad player number inside the table; a negative one lands on row 0.
    return players[std::clamp<int32_t>(c.player, 0, kPlayerRows - 1)];
}

// The place of a troop type in its owner's per-type counts; -1 for other types.
int32_t troop_index(int32_t type) {
    // The position in this list is the index into troops_by_type, so the slave counts at 11.
    // Reordering it would move the counts of every type behind the change.
    static constexpr std::array<int16_t, 17> kOrder = {
        CHIMP_ARCHER,         CHIMP_XBOWMAN,  CHIMP_SPEARMAN,  CHIMP_PIKEMAN,  CHIMP_MACEMAN,
        CHIMP_SWORDSMAN,      CHIMP_KNIGHT,   CHIMP_LADDERMAN, CHIMP_ENGINEER, CHIMP_TUNNELER,
        CHIMP_ARAB_ARCHER,    CHIMP_SLAVE,    CHIMP_SLINGER,   CHIMP_ASSASSIN, CHIMP_HORSE_ARCHER,
        CHIMP_ARAB_SWORDSMAN, CHIMP_GRENADIER};
    for (size_t i = 0; i < kOrder.size(); ++i)
        if (kOrder[i] == type) return int32_t(i);
    return -1;
}

Tribe* own_tribe(const Chimp& c) {
    // A tribe row can be in use again for another tribe, so the serial must match as well. Callers
    // must expect null.
    Tribe* t = tribe_table.in_use(c.tribe);
    return t && t->serial == c.tribe_serial ? t : nullptr;
}

bool computer_unit(const Chimp& c) {
    return !net_session.slot_has_human(c.player);
}

bool valid_site(int32_t site) {
    // Site 0 means no site, and a row whose player is 0 is empty.
    return site > 0 && site < kMoatSiteRows && world_map.moat_sites[size_t(site)].player != 0;
}

void give_up_site(int32_t site) {
    if (site <= 0 || site >= kMoatSiteRows) return;
    // Takes back one digger's claim. The floor at 0 matters after the count was capped: seven
    // diggers give 127 but would take off 140.
    int8_t& assigned = world_map.moat_sites[size_t(site)].assigned;
    assigned = int8_t(std::max(assigned - kDiggerInterest, 0));
}

void set_state(Chimp& c, int16_t state) {
    c.ai_status = state;
    // play_sequence counts on this number, so a new state must start it from 0 or it would begin
    // in the middle of its frames.
    c.anim_frame_no = 0;
}

bool seek_next_target(int32_t row) {
    Chimp& c = chimp_table[row];
    // Callers set a status of their own only when this is false; after true they leave the unit as
    // the search left it.
    return tribe_table.seek_ai_task_target(row, soldier::task_code(c)) != 0;
}

// ---- Walking ----------------------------------------------------------------------------------

bool plain_gait(Chimp& c, const SoldierLooks& looks) {
    // True means the plain walk with no extra steps; false lets set_walk_fields hurry the unit, or
    // make the stalker creep.
    switch (looks.gait) {
        case SoldierGait::archer: {
            const Tribe* t = own_tribe(c);
            return c.climb_slow || (t && t->route_mode) || soldier::walk_plain(c);
        }
        case SoldierGait::spearman:
            return c.climb_slow || soldier::charge_target(c) == 0;
        case SoldierGait::maceman:
            // Without a charge target he still runs if walk_plain is clear and either the game is
            // networked or an enemy is within 192. In a local game an enemy at 193 leaves him
            // walking, one at 192 makes him run.
            return c.climb_slow || (soldier::charge_target(c) == 0 &&
                                    (soldier::walk_plain(c) ||
                                     (!net_session.in_network_game() && c.enemyD > kCloseEnemies)));
        case SoldierGait::knight:
        case SoldierGait::burdened:
            return c.climb_slow || soldier::walk_plain(c);
        case SoldierGait::mounted:
            return soldier::walk_plain(c);
        case SoldierGait::stalker:
            // Far from enemies he walks plainly; at 192 or less he changes to the other walking
            // frames, still with no extra steps.
            return c.enemyD >= kCloseStalk;
        case SoldierGait::plain:
            break;
    }
    return true;
}

void set_walk_fields(Chimp& c, const SoldierLooks& looks) {
    c.anim_mode = looks.walk_cycle;
    const int32_t delay = soldier::start_delay(c);
    const SoldierGait g = looks.gait;
    if (delay >= kSlowStart) {
        // gfx_base is left alone here, so the unit keeps the sprites it last had while it is held
        // back.
        c.extra_steps = -1;
        c.anim_mode = 0;
    } else if (delay > 0 || plain_gait(c, looks)) {
        c.gfx_base = kPlainWalk;
        c.extra_steps = 0;
    } else {
        // Burdened and mounted units have no second set of walking frames in use here, so only
        // their step count shows that they hurry.
        const bool plain_frames = g == SoldierGait::burdened || g == SoldierGait::mounted;
        c.gfx_base = plain_frames ? kPlainWalk : kRelaxedWalk;
        c.extra_steps = g == SoldierGait::knight || g == SoldierGait::mounted ? 2
                        : g == SoldierGait::stalker                           ? 0
                                                                              : 1;
    }
}

// A ranged tribe leader on the move or under a computer looks round once in 32 ticks and sends
// the whole tribe at the first enemy it could shoot.
bool leader_orders_attack(int32_t row) {
    Chimp& c = chimp_table[row];
    const Tribe* t = own_tribe(c);
    // Only the leader's own row may give the order, otherwise each member would send the tribe off
    // in turn.
    if (!t || t->stance == 0 || t->leader != row) return false;
    if (!t->route_mode && !computer_unit(c)) return false;
    // The random number spreads the leaders over different ticks. One whose low five bits are 5
    // looks on turns 5, 37, 69 and so on.
    if (((c.random ^ game_session.turn) & kLeaderPeriodMask) != 0) return false;
    chimp_table.chimp_ranged_attack(row);
    // The result is read from shot_target, not from the call above, and an invalid row means that
    // nothing was found.
    if (!ChimpTable::valid_row(c.shot_target)) return false;
    const int32_t target = c.shot_target;
    tribe_table.order_tribe(
        {c.tribe, TRIBE_ORDER_ENGAGE_CHIMP_RANGED, target, chimp_table.serial(target), 0});
    return true;
}

// A wall or structure tile in the way: hit it, or under the moat-filling task fill the moat site
// there. True when the unit left its walk.
bool meet_wall(int32_t row, const SoldierLooks& looks) {
    Chimp& c = chimp_table[row];
    // The type's setting is tested first, so a type that never checks walls does not pay for the
    // tile lookup.
    if (looks.wall_check == WallCheck::never || chimp_table.check_chimp_tile_gate(row) <= 0)
        return false;
    if (soldier::task_code(c) != kTaskFillMoat || !looks.fills_under_task) {
        set_state(c, AI_STATUS_ATTACK_TILE);
        return true;
    }
    // This may also end in the deciding state when the tile has no moat site. Either way the unit
    // has left its walk, hence true.
    enter_moat_filling_on_task(row);
    return true;
}

void arrive(int32_t row, const SoldierLooks& looks) {
    Chimp& c = chimp_table[row];
    c.extra_steps = 0;
    // The deciding state is the default; the cases below override it, so it has to come first.
    set_state(c, kDecide);
    if (looks.type == CHIMP_MACEMAN || looks.type == CHIMP_MONK) c.idle_anim = -1;
    if (looks.ranged && c.status_before == AI_STATUS_TO_FIRING_POSITION) {
        // A shooter that had to be moved off its tile heads for a firing position again; one that
        // can stay is ready to shoot.
        c.ai_status =
            chimp_table.unstick_chimp(row) ? int16_t(AI_STATUS_TO_FIRING_POSITION) : kReady;
    }
    // A withdrawal off the map: the unit vanishes where it arrives.
    if (tribe_leaving_map(c)) {
        c.ai_status = AI_STATUS_DEAD;
        c.state_counter = 0;
        // The guild's men leave half faded already.
        if (looks.gather_point == GatherPoint::engineers) c.shade = kLeavingShade;
    }
}

void walk(int32_t row, const SoldierLooks& looks) {
    Chimp& c = chimp_table[row];
    set_walk_fields(c, looks);
    if (!looks.ranged && own_tribe(c) && own_tribe(c)->route_mode) soldier::stance_active(c) = 1;
    // The horse archer shoots from the saddle instead.
    if (looks.ranged && looks.type != CHIMP_HORSE_ARCHER && leader_orders_attack(row)) return;
    const bool settled = chimp_table.chimp_is_settled(row);
    // The wall test comes before the arrival, since a unit stopped by a wall is settled too and
    // would otherwise decide afresh instead of hitting it.
    if ((settled || looks.wall_check == WallCheck::every_tick) && meet_wall(row, looks)) return;
    if (settled) arrive(row, looks);
}

// ---- Gathering ----------------------------------------------------------------------------------

void count_gathered(const Chimp& c, const SoldierLooks& looks) {
    PlayerRecord& r = owner_record(c);
    switch (looks.gather_point) {
        case GatherPoint::group:
            ++r.group_fill[size_t(looks.group)];
            if (looks.also_counted >= 0) ++r.group_fill[size_t(looks.also_counted)];
            break;
        case GatherPoint::engineers:
            ++r.climber_tally;
            // A ladderman counts twice, in the tally shared with the other climbers and in his
            // own.
            if (c.type == CHIMP_LADDERMAN) ++r.ladderman_gather_count;
            break;
        case GatherPoint::tunnelers:
            ++r.tunneller_tally;
            break;
        case GatherPoint::monks:
            ++r.monk_gather_count;
            break;
    }
}

void gather(int32_t row, const SoldierLooks& looks) {
    Chimp& c = chimp_table[row];
    c.gfx_base = kPlainWalk;
    c.anim_mode = looks.walk_cycle;
    c.move_delay = c.base_move_delay;
    c.extra_steps = looks.gather_penalty;
    // The horse archer, a shooter, holds his stance there as the foot fighters do.
    if (!looks.ranged || looks.type == CHIMP_HORSE_ARCHER) soldier::stance_active(c) = 1;
    // Counted before the settled test, so a unit still on its way already fills a place in its
    // group.
    count_gathered(c, looks);
    if (!chimp_table.chimp_is_settled(row)) return;
    const bool guild = looks.gather_point == GatherPoint::engineers ||
                       looks.gather_point == GatherPoint::tunnelers;
    if (guild) {
        // Guild units look for a spot on every settled tick and turn to the default facing only
        // when there is none.
        if (!walk_to_rally_spot(row, looks)) c.facing = 4;
        return;
    }
    if (looks.gather_point == GatherPoint::monks) chimp_table.unstick_chimp(row);
    c.facing = 4;
    // Adding the row spreads the searches over the ticks: row 7 looks on turns 33, 73, 113.
    // Everything below runs only on those turns.
    if ((game_session.turn + row) % kGatherPeriod != 0) return;
    if (looks.ranged && c.enemyD <= kGatherRange && chimp_table.chimp_ranged_attack(row)) {
        set_state(c, kReady);
        return;
    }
    walk_to_rally_spot(row, looks);
}

// ---- Blows at walls and structures ----------------------------------------------------------

bool gate_or_tower(int32_t structure_type) {
    return (structure_type >= STRUCT_GATE_MAIN && structure_type <= STRUCT_GATE_WOOD) ||
           (structure_type >= STRUCT_TOWER1 && structure_type <= STRUCT_TOWER5);
}

// Whether a computer's unit goes on hitting a standing tile: its castle-distance value against
// the attack's hacking limit. False when it stopped or was sent elsewhere.
bool computer_keeps_hitting(int32_t row, bool wall, bool gate_only) {
    Chimp& c = chimp_table[row];
    if (!computer_unit(c)) return true;
    const int32_t target = siege_ai.target_player_of(c.player);
    // Without a valid target player there is no distance map to weigh the tile against, so the
    // unit simply goes on.
    if (target < 0 || target > 8 || uint32_t(c.target_tile) >= uint32_t(kTileCount)) return true;
    // Only a wall tile, a gate or a tower is weighed against the attack's limit; any other
    // structure is hit until it falls.
    if (!wall && !gate_or_tower(structure_table.structure_type(
                     world_map.structure_layer[size_t(c.target_tile)])))
        return true;
    const int32_t value = world_map.player_tile_maps[size_t(target)][size_t(c.target_tile)];
    const int32_t limit = siege_ai.hack_min_of(c.player);
    // With a limit of 20, a wall is hit while its value is 35 or less, a gate or tower while it is
    // 30 or less. Above that the unit looks for something else to do.
    if (value <= limit + (wall ? kWallHackMargin : kGateHackMargin)) return true;
    if (!wall) {
        if (!seek_next_target(row)) set_state(c, kDecide);
        return false;
    }
    // Such a type gives up the wall only if a way through a gate was found; with none it keeps its
    // state and goes on hitting.
    if (gate_only) return chimp_table.route_chimp_through_gate(row, 1) == 0;
    // The next siege target is preferred, then the way through a gate. Only if both fail does the
    // unit decide anew.
    if (!seek_next_target(row) && !chimp_table.route_chimp_through_gate(row, 1)) {
        set_state(c, kDecide);
    }
    return false;
}

void after_tile_fell(int32_t row, bool wall) {
    Chimp& c = chimp_table[row];
    // A breached wall is first of all a way in, so the route is tried before another target. When
    // it succeeds, target_tile keeps its old value.
    if (wall && chimp_table.route_chimp_through_gate(row, 1)) return;
    c.target_tile = 0;
    if (!seek_next_target(row)) set_state(c, kDecide);
}

void attack_tile(int32_t row, const SoldierLooks& looks) {
    Chimp& c = chimp_table[row];
    const TileBlow& blow = looks.blow;
    c.frame_delay = blow.delay;
    c.anim_mode = 0;
    chimp_table.turn_chimp_toward_tile(row, c.target_x, c.target_y);
    const int32_t tile = c.target_tile;
    // The unsigned cast catches negative tiles as well: -1 becomes a huge number and fails the
    // test.
    if (uint32_t(tile) >= uint32_t(kTileCount)) return set_state(c, kDecide);
    const bool wall = (world_map.logic_layer[size_t(tile)] & LOGIC_WALL) != 0;
    const int32_t structure = world_map.structure_layer[size_t(tile)];
    // The tile may have fallen to someone else's blow since the last tick, so it is looked up anew
    // each time.
    if (!wall && structure == 0) return set_state(c, kDecide);
    const auto sound = [&] {
        const int32_t kind = world_map.tile_wall_kind(tile);
        if (kind == 1) play_at_chimp(c, kWoodHit);
        if (kind == 2) play_at_chimp(c, kStoneHit);
    };
    // A positive sound_frame sounds in mid-swing, a negative one when the blow lands, and 0 is
    // silent. Testing frame_advanced keeps a frame that lasts several ticks from sounding more
    // than once.
    if (blow.sound_frame > 0 && c.frame_advanced && c.anim_frame_no == blow.sound_frame) sound();
    // Nothing below runs until the swing is over, so each full swing deals its damage once.
    if (play_sequence(c, blow.frames, blow.base, blow.base + 8, 8)) return;
    if (blow.sound_frame < 0) sound();
    // Flips between 0 and 1, so damage_tile is told about every other blow.
    soldier::blow_count(c) ^= 1;
    const int32_t damage = wall ? blow.wall
                           : gate_or_tower(structure_table.structure_type(structure))
                               ? blow.gate_or_tower
                               : blow.other;
    const int32_t fell =
        world_map.damage_tile(tile, map_rows.tile_x_of(tile), map_rows.tile_y_of(tile), damage,
                              soldier::blow_count(c), c.player, 1, row);
    // Reset before the outcome is handled: if the unit keeps this state, the next swing starts
    // from the first frame.
    c.anim_frame_no = 0;
    soldier_blow_landed(row, wall, fell, looks);
}

// ---- Moat work ----------------------------------------------------------------------------------

// Takes the chosen site on: stand tile, walk and state. False (the site given up) when there is
// no way there.
bool walk_to_site(int32_t row, int32_t site, bool dig) {
    Chimp& c = chimp_table[row];
    const MoatSite& m = world_map.moat_sites[size_t(site)];
    // The call returns the tile and leaves its coordinates in moat_stand_x and moat_stand_y, which
    // must be read before anyone asks for another site.
    const int32_t stand =
        world_map.moat_site_stand_tile(site, dig ? MOAT_TO_DIG : MOAT_DUG, c.tile_x, c.tile_y);
    // A digger walks a plain route onto the site and stops a step short, beside it.
    if (stand == 0 ||
        !chimp_table.chimp_move_to(row, world_map.moat_stand_x, world_map.moat_stand_y, 0)) {
        // Choosing the site had already counted this digger on it, so the claim must be returned
        // or the site would look busier than it is.
        give_up_site(site);
        return false;
    }
    if (dig) chimp_table.cut_chimp_path(row, 1);
    // The tile worked on is the site itself, not the tile the unit stands on; moat_work turns him
    // towards it.
    soldier::dig_tile_x(c) = m.x;
    soldier::dig_tile_y(c) = m.y;
    c.moat_site = site;
    set_state(c, dig ? AI_STATUS_DIG_MOAT : AI_STATUS_FILL_MOAT);
    return true;
}

bool start_moat_work(int32_t row) {
    Chimp& c = chimp_table[row];
    const bool dig = c.target_type == TARGET_DIG_MOAT;
    const int32_t site = world_map.choose_moat_site(c.player, row, dig ? MOAT_TO_DIG : MOAT_DUG);
    if (site > 0 && walk_to_site(row, site, dig)) return true;
    // With no site or no way to one the order is dropped, so that the search is not repeated at
    // every decision, and soldier_decide goes on to its other choices.
    c.target_type = TARGET_SEARCH;
    return false;
}

void warn_of_filled_moat(const Chimp& c, int32_t site_owner) {
    const bool spearman = c.type == CHIMP_SPEARMAN;
    // Heard only by the moat's owner on his own machine, and not when he fills it with his own
    // men.
    if ((!spearman && c.type != CHIMP_SLAVE) || site_owner != net_session.local_slot ||
        c.player == site_owner) {
        return;
    }
    // One kind filling the moat does not silence the other.
    TroopWarningStamps& t = troop_warning_stamps;
    if (speech_pause_over(spearman ? t.spearmen_moat : t.slaves_moat, kMoatWarningMs))
        fx_manager.play_speech_file("General_Warning11.wav");
}

void moat_work(int32_t row, const SoldierLooks& looks, bool dig) {
    Chimp& c = chimp_table[row];
    const bool slave = looks.type == CHIMP_SLAVE;
    // The walk to the site belongs to this state too; the work starts once the unit has settled.
    if (!chimp_table.chimp_is_settled(row)) {
        c.anim_mode = looks.walk_cycle;
        c.gfx_base = kPlainWalk;
        c.extra_steps = slave ? 1 : 0;
        return;
    }
    c.frame_delay = !dig && (looks.type == CHIMP_SPEARMAN || slave) ? 2 : 3;
    c.anim_mode = 0;
    const int32_t x = soldier::dig_tile_x(c), y = soldier::dig_tile_y(c);
    const int32_t site = c.moat_site;
    // Checked on every tick because the site can be emptied while he walks or works, and the
    // coordinates index the map further down.
    if (!map_rows.is_tile_in_play_area(c.tile_x, c.tile_y) ||
        !map_rows.is_tile_in_play_area(x, y) || !valid_site(site)) {
        return set_state(c, kDecide);
    }
    const int32_t d = math_helper.direction_exact(c.tile_x, c.tile_y, x, y);
    // Any result outside 0 to 7 leaves the facing as it was.
    if (d >= 0 && d < 8) c.facing = int16_t(d);
    if (c.frame_advanced && c.anim_frame_no == kMoatSoundFrame) play_at_chimp(c, kMoatDigSound);
    const size_t tile = size_t(map_rows.tile_index(x, y));
    const bool moat = (world_map.logic_layer[tile] & LOGIC_MOAT) != 0;
    if (dig) {
        const int32_t first = world_map.chimp_head_layer[tile];
        // Digging stops if the tile is already moat, or if the first chimp standing on it is not a
        // moat digger.
        if (moat || (ChimpTable::valid_row(first) && !chimp_table[first].moat_digger)) {
            return set_state(c, kDecide);
        }
        if (play_sequence(c, kDig, looks.dig_base, looks.dig_base + 8, 8)) return;
        c.anim_frame_no = 0;
        // One call for each finished round of frames. While it returns false the unit stays and
        // starts another round.
        if (world_map.dig_moat_site(site)) set_state(c, kDecide);
        return;
    }
    // Someone else has already filled it, so the unit moves on without a blow or a warning.
    if (!moat) {
        c.target_tile = 0;
        if (!seek_next_target(row)) set_state(c, kDecide);
        return;
    }
    if (play_sequence(c, kFill, looks.dig_base, looks.dig_base + 8, 8)) return;
    c.anim_frame_no = 0;
    // Read before the fill, because the warning needs the owner and a site may no longer have one
    // afterwards.
    const int32_t owner = world_map.moat_sites[size_t(site)].player;
    if (!world_map.fill_moat_site(site)) return;
    warn_of_filled_moat(c, owner);
    c.target_tile = 0;
    if (!seek_next_target(row)) set_state(c, kDecide);
}

// ---- Climbs, standing, route hops -------------------------------------------------------------

void route_hop(int32_t row, const SoldierLooks& looks) {
    Chimp& c = chimp_table[row];
    set_walk_fields(c, looks);
    if (!chimp_table.chimp_is_settled(row)) return;
    // The hop's tile index rides in the target serial word.
    const int32_t tile = c.target_serial;
    // The map lookups need a valid index, so the range is tested before the play area. On a bad
    // tile the jump is skipped and the unit still walks on from where it is.
    if (uint32_t(tile) < uint32_t(kTileCount) &&
        map_rows.is_tile_in_play_area(map_rows.tile_x_of(tile), map_rows.tile_y_of(tile))) {
        chimp_table.put_chimp_on_tile(row, map_rows.tile_x_of(tile), map_rows.tile_y_of(tile),
                                      world_map.height_layer[size_t(tile)]);
    }
    // The hop is only part of the way; the unit now continues to the tile it was first ordered to.
    chimp_table.chimp_move_to(row, soldier::order_tile_x(c), soldier::order_tile_y(c), 0);
    c.ai_status = AI_STATUS_WALK;
}

// ---- Death ----------------------------------------------------------------------------------

void fall_from_ladder(int32_t row, const SoldierDeath& death) {
    Chimp& c = chimp_table[row];
    c.frame_delay = 1;
    c.anim_mode = 0;
    c.anim_frame = frame_at(kFall, c.anim_frame_no);
    if (c.anim_frame <= 0) {
        chimp_anim_done = 1;
        c.ai_status = AI_STATUS_DEAD;
        c.state_counter = 0;
        return;
    }
    // Turns the drawn direction half round within 0 to 7: 1 becomes 5, and 6 becomes 2.
    const int32_t facing = c.draw_facing + 4 > 7 ? c.draw_facing - 4 : c.draw_facing + 4;
    // Each frame has eight sprites, one per direction: facing 5 on frame 3 is fall_base + 29.
    c.gfx_no = facing + death.fall_base + 8 * c.anim_frame;
    // The fall gets faster with the frame count: 1 down at frame 4, 2 at frame 5, 3 at frame 6,
    // and it stops at the height of the ground.
    if (c.anim_frame_no >= kFallDropFrom && uint32_t(c.tile_index) < uint32_t(kTileCount)) {
        const int32_t ground = world_map.height_layer[size_t(c.tile_index)];
        c.z = int16_t(std::max(c.z - (c.anim_frame_no - 3), ground));
    }
}

}  // namespace

// A stamp of 0 means that the warning has not been spoken yet.
TroopWarningStamps troop_warning_stamps{};

void soldier_die_posed(int32_t row, const std::array<DeathPose, 3>& poses) {
    Chimp& c = chimp_table[row];
    const DeathPose& p = c.ai_status == AI_STATUS_DYING       ? poses[0]
                         : c.ai_status == AI_STATUS_DYING + 2 ? poses[1]
                                                              : poses[2];
    // The poses have no directions: they advance one sprite per frame, where swings advance eight.
    c.facing = 0;
    c.anim_mode = 0;
    c.frame_delay = p.delay;
    if (play_sequence(c, p.frames, p.base, p.end_sprite, 1)) return;
    c.ai_status = AI_STATUS_DEAD;
    c.state_counter = 0;
}

void credit_soldier_loss(int32_t row, bool with_kill) {
    Chimp& c = chimp_table[row];
    if (with_kill) players.record_kill(c.player, row);
    GameStateArea& gs = players.game_state;
    const int32_t local = net_session.local_slot;
    // The killer word comes from a saved row: only the nine tallies are written.
    const int32_t killer = c.killer_player >= 0 && c.killer_player <= 8 ? c.killer_player : 0;
    // The local player's own losses are sorted by killer, with 0 for an unknown one. His kills are
    // sorted by victim: if he is player 1 and kills a unit of player 3, entry 3 goes up. Deaths
    // between other players change neither table.
    if (c.player == local) {
        ++gs.unit_loss_counters[size_t(killer)];
    } else if (killer != 0 && killer == local && c.player >= 0 && c.player <= 8) {
        ++gs.unit_kill_counters[size_t(c.player)];
    }
}

bool soldier_corpse(int32_t row) {
    Chimp& c = chimp_table[row];
    // Starting from shade 0 the corpse is removed on the 33rd call, from 4 on the 29th.
    if (++c.shade <= kCorpseFaded) return false;
    c.shade = kCorpseFaded;
    // The status test makes the removal and its credit happen once, even if the corpse is run
    // again.
    if (c.status == CHIMP_STATUS_REMOVE) return false;
    c.status = CHIMP_STATUS_REMOVE;
    if (!c.cast_out) credit_soldier_loss(row, true);
    return true;
}

void soldier_die(int32_t row, const SoldierDeath& death) {
    Chimp& c = chimp_table[row];
    // A type with no fall sprites dies the ordinary way, with the last of the three bases.
    if (c.ai_status == AI_STATUS_PUSHED_OFF && death.fall_base) return fall_from_ladder(row, death);
    c.facing = 0;
    c.frame_delay = kDeathDelay;
    const int32_t base = c.ai_status == AI_STATUS_DYING       ? death.first_base
                         : c.ai_status == AI_STATUS_DYING + 2 ? death.second_base
                                                              : death.other_base;
    if (!play_sequence(c, kDeath, base, base + 24, 1)) {
        c.ai_status = AI_STATUS_DEAD;
        c.state_counter = 0;
    }
}

void soldier_blow_landed(int32_t row, bool wall, bool fell, const SoldierLooks& looks) {
    if (fell) {
        after_tile_fell(row, wall);
    } else {
        // The answer is not needed here, as the function has already changed the unit's state if
        // it is to stop.
        computer_keeps_hitting(row, wall, looks.gate_only_at_walls);
    }
}

bool soldier_meets_wall(int32_t row, const SoldierLooks& looks) {
    return meet_wall(row, looks);
}

// Each search leaves its spot in structure_table's result_x and result_y, which are read right
// after it. True means that a spot was found, not that the unit can reach it.
bool walk_to_rally_spot(int32_t row, const SoldierLooks& looks) {
    const Chimp& c = chimp_table[row];
    int32_t found = 0;
    switch (looks.gather_point) {
        case GatherPoint::group:
            found = looks.group >= kSecondGroupSet
                        ? structure_table.find_rally_spot_group2(c.player, looks.group, row)
                        : structure_table.find_rally_spot(c.player, looks.group, row);
            break;
        case GatherPoint::engineers:
            found = structure_table.find_engineer_rally_spot(c.player, row);
            break;
        case GatherPoint::tunnelers:
            found = structure_table.find_tunneler_rally_spot(c.player, row);
            break;
        case GatherPoint::monks:
            found = structure_table.find_monk_rally_spot(c.player, row);
            break;
    }
    if (!found) return false;
    // Assassins walk straight to their spot, over walls if need be.
    if (looks.type == CHIMP_ASSASSIN) ChimpTable::direct_route_flag() = 1;
    chimp_table.chimp_move_to(row, structure_table.result_x, structure_table.result_y, 0);
    return true;
}

bool is_armed_fighter(int32_t type) {
    switch (type) {
        case CHIMP_SPEARMAN:
        case CHIMP_PIKEMAN:
        case CHIMP_LORD:
        case CHIMP_MACEMAN:
        case CHIMP_SWORDSMAN:
        case CHIMP_KNIGHT:
        case CHIMP_ASSASSIN:
        case CHIMP_ARAB_SWORDSMAN:
            return true;
        default:
            return false;
    }
}

bool is_shooting_order(int32_t target_type) {
    return target_type == TARGET_CHIMP || target_type == TARGET_POINT ||
           target_type == TARGET_STRUCTURE || target_type == TARGET_PITCH_DITCH;
}

bool tribe_leaving_map(const Chimp& c) {
    const Tribe* t = own_tribe(c);
    return t && t->task == kTaskLeaveMap;
}

bool owner_has_enemies(const Chimp& c) {
    return owner_record(c).enemies > 0;
}

bool attack_pending(const Chimp& c) {
    return owner_record(c).invasion_countdown > 0;
}

void set_soldier_walk_fields(Chimp& c, const SoldierLooks& looks) {
    set_walk_fields(c, looks);
}

void soldier_walk(int32_t row, const SoldierLooks& looks) {
    walk(row, looks);
}

bool speech_pause_over(uint32_t& stamp, uint32_t pause_ms) {
    const uint32_t now = platform::clock_ms();
    // The unsigned difference stays right when the clock wraps: a stamp of 4294967000 and a clock
    // of 704 are 1000 ms apart.
    if (stamp != 0 && now - stamp < pause_ms) return false;
    // A clock reading of 0 is stored as 1, since 0 would mean never spoken. The stamp moves only
    // when this returns true, so the caller should then speak.
    stamp = now == 0 ? 1 : now;
    return true;
}

void count_soldier(Chimp& c) {
    PlayerRecord& r = owner_record(c);
    ++r.troops;
    if (const int32_t i = troop_index(c.type); i >= 0) ++r.troops_by_type[size_t(i)];
    switch (c.type) {
        case CHIMP_ARCHER:
        case CHIMP_XBOWMAN:
        case CHIMP_LADDERMAN:
        case CHIMP_TUNNELER:
        case CHIMP_ARAB_ARCHER:
        case CHIMP_SLINGER:
        case CHIMP_GRENADIER:
            // The ranged and climbing kinds keep the turn they first fought in.
            if (c.fighter == 0) c.fighter = int16_t(game_session.turn & 0xffff);
            break;
        default:
            // Other kinds are marked with a plain 1 on every call, whatever was there before.
            c.fighter = 1;
    }
}

// Has to run once per tick for each unit, as it adds to the owner's troop counts. On false the
// caller must not run a state.
bool soldier_prologue(int32_t row, const SoldierLooks& looks) {
    Chimp& c = chimp_table[row];
    count_soldier(c);
    if (looks.ranged) soldier::shooter(c) = 1;
    tribe_table.form_tribe_for_chimp(row);
    if (c.target_type == TARGET_PITCH_DITCH && looks.ditch_order != DitchOrder::kept) {
        const int32_t ditch = c.target_object;
        // The row number is tested first, so the ditch table is not read outside its range; a bad
        // number is treated like a ditch already lit.
        const bool alight = ditch <= 0 || ditch >= kPitchDitchRows ||
                            world_map.pitch_ditches[size_t(ditch)].state > 1;
        // Those that do not shoot at ditches keep to their own sightings instead.
        if (alight || looks.ditch_order == DitchOrder::dropped) c.target_type = TARGET_SEARCH;
    }
    return c.ai_status <= looks.last_state;
}

void enter_moat_filling_on_task(int32_t row) {
    Chimp& c = chimp_table[row];
    const int32_t site = world_map.find_moat_site(c.target_tile);
    if (site <= 0 || site >= kMoatSiteRows) return set_state(c, kDecide);
    c.moat_site = site;
    soldier::dig_tile_x(c) = int16_t(map_rows.tile_x_of(c.target_tile));
    soldier::dig_tile_y(c) = int16_t(map_rows.tile_y_of(c.target_tile));
    set_state(c, AI_STATUS_FILL_MOAT);
    // Counted as choose_moat_site counts a digger, so that leaving the state takes off only what
    // was put on; the count is a byte and stops at its top.
    int8_t& assigned = world_map.moat_sites[size_t(site)].assigned;
    // Added as an int and then capped: 110 + 20 gives 127, where a plain byte would turn negative.
    assigned = int8_t(std::min<int32_t>(assigned + kDiggerInterest, kMostInterest));
}

// The order of the tests is the priority: fading in, a call to gather, moat work, shooting,
// waiting for an attack, and last the type's own choice. Decision::own tells the caller that
// nothing here applied.
Decision soldier_decide(int32_t row, const SoldierLooks& looks) {
    Chimp& c = chimp_table[row];
    if (looks.resets_idle_anim) c.idle_anim = -1;
    c.extra_steps = 0;
    if (c.fading) {
        if (looks.walks_while_fading) {
            c.anim_mode = kWalkCycle;
            c.gfx_no = 1;
        }
        // A shade of 4 takes five calls to run out, and until then the unit does nothing else.
        if (--c.shade < 0) {
            c.shade = 0;
            c.fading = 0;
        }
        return Decision::done;
    }
    if (c.order_pending) {
        // Cleared at once so that the order is obeyed a single time. The unit enters the gathering
        // state even if no spot is free.
        c.order_pending = 0;
        c.ai_status = AI_STATUS_GATHER;
        walk_to_rally_spot(row, looks);
        // gather does not run on this tick, so the unit is counted here or its group would be one
        // short for a turn.
        count_gathered(c, looks);
        return Decision::done;
    }
    if (looks.dig_step >= 0 &&
        (c.target_type == TARGET_DIG_MOAT || c.target_type == TARGET_FILL_MOAT) &&
        start_moat_work(row)) {
        return Decision::done;
    }
    if (looks.ranged && is_shooting_order(c.target_type) && chimp_table.chimp_ranged_attack(row)) {
        return Decision::shoot;
    }
    const int32_t countdown = owner_record(c).invasion_countdown;
    // An enemy within 400 ends the wait unless the attack is postponed. A negative wait_step, like
    // the slave's, means the type does not wait at all.
    if (looks.wait_step >= 0 && countdown > 0 &&
        (c.enemyD > kSight || countdown == kAttackPostponed)) {
        set_state(c, looks.wait_step);
        return Decision::done;
    }
    return Decision::own;
}

void soldier_take_aim(int32_t row) {
    Chimp& c = chimp_table[row];
    if (c.ai_status == AI_STATUS_WALK) return;
    // Set before the search, so that any status the search gives the unit stands.
    set_state(c, kReady);
    chimp_table.find_firing_position(row);
}

bool run_soldier_state(int32_t row, const SoldierLooks& looks) {
    Chimp& c = chimp_table[row];
    // Read once, so a state entered during this call first runs on the next one.
    const int16_t s = c.ai_status;
    if (s == AI_STATUS_WALK) {
        walk(row, looks);
    } else if (s == AI_STATUS_GATHER) {
        gather(row, looks);
    } else if (s == AI_STATUS_ATTACK_TILE) {
        attack_tile(row, looks);
    } else if (s == AI_STATUS_DIG_MOAT || (s == looks.dig_step && s >= 0)) {
        // A type that cannot dig leaves the state unhandled and tells the caller so; filling and
        // ladders below work alike.
        if (looks.dig_step < 0) return false;
        moat_work(row, looks, true);
    } else if (s == AI_STATUS_FILL_MOAT || (s == looks.fill_step && s >= 0)) {
        if (looks.fill_step < 0) return false;
        moat_work(row, looks, false);
    } else if (s == AI_STATUS_ON_LADDER) {
        if (!looks.climb_sprite) return false;
        c.extra_steps = 0;
        c.anim_mode = 0;
        c.gfx_base = looks.climb_sprite;
    } else if (s == AI_STATUS_IN_PASSAGE) {
        c.extra_steps = 0;
        c.anim_mode = 0;
        c.gfx_base = kPlainWalk;
    } else if (s == AI_STATUS_ROUTE_HOP) {
        route_hop(row, looks);
    } else if (s == AI_STATUS_CHANGE_TYPE) {
        fade_to_new_type(row);
    } else if (s == AI_STATUS_DEAD) {
        soldier_corpse(row);
    } else if (s >= AI_STATUS_DYING && s < AI_STATUS_LAST_DEATH) {
        soldier_die(row, looks.death);
    } else {
        return false;
    }
    return true;
}

bool play_strike(int32_t row, FrameTable frames, int32_t base, int32_t delay, int32_t hurt_frame) {
    Chimp& c = chimp_table[row];
    c.frame_delay = delay;
    c.anim_mode = 0;
    if (c.fight_target && c.frame_advanced && c.anim_frame_no == hurt_frame)
        chimp_table.play_chimp_hurt_sound(c.fight_target);
    // True while the swing goes on. At its end the count is reset and the unit may return to its
    // earlier order.
    if (play_sequence(c, frames, base, base + 8, 8)) return true;
    c.anim_frame_no = 0;
    chimp_table.resume_chimp_order_if_free(row);
    return false;
}

void soldier_wait(int32_t row, int32_t delay) {
    Chimp& c = chimp_table[row];
    c.frame_delay = delay;
    c.anim_mode = 0;
    // No turning while a game is being set up; otherwise the unit faces the first signpost that
    // still exists.
    if (game_session.game_mode == GAME_MODE_SETUP_GAME) return;
    for (int32_t s : players.game_state.signpost_slots) {
        if (!structure_table.is_row(s)) continue;
        chimp_table.turn_chimp_toward_structure(row, s);
        break;
    }
}

void soldier_animation_over(int32_t row) {
    // The state is set first, so unstick_chimp works on a unit that is already free to decide.
    set_state(chimp_table[row], kDecide);
    chimp_table.unstick_chimp(row);
}

bool target_order_arrived(Chimp& c) {
    // order_noticed lets this report a shooting order once, until the flag is cleared again.
    if (!is_shooting_order(c.target_type) || soldier::order_noticed(c)) return false;
    soldier::order_noticed(c) = 1;
    chimp_anim_done = 1;
    return true;
}
