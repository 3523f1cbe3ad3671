/*
 * Carries an engine through crewing, moving, aiming and its end, working on rows of the shared
 * chimp_table. man_engine gathers engineers beside the engine, may change its owner, and stores
 * each member as a row number plus serial. Later steps reach the crew only through
 * crew_member_present, so a reused row is not mistaken for the old engineer. The ending steps then
 * mark the engine's row for removal, and the crew's too when the engine is wrecked or its tower
 * falls. State passes between ticks in the row itself, so many checks guard indices read from it.
 */
#include "behaviours/siege_engines.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kCrewReach = 30;  // pixels, in x and in y
constexpr int32_t kCrewHeightSpan = 16;
constexpr int32_t kCrewSearchMask = 15, kCrewSearchTick = 8;  // one tick in sixteen
constexpr int8_t kFaded = 32;
constexpr int16_t kDisbandTicks = 32;
constexpr size_t kCrewEntries = 4;
constexpr int16_t kReachTries = 10;
// Negative because watch_for_targets counts the word up to zero: -200 holds it for 200 calls, and
// the next one looks for a target.
constexpr int32_t kWaitAfterUnreachable = -80, kWatchWait = -200;
constexpr int32_t kGoodEnoughSpot = 15;  // a tile of this class or better needs no move
constexpr std::array<int32_t, 5> kRelocationLimits = {5, 10, 20, 60, 120};
constexpr int32_t kRelocationGain = 2;  // a search that gained no more goes on wider
constexpr uint8_t kNoEngineMark = 0;
constexpr int32_t kStandDelay = 2;

bool live(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && !c.dying;
}

// The engine's crew size as the saved row may hold it: never more entries than the record has.
size_t crew_entries(int32_t n) {
    return size_t(std::clamp<int32_t>(n, 0, int32_t(kCrewEntries)));
}

int32_t height_of(const Chimp& c) {
    return c.z + c.jump;
}

// The height limit is inclusive and the two pixel limits are not: a height difference of 16 still
// counts as beside, a distance of 30 pixels does not.
bool beside(const Chimp& engine, const Chimp& man) {
    return std::abs(height_of(man) - height_of(engine)) <= kCrewHeightSpan &&
           std::abs(man.pixel_x - engine.pixel_x) < kCrewReach &&
           std::abs(man.pixel_y - engine.pixel_y) < kCrewReach;
}

// A computer engine's assigned crew has walked up: every member settled beside it.
bool assigned_crew_arrived(const Chimp& e, const CrewRule& rule) {
    const size_t n = crew_entries(rule.full);
    for (size_t i = 0; i < n; ++i) {
        // Must come before the table lookups below, since the stored row number may be out of
        // range or belong to someone else by now.
        if (!crew_member_present(e, i)) return false;
        const int32_t m = e.crew_rows[i];
        if (!chimp_table.chimp_is_settled(m) || !beside(e, chimp_table[m])) return false;
    }
    // A crew size clamped to zero skips the loop, and would otherwise pass as a crew that has
    // arrived.
    return n > 0;
}

bool ordered_to(const Chimp& man, int32_t engine) {
    return man.target_type == ENGINE_TARGET_MAN_ENGINE && man.target_chimp == engine;
}

// Engineers standing ready to man the engine, listed per player in row order, a crew at most.
struct CrewLists {
    std::array<std::array<int16_t, kCrewEntries>, kPlayerRows> rows{};
    std::array<size_t, kPlayerRows> count{};
};

// Scans in row order and stops adding at a full crew: with a crew of 2 and five engineers beside
// the engine, the two lowest rows are taken and the others stay outside.
CrewLists list_crews(int32_t row, const CrewRule& rule) {
    CrewLists lists;
    const Chimp& e = chimp_table[row];
    const size_t full = crew_entries(rule.full);
    const bool siege_crew = rule.siege_crew && computer_engine(e);
    for (int32_t r = 1, end = chimp_table.scan_end(); r < end; ++r) {
        const Chimp& m = chimp_table[r];
        // The player range is checked here because the player number indexes both arrays of the
        // lists.
        if (m.type != CHIMP_ENGINEER || !live(m) || m.player < 1 || m.player >= kPlayerRows)
            continue;
        if (!rule.capture && m.player != e.player) continue;
        if (!ordered_to(m, row) && !(siege_crew && m.ai_role == engine::kSiegeCrewRole)) continue;
        if (!beside(e, m)) continue;
        size_t& n = lists.count[size_t(m.player)];
        if (n < full) lists.rows[size_t(m.player)][n++] = int16_t(r);
    }
    return lists;
}

void leave_selections(int32_t row) {
    deselect_local_chimp(row);
    chimp_table.clear_shared_selection(chimp_table[row].player, row, 0);
}

// The engine changes hands: out of its old owner's selections, into a tribe of its new owner's.
void capture(int32_t row, int32_t player) {
    // Must run before the player changes, because the shared selection is cleared under the player
    // the row holds at that moment.
    leave_selections(row);
    Chimp& e = chimp_table[row];
    tribe_table.remove_chimp_from_tribe(row);
    e.player = int16_t(player);
    // A colour word of 0 stays 0; only one already in use takes the new owner's number.
    if (e.colour) e.colour = player;
    if (e.layer2_colour) e.layer2_colour = int16_t(player);
    // With no free tribe row the engine stays without a tribe rather than join row 0.
    if (const int32_t tribe = tribe_table.alloc_tribe(player))
        tribe_table.add_chimp_to_tribe(row, tribe);
}

// The player's list must hold a full crew. A shorter one would leave zeros in its last entries,
// and row 0 would be drawn in as an engineer.
void take_crew(int32_t row, const CrewRule& rule, const CrewLists& lists, int32_t player) {
    Chimp& e = chimp_table[row];
    const bool computer = computer_engine(e);
    const size_t n = crew_entries(rule.full);
    for (size_t i = 0; i < n; ++i) {
        const int32_t m = lists.rows[size_t(player)][i];
        Chimp& man = chimp_table[m];
        fade_into_engine(man);
        // Drops the order to man an engine, so ordered_to no longer matches this engineer in a
        // later search.
        man.target_type = ENGINE_TARGET_SEARCH;
        e.crew_rows[i] = int16_t(m);
        e.crew_serials[i] = man.serial;
        if (computer && man.ai_role == engine::kSiegeCrewRole)
            tribe_table.remove_chimp_from_tribe(m);
        leave_selections(m);
    }
    e.ai_status = ENGINE_READY;
    // engine_disband_fade compares this count with the full crew to decide whether a loss is
    // recorded.
    e.crew = rule.full;
}

// Runs once per crew member. A local engine's loss is filed under its killer, or under 0 when the
// killer is out of range. With local player 2 destroying player 5's engine, kill tally 5 goes up
// instead.
void count_crew_loss(const Chimp& e) {
    GameStateArea& gs = players.game_state;
    const int32_t local = net_session.local_slot;
    // The killer word comes from a saved row: only the nine tallies are written.
    const int32_t killer = e.killer_player >= 0 && e.killer_player <= 8 ? e.killer_player : 0;
    if (e.player == local) {
        ++gs.unit_loss_counters[size_t(killer)];
    } else if (killer != 0 && killer == local && e.player >= 0 && e.player <= 8) {
        ++gs.unit_kill_counters[size_t(e.player)];
    }
}

}  // namespace

bool computer_engine(const Chimp& c) {
    return !net_session.slot_has_human(c.player);
}

int32_t engine_owner(const Chimp& c) {
    return c.player >= 0 && c.player < kPlayerRows ? c.player : 0;
}

// Adds to the owner's totals on every call, so a second call in one tick would count the engine
// twice.
void engine_head(Chimp& c) {
    PlayerRecord& owner = players[engine_owner(c)];
    ++owner.troops;
    ++owner.siege_engines;
    c.fighter = 1;
    c.colour = engine_owner(c);
}

int32_t engine_column(const Chimp& c, bool turned) {
    // The mask wraps the half turn: facing 6 becomes 10, and 10 & 7 gives column 2.
    return turned ? (c.draw_facing + 4) & 7 : c.draw_facing & 7;
}

bool crew_member_present(const Chimp& engine, size_t i) {
    if (i >= kCrewEntries) return false;
    const int32_t m = engine.crew_rows[i];
    return ChimpTable::valid_row(m) && chimp_table[m].serial == engine.crew_serials[i] &&
           chimp_table[m].status != CHIMP_STATUS_FREE;
}

void fade_into_engine(Chimp& man) {
    man.ai_status = AI_STATUS_CHANGE_TYPE;
    man.shade = 0;
    man.change_flag = 2;
    man.state_counter = 0;
    man.resume_status = ENGINE_CREW_HIDDEN;
    man.anim_frame_no = 0;
}

bool man_engine(int32_t row, const CrewRule& rule) {
    Chimp& e = chimp_table[row];
    // This crew is already entered in the row, so it only has to fade in. The test stands ahead of
    // the one-in-sixteen gate, so arrival is noticed on any tick.
    if (computer_engine(e) && e.crew >= rule.full && assigned_crew_arrived(e, rule)) {
        for (size_t i = 0; i < crew_entries(rule.full); ++i)
            fade_into_engine(chimp_table[e.crew_rows[i]]);
        e.ai_status = ENGINE_READY;
        return true;
    }
    // The engine's random word spreads the table scans over different ticks: low bits 3 search
    // when the turn's low bits are 11, since 3 ^ 11 is 8.
    if (((e.random ^ game_session.turn) & kCrewSearchMask) != kCrewSearchTick) return false;
    if (e.ai_status != ENGINE_UNMANNED) return false;
    const CrewLists lists = list_crews(row, rule);
    const size_t full = crew_entries(rule.full);
    int32_t taker = 0;
    // The owner's complete crew comes first. Only without one can another player capture, and then
    // the lowest player number with a full crew wins.
    if (e.player >= 1 && e.player < kPlayerRows && lists.count[size_t(e.player)] == full) {
        taker = e.player;
    } else if (rule.capture) {
        for (int32_t p = 1; p < kPlayerRows && taker == 0; ++p)
            if (lists.count[size_t(p)] == full) taker = p;
        if (taker) capture(row, taker);
    }
    // With a crew size of zero an empty list equals a full one, so the size is tested as well as
    // the taker.
    if (taker == 0 || full == 0) return false;
    take_crew(row, rule, lists, taker);
    return true;
}

void remove_wrecked_crew(int32_t row) {
    const Chimp& e = chimp_table[row];
    if (e.cast_out) return;
    for (size_t i = 0; i < kCrewEntries; ++i) {
        if (!crew_member_present(e, i)) continue;
        chimp_table[e.crew_rows[i]].status = CHIMP_STATUS_REMOVE;
        count_crew_loss(e);
    }
}

// The first tick is recognised by a frame number of 0, so the wreck state must be entered with it
// zeroed or the hidden crew is not removed. With lasting at 10, the eleventh call marks the row.
bool engine_wreck(int32_t row, int32_t delay, int32_t lasting) {
    Chimp& e = chimp_table[row];
    e.frame_delay = delay;
    e.anim_mode = 0;
    if (e.anim_frame_no == 0) remove_wrecked_crew(row);
    if (++e.anim_frame_no <= lasting) return false;
    e.status = CHIMP_STATUS_REMOVE;
    return true;
}

bool engine_disband_fade(int32_t row, int16_t full) {
    Chimp& e = chimp_table[row];
    if (e.shade < kFaded) ++e.shade;
    if (++e.state_counter <= kDisbandTicks) return false;
    // A row already marked returns here, which keeps the kill from being recorded twice.
    if (e.status == CHIMP_STATUS_REMOVE) return false;
    e.status = CHIMP_STATUS_REMOVE;
    if (!e.cast_out && e.crew == full) players.record_kill(e.player, row);
    return true;
}

void set_engine_state(Chimp& c, int16_t state) {
    c.anim_frame_no = 0;
    c.ai_status = state;
}

void draw_engine(Chimp& c, const std::array<int32_t, 3>& frames, int32_t column) {
    // Frame 3 in column 2 gives 8 * 2 + 1 + 2 = 19. Sprite numbers start at 1, which leaves 0 free
    // to mean no layer.
    c.gfx_no = engine_sprite(frames[0], column);
    c.gfx_layer2 = frames[1] > 0 ? engine_sprite(frames[1], column) : 0;
    c.gfx_layer3 = frames[2] > 0 ? engine_sprite(frames[2], column) : 0;
}

std::array<int32_t, 2> engine_target_tile(const Chimp& c, bool from_aim) {
    // The serial must match too, so a different structure in the same row is not aimed at. A
    // standing structure takes precedence over the aim point: at tile 40 with size 5 its middle is
    // 42.
    if (c.target_type == ENGINE_TARGET_STRUCTURE &&
        structure_table.matches(c.target_object, c.target_serial)) {
        const Structure& s = structure_table[c.target_object];
        return {s.tile_x + s.size / 2, s.tile_y + s.size / 2};
    }
    if (from_aim) return {c.aim_x / 8, c.aim_y / 8};
    return {c.target_x, c.target_y};
}

bool human_engine_ready(int32_t row, Chimp& c, int32_t wait) {
    uint8_t& queued = engine::queued_target_type(c);
    if (queued == ENGINE_TARGET_POINT || queued == ENGINE_TARGET_COW) {
        c.target_type = queued;
        queued = 0;
    }
    if (!chimp_table.chimp_ranged_attack(row)) {
        engine::wait_ticks(c) = wait;
        return false;
    }
    int16_t& tries = engine::reach_tries(c);
    if (chimp_table.chimp_can_reach_target(row)) {
        // A reachable target refills the tries. From 10, nine failures in a row still let the
        // engine turn, and the tenth sets the wait. Tries then stay at 0, so each further failure
        // waits again until a target can be reached.
        tries = kReachTries;
    } else {
        if (tries > 0) --tries;
        if (tries <= 0) {
            engine::wait_ticks(c) = kWaitAfterUnreachable;
            return false;
        }
    }
    return c.ai_status != AI_STATUS_WALK;
}

void settle_engine(int32_t row, Chimp& c) {
    if (!chimp_table.chimp_is_settled(row)) return;
    c.extra_steps = 0;
    set_engine_state(c, ENGINE_READY);
    engine::wait_ticks(c) = 0;
}

void engine_stand(Chimp& c) {
    c.extra_steps = 0;
    c.anim_mode = 0;
    c.gfx_base = 1;
}

void relocate_engine(int32_t row, Chimp& c, int32_t walk_cycle, int32_t walk_gfx) {
    // The map word comes from a saved row: a map that is not one of the nine is no guide.
    const int32_t map = engine::siege_map_player(c);
    const bool known = map >= 0 && map < int32_t(world_map.player_tile_maps.size());
    // Lower values are better on this map. An engine already on a tile of 15 or less drops its
    // request and skips the search.
    if (known && c.tile_index >= 0 && c.tile_index < kTileCount &&
        world_map.player_tile_maps[size_t(map)][size_t(c.tile_index)] <= kGoodEnoughSpot)
        engine::relocate(c) = 0;
    c.anim_mode = walk_cycle;
    c.gfx_base = walk_gfx;
    c.extra_steps = 0;
    // Only engines with the tent's mark search for a spot; the others become ready at once.
    if (c.tent_mark != engine::kSiegeTentOrigin) {
        set_engine_state(c, ENGINE_READY);
        engine::wait_ticks(c) = 0;
        return;
    }
    if (engine::relocate(c) && known) {
        int32_t spot = 0;
        // With results 1, 2 and 3 for limits 5, 10 and 20, the loop stops at 20 and uses that
        // spot. If no search gains more than 2, the spot from limit 120 is used.
        for (const int32_t limit : kRelocationLimits) {
            spot = map_search.search_best_marked_tile(limit, c.tile_x, c.tile_y, map);
            if (map_search.best_marked_result > kRelocationGain) break;
        }
        // An engine off the map finds no tile: it stays where it is.
        if (spot > 0 && spot < kTileCount) {
            const int32_t y = map_rows.tile_row[size_t(spot)];
            chimp_table.chimp_move_to(row, map_rows.tile_x_in_row(spot, y), y, 0);
            engine::aim_failures(c) = 0;
        }
    }
    // Clearing the request makes the search run once; later calls only wait for the engine to
    // settle.
    engine::relocate(c) = 0;
    if (!chimp_table.chimp_is_settled(row)) return;
    settle_engine(row, c);
    chimp_table.unstick_chimp(row);
}

void watch_for_targets(int32_t row, Chimp& c) {
    int32_t& wait = engine::wait_ticks(c);
    if (wait < 0) {
        ++wait;
        return;
    }
    if (!chimp_table.chimp_ranged_attack(row)) {
        wait = kWatchWait;
        return;
    }
    // This state is what lets man_engine search for a crew, so a target in range is what opens the
    // engine to engineers.
    if (c.ai_status != AI_STATUS_WALK) c.ai_status = ENGINE_UNMANNED;
}

void clear_engine_mark(const Chimp& c) {
    if (c.tile_index < 0 || c.tile_index >= kTileCount) return;
    const int32_t s = world_map.structure_layer[size_t(c.tile_index)];
    if (structure_table.is_row(s)) structure_table[s].chimp_flag = kNoEngineMark;
}

// Unlike remove_wrecked_crew, this adds nothing to the loss and kill tallies and does not look at
// cast_out.
void remove_with_tower(int32_t row) {
    Chimp& c = chimp_table[row];
    for (size_t i = 0; i < kCrewEntries; ++i)
        if (crew_member_present(c, i)) chimp_table[c.crew_rows[i]].status = CHIMP_STATUS_REMOVE;
    c.status = CHIMP_STATUS_REMOVE;
}

bool engine_wreck_or_fade(int32_t row, const EngineEnd& end) {
    Chimp& c = chimp_table[row];
    const int32_t s = c.ai_status;
    bool over = false;
    if (s == AI_STATUS_DYING || s == AI_STATUS_DYING + 2 || s == AI_STATUS_KILLED) {
        c.gfx_no = end.wreck_sprite;
        c.gfx_layer2 = c.gfx_layer3 = 0;
        over = engine_wreck(row, end.delay, end.lasting);
    } else if (s == AI_STATUS_CHANGE_TYPE || s == AI_STATUS_DEAD) {
        over = engine_disband_fade(row, end.full);
    } else {
        return false;
    }
    // The tower keeps its mark while the wreck or fade is still showing, and loses it on the tick
    // the engine is marked for removal.
    if (over && end.tower_engine) clear_engine_mark(c);
    return true;
}

void stand_instead_of_walking(Chimp& c) {
    if (c.ai_status != AI_STATUS_WALK) return;
    c.frame_delay = kStandDelay;
    set_engine_state(c, ENGINE_READY);
}
