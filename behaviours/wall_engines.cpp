// The siege tower and the battering ram close with the walls instead of shooting. The tower
// rolls up to an enemy wall, turns against it and docks, laying a platform over which troops
// cross onto the wall; the ram rolls up to a wall, gate or building and batters it down.
#include <algorithm>
#include <array>
#include <cstdint>

#include "behaviours/behaviour_table.h"
#include "behaviours/siege_engines.h"
#include "behaviours/soldier_states.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// One rule serves both engines: a count other than its full in the ready state sends tower or ram
// to the unmanned state.
constexpr CrewRule kCrew = {4, true, false};
constexpr int32_t kTowerWalkGfx = 9;
constexpr int32_t kTowerBackWalk = 99, kTowerWalk = 19;
constexpr int32_t kTopLift = 71, kDockedLift = -51, kWreckLift = 16;
constexpr int32_t kTowerWreckSprite = 85, kTowerWreckTicks = 20;
constexpr int32_t kDockedSprite = 81;
constexpr int32_t kTurnDelay = 5, kWreckDelay = 10000;
constexpr int32_t kSlowStart = 70;
constexpr int32_t kSideCheckMask = 7;  // one tick in eight
constexpr int8_t kFadedOut = 32;
constexpr uint8_t kFadeIn = 254;  // -2 a tick
constexpr int32_t kBuildPlatform = 94, kPlatformSide = 3, kNoFacing = 15;
constexpr int32_t kDrawDocked = 2;
constexpr uint32_t kTowerWarningMs = 60000, kRamWarningMs = 180000;
constexpr int32_t kRamWalk = 20, kRamWalkGfx = 145;  // frame 19
constexpr int32_t kRamSwingSound = 177, kRamHitSound = 178;
constexpr int32_t kRamDelay = 3, kRamBlow = 50, kRamBlowEntry = 10;
constexpr int32_t kRamWreckSprite = 209, kRamWreckTicks = 200;

// The ram's swing: 1..16, then 16 held five times.
constexpr auto kBatter = [] {
    std::array<int8_t, 21> t{};
    // Indexes 0 to 15 give 1 to 16 and the last five stay at 16. Index 9 holds 10, the entry on
    // which batter lands its blow.
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = int8_t(std::min<size_t>(i + 1, 16));
    return t;
}();

// The warnings' clocks: real time that only decides whether to speak, kept out of the game.
uint32_t tower_warning_stamp = 0, ram_warning_stamp = 0;

// An index stays current for several ticks, so the test for a fresh advance makes the event fire
// once and not on every tick it is held.
bool stepped_at(const Chimp& c, int32_t index) {
    return c.frame_advanced == 1 && c.anim_frame_no == index;
}

// Indexes the row table with no check of its own, so the tile must have passed tile_in_map first;
// the same holds for tile_y_of.
int32_t tile_x_of(int32_t tile) {
    return map_rows.tile_x_in_row(tile, map_rows.tile_row[size_t(tile)]);
}
int32_t tile_y_of(int32_t tile) {
    return map_rows.tile_row[size_t(tile)];
}
// Tile 0 counts as no tile: the orders here clear target_tile and the docking tile to 0, and that
// value has to fail this test.
bool tile_in_map(int32_t tile) {
    return tile > 0 && tile < kTileCount;
}

// ---- The siege tower ------------------------------------------------------------------------

// The tower's three parts, whose order and heights follow the way it faces; docked, its bridge
// is down in place of the part that faced the wall.
void draw_tower(Chimp& c, bool docked) {
    const int32_t f = engine_column(c, false), back = engine_column(c, true);
    const bool from_behind = f == 0 || f == 6 || f == 7;
    // Docked sprites come one to each pair of columns: f of 6 or 7 gives 81 + 3 = 84.
    const int32_t bridge = docked ? kDockedSprite + f / 2 : engine_sprite(10, back);
    const int16_t bridge_lift = docked ? kDockedLift : 0;
    // The bridge takes the first layer when the tower is seen from behind and the last otherwise.
    // The lifts in layer_dy go by layer, so they must be reordered together with the sprites.
    if (from_behind) {
        c.gfx_no = bridge;
        c.gfx_layer2 = engine_sprite(1, f);
        c.gfx_layer3 = engine_sprite(2, f);
        c.layer_dy = {bridge_lift, 0, kTopLift};
    } else {
        c.gfx_no = engine_sprite(1, f);
        c.gfx_layer2 = engine_sprite(2, f);
        c.gfx_layer3 = bridge;
        c.layer_dy = {0, kTopLift, bridge_lift};
    }
}

// Three stages by the start delay: above 70 the engine is held with extra_steps at -1 and no
// walking frames, from 70 down to 1 it goes at the plain pace, and only at 0 does it get the pace
// passed in. With the tower's 1, delays of 100, 40 and 0 give -1, 0 and 1.
void walk_pace(Chimp& c, int32_t slow_start_pace) {
    const int32_t delay = soldier::start_delay(c);
    if (delay > kSlowStart) {
        c.extra_steps = -1;
        c.anim_mode = 0;
    } else {
        c.extra_steps = int16_t(delay > 0 ? 0 : slow_start_pace);
    }
}

void stand_ready(Chimp& c) {
    c.extra_steps = 0;
    set_engine_state(c, ENGINE_READY);
    engine::wait_ticks(c) = 0;
}

// The target type must go back to searching along with the tiles, or the next walk would still be
// taken for a docking approach.
void drop_dock_order(Chimp& c) {
    stand_ready(c);
    c.target_type = ENGINE_TARGET_SEARCH;
    c.target_tile = 0;
    engine::dock_tile(c) = 0;
}

// A tower whose docking side is gone looks for another wall tile near its target.
void replan_docking(int32_t row, Chimp& c) {
    // The search yields two tiles, the one to stand on and the wall to face. Both are checked
    // before their coordinates are looked up, and if either is missing the whole order is dropped.
    int32_t side = 0, wall = 0;
    if (!map_search.find_wall_for_siege_tower(row, c.target_tile, &side, &wall) ||
        !tile_in_map(side) || !tile_in_map(wall)) {
        return drop_dock_order(c);
    }
    chimp_table.chimp_move_to(row, tile_x_of(side), tile_y_of(side), 0);
    c.target_type = ENGINE_TARGET_DOCK;
    c.ai_status = AI_STATUS_WALK;
    // From here target_tile and target_x/y mean the wall, which tower_turn faces, while the
    // docking tile is where the tower stops. tower_walk compares the two on its way, so they must
    // change together.
    c.target_tile = wall;
    engine::dock_tile(c) = side;
    c.target_x = int16_t(tile_x_of(wall));
    c.target_y = int16_t(tile_y_of(wall));
}

// On the way to dock, the tower keeps asking whether the side tile it was given is still the one
// found for its wall. Once settled it turns if so, retries the same destination if it stopped
// short, and plans a new docking if the retry is refused or the side has changed.
void tower_walk(int32_t row, Chimp& c) {
    const int32_t f = engine_column(c, false);
    c.anim_mode = f == 0 || f == 6 || f == 7 ? kTowerBackWalk : kTowerWalk;
    walk_pace(c, 1);
    const bool docking = c.target_type == ENGINE_TARGET_DOCK;
    if (!chimp_table.chimp_is_settled(row)) {
        // The tower's own random value staggers the search among towers: one whose low three bits
        // are 5 looks on turns 5, 13, 21 and so on. A mismatch only stops the path; the settled
        // branches below decide what follows.
        if (docking && ((c.random ^ game_session.turn) & kSideCheckMask) == 0 &&
            chimp_table.find_side_tile_near_target(row, c.target_tile) != engine::dock_tile(c))
            chimp_table.stop_chimp_path(row);
        return;
    }
    if (!docking) {
        stand_ready(c);
        c.target_tile = 0;
        return;
    }
    if (chimp_table.chimp_at_destination(row)) {
        if (chimp_table.find_side_tile_near_target(row, c.target_tile) == engine::dock_tile(c)) {
            c.ai_status = ENGINE_TURN;
            return;
        }
    } else if (chimp_table.chimp_move_to(row, c.destination_x, c.destination_y, 0)) {
        return;
    }
    replan_docking(row, c);
}

void warn_of_tower(const Chimp& c) {
    const int32_t local = net_session.local_slot;
    if (c.player == local || !tile_in_map(c.target_tile)) return;
    // The low three bits of the owner byte hold the player's number less one, so a stored 2 is
    // player 3.
    if ((world_map.owner_layer[size_t(c.target_tile)] & 7) + 1 != local) return;
    if (!speech_pause_over(tower_warning_stamp, kTowerWarningMs)) return;
    if (net_session.net_mode != NET_MODE_SINGLE && players.same_team(c.player, local)) return;
    fx_manager.play_speech_file("General_Warning5.wav");
}

// A human's tower lets its crew out onto the tiles round it, at its height.
void release_crew(int32_t row, Chimp& c) {
    // One random start is drawn for the whole crew and handed to each placement; the table is then
    // advanced so that the next reader gets another value.
    const int32_t start = random_table.secondary_value % 16;
    random_table.next_secondary();
    for (size_t i = 0; i < c.crew_rows.size(); ++i) {
        if (!crew_member_present(c, i)) continue;
        const int32_t m = c.crew_rows[i];
        Chimp& man = chimp_table[m];
        // Each man reappears by fading: shade starts at 32 and falls by 2 a tick, about 16 ticks,
        // after which he resumes in state 0.
        man.ai_status = AI_STATUS_CHANGE_TYPE;
        man.shade = kFadedOut;
        man.change_flag = kFadeIn;
        man.resume_status = 0;
        man.state_counter = 0;
        man.anim_frame_no = 0;
        engine::wait_ticks(man) = 0;
        man.fixed_facing = 1;
        chimp_table.stop_chimp_path(m);
        chimp_table.set_crew_down_beside_engine(row, m, start);
        man.anim_mode = 16;
        man.gfx_base = 1;
    }
    // Cleared only after the loop, which still looks the men up through the tower. With the crew
    // at 0, tower_disbanded will not record a kill for a tower emptied this way.
    c.crew = 0;
}

void lay_platform(int32_t row, Chimp& c) {
    WorldMap& w = world_map;
    // Cleared first so that a row left from an earlier placement can't be mistaken for this
    // platform.
    w.last_placed_structure = 0;
    // One tile back on both axes centres a platform three tiles a side on the tower: at 50, 50 it
    // spans 49 to 51.
    w.place_structure(c.player, c.tile_x - 1, c.tile_y - 1, kBuildPlatform, kPlatformSide,
                      kNoFacing);
    const int32_t s = w.last_placed_structure;
    // Refused, the tower docks all the same, with no platform.
    if (w.site_refused || !structure_table.is_row(s)) return;
    // The link runs both ways, and platform_of accepts the platform only while both ends still
    // agree.
    c.work_structure = int16_t(s);
    structure_table[s].linked_chimp = int16_t(row);
    structure_table[s].linked_chimp_serial = c.serial;
}

// Runs once, as the turn ends. A computer's tower leaves its tribe and its crew is not let out
// here; a human's is deselected and emptied. work_structure is zeroed before the platform is laid,
// so a refusal doesn't leave an older row in it.
void dock(int32_t row, Chimp& c) {
    set_engine_state(c, TOWER_DOCKED);
    warn_of_tower(c);
    if (computer_engine(c)) {
        tribe_table.remove_chimp_from_tribe(row);
    } else {
        deselect_local_chimp(row);
        chimp_table.clear_shared_selection(c.player, row, 0);
        release_crew(row, c);
    }
    c.work_structure = 0;
    lay_platform(row, c);
}

void tower_turn(int32_t row, Chimp& c) {
    c.frame_delay = kTurnDelay;
    c.anim_mode = 0;
    c.fixed_facing = 0;
    // The turn is taken only when a frame advances, which paces it by kTurnDelay. A zero result
    // means the tower already faces the wall, and only then does it dock.
    if (c.frame_advanced && !chimp_table.turn_chimp_toward_tile(row, c.target_x, c.target_y))
        dock(row, c);
}

// The tower's platform, while it is still the one the tower laid.
Structure* platform_of(int32_t row, const Chimp& c) {
    // Structure and chimp rows can be reused, so the row number alone proves nothing: type, linked
    // row and serial must all match before the platform is touched.
    const int32_t s = c.work_structure;
    if (!structure_table.is_row(s)) return nullptr;
    Structure& p = structure_table[s];
    if (p.type != STRUCT_SIEGE_TOWER_BRIDGE || p.linked_chimp != row ||
        p.linked_chimp_serial != c.serial)
        return nullptr;
    return &p;
}

void docked(int32_t row, Chimp& c) {
    c.ladder_word_100 = kDrawDocked;
    c.frame_delay = kTurnDelay;
    c.anim_mode = 0;
    c.fixed_facing = 0;
    // Part of the wall now, not of the army.
    PlayerRecord& owner = players[engine_owner(c)];
    // This happens on every update spent docked, not once at the moment of docking.
    --owner.total_chimps;
    --owner.troops;
    c.fighter = 0;
    Structure* p = platform_of(row, c);
    // The saved maximum may be 0, and the product passes 32 bits.
    if (!p || c.max_hps <= 0) return;
    // The platform mirrors the tower's health in proportion: a tower at 300 of 400 gives a
    // platform with a maximum of 200 the value 150. As it is rewritten each update, the platform's
    // own figure doesn't keep separate damage. Negative health counts as 0.
    const int64_t hp = int64_t(p->max_hit_points) * std::max(c.hps, 0) / c.max_hps;
    p->hit_points = int16_t(std::clamp<int64_t>(hp, INT16_MIN, INT16_MAX));
}

void remove_platform(int32_t row, const Chimp& c) {
    // Without this check a stale work_structure could take down a building that has nothing to do
    // with the tower.
    if (!platform_of(row, c)) return;
    world_map.removal_leaves_no_wreck = 1;
    structure_table.remove_structure_group(c.work_structure);
}

void tower_wreck(int32_t row, Chimp& c) {
    c.gfx_no = kTowerWreckSprite;
    c.gfx_layer2 = c.gfx_layer3 = 0;
    c.layer_dy = {kWreckLift, 0, 0};
    // The platform stays until engine_wreck returns true, so it outlasts the tower's fall by the
    // length of the wreck.
    if (engine_wreck(row, kWreckDelay, kTowerWreckTicks)) remove_platform(row, c);
}

void tower_disbanded(int32_t row, Chimp& c) {
    // A tower already marked for removal is left alone, or a second pass would record the kill
    // twice.
    if (c.status == CHIMP_STATUS_REMOVE) return;
    c.status = CHIMP_STATUS_REMOVE;
    if (!c.cast_out && c.crew == kCrew.full) players.record_kill(c.player, row);
    remove_platform(row, c);
}

// ---- The battering ram ----------------------------------------------------------------------

void draw_ram(Chimp& c, int32_t swing) {
    const int32_t f = engine_column(c, false);
    // At rest the ram is sprites 1 and 19 with no third. Swinging, it is 1, 2 and the swing plus
    // two, so swing 10 shows 12 and swing 16 shows 18.
    draw_engine(c, {1, swing ? 2 : 19, swing ? swing + 2 : 0}, f);
}

void ram_walk(int32_t row, Chimp& c) {
    c.anim_mode = kRamWalk;
    c.gfx_base = kRamWalkGfx;
    c.gfx_no = engine_sprite(1, engine_column(c, false));
    c.gfx_layer3 = 0;
    c.extra_steps = 0;
    if (chimp_table.chimp_is_settled(row)) stand_ready(c);
    // Comes after the settled test on purpose: a ram that has stopped at its target is first set
    // ready and then at once to battering. The other way round, ready would win.
    if (chimp_table.check_chimp_at_target_tile(row) != 0) set_engine_state(c, RAM_BATTER);
}

bool is_gate(int32_t type) {
    return type == STRUCT_GATE_MAIN || type == STRUCT_GATE_INNER || type == STRUCT_GATE_WOOD;
}

// Speaks only for a standing gate of the local player; plain walls and other buildings pass in
// silence. The tile must already be known to lie on the map, as ram_blow sees to.
void warn_of_ram(const Chimp& c, int32_t tile) {
    const int32_t s = world_map.structure_layer[size_t(tile)];
    if (!structure_table.is_row(s)) return;
    const int32_t local = net_session.local_slot;
    const Structure& g = structure_table[s];
    if (c.player == local || g.owner != local || !is_gate(g.type) || g.hit_points <= 0 ||
        g.state == STRUCT_STATE_FREE || g.state == STRUCT_STATE_REMOVING)
        return;
    if (speech_pause_over(ram_warning_stamp, kRamWarningMs))
        fx_manager.play_speech_file("General_Warning6.wav");
}

void ram_blow(int32_t row, Chimp& c) {
    const int32_t tile = c.target_tile;
    if (!tile_in_map(tile)) {
        c.target_tile = 0;
        return stand_ready(c);
    }
    if (world_map.tile_wall_kind(tile) != 0)
        fx_manager.play_fx_at(kRamHitSound, c.tile_x, c.tile_y);
    // Only a wall tile leaves a breach to drive through; a building razed leaves none.
    const bool wall = (world_map.logic_layer[size_t(tile)] & LOGIC_WALL) != 0;
    uint8_t& blows = soldier::blow_count(c);
    // Flips the lowest bit with each blow; it does not count up.
    blows ^= 1;
    // Asked before the damage, since a gate without hit points or being removed gives no warning.
    warn_of_ram(c, tile);
    // While the tile holds, target and state are kept and the next swing strikes it again. The
    // wall flag was read before this call because the blow may clear it.
    if (!world_map.damage_tile(tile, c.target_x, c.target_y, kRamBlow, 0, c.player, 1, row)) return;
    // Through the breach when a way opens there; else the next target, or stand.
    if (wall && chimp_table.route_chimp_through_gate(row, 0)) return;
    // Forgotten before the search, so the fallen tile is not left as the target if nothing new is
    // found.
    c.target_tile = 0;
    if (tribe_table.seek_ai_task_target(row, soldier::task_code(c))) return;
    stand_ready(c);
}

// Turns to the target first, at rest, and swings only once it faces it. The blow comes last
// because it may change the state and target that the drawing relies on.
void batter(int32_t row, Chimp& c) {
    c.anim_mode = 0;
    c.frame_delay = kRamDelay;
    if (chimp_table.turn_chimp_toward_tile(row, c.target_x, c.target_y)) return draw_ram(c, 0);
    if (stepped_at(c, 2)) play_at_chimp(c, kRamSwingSound);
    int32_t entry = c.anim_frame_no;
    // Round again from the top: the first swing is shown as the count starts over.
    if (c.frame_advanced && entry >= int32_t(kBatter.size())) c.anim_frame_no = 1, entry = 0;
    const int32_t swing = frame_at(kBatter, entry);
    draw_ram(c, swing);
    // Swing 10 occurs once in the table, and the advance test limits it to one tick, so each round
    // deals a single blow of 50.
    if (c.frame_advanced && swing == kRamBlowEntry) {
        chimp_anim_done = 1;
        ram_blow(row, c);
    }
}

bool dying(const Chimp& c) {
    return c.ai_status == AI_STATUS_DYING || c.ai_status == AI_STATUS_DYING + 2 ||
           c.ai_status == AI_STATUS_KILLED;
}
bool disbanding(const Chimp& c) {
    return c.ai_status == AI_STATUS_CHANGE_TYPE || c.ai_status == AI_STATUS_DEAD;
}

}  // namespace

// Wreck and disbanding are dealt with before draw_tower, which would overwrite the wreck's
// sprites. Otherwise an undermanned tower waits for crew, walks, turns and docks; nothing in the
// docked branch leads back to walking.
void update_siege_tower() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    engine_head(c);
    c.colour = 0;
    c.layer2_colour = 0;
    c.gfx_base = kTowerWalkGfx;
    if (dying(c)) return tower_wreck(row, c);
    if (disbanding(c)) return tower_disbanded(row, c);
    draw_tower(c, c.ai_status == TOWER_DOCKED);
    switch (c.ai_status) {
        case ENGINE_READY:
            c.idle_anim = -1;
            c.extra_steps = 0;
            if (c.crew != kCrew.full) c.ai_status = ENGINE_UNMANNED;
            return;
        case ENGINE_UNMANNED:
            c.fixed_facing = 0;
            c.anim_frame_no = 0;
            man_engine(row, kCrew);
            return;
        case ENGINE_WALKING:
        case AI_STATUS_WALK:
            return tower_walk(row, c);
        case ENGINE_TURN:
            return tower_turn(row, c);
        case TOWER_DOCKED:
            return docked(row, c);
        default:
            return;
    }
}

void update_battering_ram() {
    const int32_t row = current_chimp;
    Chimp& c = chimp_table[row];
    engine_head(c);
    c.layer2_colour = int16_t(engine_owner(c));
    // True means the helper has dealt with a falling or fading ram, and the states below must not
    // draw over it.
    if (engine_wreck_or_fade(row,
                             {kRamWreckSprite, kWreckDelay, kRamWreckTicks, kCrew.full, false}))
        return;
    switch (c.ai_status) {
        case ENGINE_READY:
            c.idle_anim = -1;
            c.extra_steps = 0;
            c.anim_mode = 0;
            draw_ram(c, 0);
            if (c.crew != kCrew.full) c.ai_status = ENGINE_UNMANNED;
            return;
        case ENGINE_UNMANNED:
            c.fixed_facing = 0;
            c.anim_frame_no = 0;
            draw_ram(c, 0);
            man_engine(row, kCrew);
            return;
        case ENGINE_WALKING:
        case AI_STATUS_WALK:
            return ram_walk(row, c);
        case RAM_BATTER:
            return batter(row, c);
        case ENGINE_STAND:
            return engine_stand(c);
        default:
            return;
    }
}

// The stamps live as long as the program, so without this a pause begun in one game could silence
// warnings in the next.
void forget_siege_warnings() {
    tower_warning_stamp = ram_warning_stamp = 0;
}
