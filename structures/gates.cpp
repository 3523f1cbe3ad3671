// Gates, drawbridges, doorways and killing pits: the gates' state words, forcing gates open or
// shut, a gate's watch over the troops on it and the enemies near it, putting the passages back
// into the move flags, and the pit that catches the first enemy to step on it.
#include <algorithm>
#include <cstdlib>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr uint8_t kCloseCommand = 10, kOpenCommand = 11;
// raise_or_lower_drawbridge tests for these values alone, so a gate or bridge in any other state,
// 1 for instance, gets no command from it.
constexpr uint8_t kGateOpen = 0, kGateShut = 2;
constexpr uint8_t kBridgeDown = 0, kBridgeUp = 2;
constexpr int16_t kAlarmTicks = 1200;
constexpr int32_t kAlarmReach = 200;  // pixels along the larger axis from the gate's origin
constexpr int16_t kHeldOpenTicks = 2500;
constexpr int16_t kTimedOpenTicks = 600;
constexpr int16_t kCloseForEnemy = 10;
constexpr int32_t kFlagAboveGround = 30;
constexpr int32_t kPitDamage = 18000;
constexpr int32_t kMaxBridges = 2;

bool is_stone_gate(int32_t type) {
    return type == STRUCT_GATE_MAIN || type == STRUCT_GATE_INNER;
}

bool is_gate(int32_t type) {
    return type >= STRUCT_GATE_MAIN && type <= STRUCT_GATE_WOOD;
}

bool is_flag_fly(int32_t type) {
    return type >= FLY_FLAG_1 && type <= FLY_BANNER;
}

int32_t cell_tile(const Structure& s, int32_t i) {
    WorldMap& w = world_map;
    w.footprint_cell(i, s.size);
    const int32_t x = s.tile_x + w.footprint_cell_x, y = s.tile_y + w.footprint_cell_y;
    return is_on_diamond(x, y) ? map_rows.tile_index(x, y) : -1;
}

// Calls f(tile) for every footprint cell of the row that lies on the map.
template <typename F>
void for_each_footprint_tile(const Structure& s, F&& f) {
    // Asking for cell 0 is what fills in footprint_cell_count for this size; the count is copied
    // because cell_tile calls footprint_cell again for each cell.
    world_map.footprint_cell(0, s.size);
    const int32_t cells = world_map.footprint_cell_count;
    for (int32_t i = 0; i < cells; ++i) {
        const int32_t tile = cell_tile(s, i);
        if (tile >= 0) f(tile);
    }
}

// The passage record's open word follows the gate, then the move flags follow the record.
void refresh_passage(int32_t row) {
    // A row with no passage record, a negative number included, skips the link word; the move
    // flags are refreshed either way.
    const Structure& s = structure_table[row];
    if (uint32_t(s.gate_passage) < uint32_t(kRegionLinkSlots))
        map_search.links[size_t(s.gate_passage)].open = gate_passage_shut(s.gate_state) ? 0 : 1;
    map_search.refresh_gate_passage(row);
}

// What the fighters standing on a gate add up to.
struct GateCrowd {
    std::array<int32_t, 9> points{};
    bool defended = false;
    bool attacked = false;
    int32_t flag_fly = 0;
};

// Walks the chimp and fly lists of each footprint tile. A fighter on the owner's team, an ally
// included, marks the gate defended; other fighters mark it attacked, but only when the gate has
// an owner, so an unowned gate is not captured this way.
GateCrowd count_gate_crowd(const Structure& s) {
    GateCrowd crowd;
    for_each_footprint_tile(s, [&](int32_t tile) {
        int32_t guard = 0;
        for (int32_t c = world_map.chimp_head_layer[size_t(tile)];
             ChimpTable::valid_row(c) && guard < kMaxTileList; c = chimp_table[c].next_chimp) {
            ++guard;
            const Chimp& chimp = chimp_table[c];
            if (!chimp.fighter) continue;
            if (uint32_t(chimp.player) < 9u)
                crowd.points[size_t(chimp.player)] += SiegeAi::troop_points_of_type(chimp.type);
            if (players.same_team(chimp.player, s.owner))
                crowd.defended = true;
            else if (s.owner != 0)
                crowd.attacked = true;
        }
        for (int32_t f = world_map.fly_head_layer[size_t(tile)]; f > 0 && f < kFlyRows;
             f = fly_table.rows[size_t(f)].next) {
            if (is_flag_fly(fly_table.type(f))) crowd.flag_fly = f;
        }
    });
    return crowd;
}

// The player with the most troop points on the gate, the lower player on a tie; the owner
// when nobody has any.
int32_t strongest_player(const GateCrowd& crowd, int32_t owner) {
    // Only a strictly greater total replaces the best, which is what gives a tie to the lower
    // number: with 40 points each for players 3 and 5, player 3 wins.
    int32_t winner = 0, best = 0;
    for (int32_t p = 1; p <= 8; ++p) {
        if (crowd.points[size_t(p)] > best) best = crowd.points[size_t(p)], winner = p;
    }
    return best > 0 ? winner : owner;
}

// Troops standing on the gate: the owner's keep it, enemies alone take it and hold it open.
void watch_troops_on_gate(int32_t row) {
    Structure& s = structure_table[row];
    const GateCrowd crowd = count_gate_crowd(s);
    if (crowd.defended) {
        // A captured gate stays captured while both sides stand on it; the owner's side gets it
        // back once no enemy fighter is left there.
        if (s.captured_by != 0 && crowd.attacked) return;
        s.captured_by = 0;
        return;
    }
    if (!crowd.attacked) return;
    if (crowd.flag_fly == 0) {
        const int32_t z = world_map.height_layer[size_t(s.tile_index)] + kFlagAboveGround;
        const int32_t x8 = s.tile_x * 8, y8 = s.tile_y * 8;
        fly_table.spawn_fly(0, s.owner, 0, x8, y8, z, x8, y8, z, FLY_FLAG_1, 0);
    }
    const int32_t winner = strongest_player(crowd, s.owner);
    // The crowd was counted before a flag was spawned above, so only flags already found on the
    // gate change hands here; a new one can be reached at the next watch.
    if (crowd.flag_fly != 0) {
        for_each_footprint_tile(s, [&](int32_t tile) {
            for (int32_t f = world_map.fly_head_layer[size_t(tile)]; f > 0 && f < kFlyRows;
                 f = fly_table.rows[size_t(f)].next) {
                if (is_flag_fly(fly_table.type(f)))
                    fly_table.rows[size_t(f)].owner = int16_t(winner);
            }
        });
    }
    if (winner != s.captured_by && s.owner == net_session.local_slot)
        fx_manager.play_speech_file("General_Warning19.wav");
    s.captured_by = int16_t(winner);
    s.gate_command = kOpenCommand;
    structure_table.raise_or_lower_drawbridge(row, 1, 0);
}

// A fighter of the owner's enemy list close to the gate, by the list's stored serials.
bool enemy_fighter_near(const Structure& s) {
    if (s.owner < 1 || s.owner > 8) return false;
    const int32_t count = players.enemy_list_count(s.owner);
    const int32_t x8 = s.tile_x * 8, y8 = s.tile_y * 8;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t c = players[s.owner].enemy_list[size_t(i)];
        if (!ChimpTable::valid_row(c)) continue;
        const Chimp& chimp = chimp_table[c];
        // A row whose serial differs from the stored one now holds another chimp, so the entry is
        // passed over.
        if (chimp.serial != chimp_table.enemy_serial(s.owner, i) || chimp.type == CHIMP_WOLF ||
            !chimp.fighter)
            continue;
        if (std::max(std::abs(chimp.pixel_x - x8), std::abs(chimp.pixel_y - y8)) < kAlarmReach)
            return true;
    }
    return false;
}

}  // namespace

// Mode 1 shuts and mode 2 opens the stone gates, saving each state first; other modes put the
// saved state back. The saved word is overwritten at each force, so a restore undoes just the
// latest one. The state is set directly, so the passage must be refreshed here.
void StructureTable::set_all_gates(int32_t mode) {
    for (int32_t row = 1; row < kStructureRows; ++row) {
        Structure& s = rows[size_t(row)];
        if (s.state == STRUCT_STATE_FREE || !is_stone_gate(s.type)) continue;
        if (mode == 1 || mode == 2) {
            s.saved_gate_state = s.gate_state;
            s.gate_state = mode == 1 ? kGateShut : kGateOpen;
        } else {
            s.gate_state = uint8_t(s.saved_gate_state & 0xff);
        }
        refresh_passage(row);
    }
}

// Opens the player's stone gates at once, leaving captured ones alone. The timer of 2500 keeps
// gate_watch from shutting them again; for an owner without a human that hold lasts only while his
// ai_attack_state is not idle, since gate_watch otherwise clears it.
void StructureTable::open_player_gates(int32_t owner) {
    for (int32_t row = 1; row < kStructureRows; ++row) {
        Structure& s = rows[size_t(row)];
        if (s.state == STRUCT_STATE_FREE || !is_stone_gate(s.type) || s.owner != owner ||
            s.captured_by != 0)
            continue;
        s.gate_state = kGateOpen;
        s.gate_command = kOpenCommand;
        s.gate_timer = kHeldOpenTicks;
        refresh_passage(row);
    }
}

// Works from either end. Given a drawbridge, it commands the adjacent gate, a main gate before an
// inner one, and returns that gate's row. Given another row, it commands up to two adjacent
// drawbridges and returns 0. It writes commands, not states, and timed matters only for a gate
// reached from its bridge.
int32_t StructureTable::raise_or_lower_drawbridge(int32_t row, int32_t open, int32_t timed) {
    if (!is_row(row)) return 0;
    const Structure& s = rows[size_t(row)];
    if (s.type == STRUCT_DRAWBRIDGE) {
        int32_t gate = find_adjacent_structure(0, s.tile_x, s.tile_y, s.size, STRUCT_GATE_MAIN, 0);
        if (gate == 0)
            gate = find_adjacent_structure(0, s.tile_x, s.tile_y, s.size, STRUCT_GATE_INNER, 0);
        if (gate == 0) return 0;
        Structure& g = rows[size_t(gate)];
        if (open && g.gate_state == kGateShut) {
            g.gate_command = kOpenCommand;
            if (timed) g.gate_timer = kTimedOpenTicks;
        } else if (!open && g.gate_state == kGateOpen) {
            g.gate_command = kCloseCommand;
            // Below zero, the timer makes gate_watch return before its enemy check, so a human's
            // gate is not opened again by itself.
            if (timed) g.gate_timer = -1;
        }
        return gate;
    }
    int32_t bridge = 0;
    for (int32_t n = 0; n < kMaxBridges; ++n) {
        // The bridge just found goes back in as the last argument, so that the next search goes on
        // from it instead of finding it again.
        bridge = find_adjacent_structure(0, s.tile_x, s.tile_y, s.size, STRUCT_DRAWBRIDGE, bridge);
        if (bridge == 0) break;
        Structure& b = rows[size_t(bridge)];
        if (open && b.bridge_state == kBridgeUp) b.bridge_command = kOpenCommand;
        if (!open && b.bridge_state == kBridgeDown) b.bridge_command = kCloseCommand;
    }
    return 0;
}

// One tick of the current gate, in a fixed order: a capture comes first and ends the tick, then
// the timer, and only a gate held by neither looks for enemies and keeps its bridges in step with
// itself.
void StructureTable::gate_watch() {
    const int32_t row = current_structure;
    if (!is_row(row)) return;
    Structure& s = rows[size_t(row)];
    const int32_t turn = game_session.turn;
    // Each gate watches its troops every tenth turn, shifted by its random word: with 7, (7 + 5) %
    // 10 is 2, so on turns 2, 12, 22.
    if (turn % 10 == (s.random + 5) % 10) watch_troops_on_gate(row);
    if (s.captured_by != 0) {
        // The captor can be the owner himself when no player from 1 to 8 had points on the gate,
        // as strongest_player then returns him; that is no capture, so it is cleared.
        if (s.captured_by == s.owner) s.captured_by = 0;
        return;
    }
    if (s.enemy_alarm > 0) --s.enemy_alarm;
    if (s.owner >= 1 && s.owner <= 8 && players.enemy_list_count(s.owner) == 0) s.enemy_alarm = 0;
    // A human's gate keeps the timer his buttons set, and a lord's the hold his attack put on it
    // (his gates opened for his army); any other timer runs out at once (no captor holds the gate
    // here: a captured gate has returned above).
    const bool attacking =
        s.owner >= 1 && s.owner <= 8 && players[s.owner].ai_attack_state != AI_ATTACK_IDLE;
    if (!net_session.slot_has_human(s.owner) && !attacking) s.gate_timer = 0;
    if (s.gate_timer < 0) return;
    if (s.gate_timer > 0) {
        --s.gate_timer;
        return;
    }
    // The list search runs once in 50 turns per gate. An enemy near renews the alarm to 1200
    // ticks, and the gate opens again only at a check that finds the alarm at 0 and nobody near.
    if (turn % 50 == s.random % 50) {
        if (enemy_fighter_near(s)) {
            s.enemy_alarm = kAlarmTicks;
            if (s.gate_state == kGateOpen) {
                s.gate_command = kCloseCommand;
                s.gate_close_reason = kCloseForEnemy;
                raise_or_lower_drawbridge(row, 0, 0);
            }
        } else if (s.enemy_alarm == 0 && s.gate_state == kGateShut) {
            s.gate_command = kOpenCommand;
            raise_or_lower_drawbridge(row, 1, 0);
        }
    }
    // The state may lag behind the command: a gate just told to shut still reads open here, but
    // its lowered bridge keeps the close command, because an opening call touches raised bridges
    // only.
    if (s.gate_state == kGateOpen) raise_or_lower_drawbridge(row, 1, 0);
    if (s.gate_state == kGateShut) raise_or_lower_drawbridge(row, 0, 0);
}

void StructureTable::reapply_gate_pathing() {
    if (passability_dirty < 1) return;
    passability_dirty = 0;
    // The passages put back change where chimps can walk: the regions must be labelled again,
    // or a game would keep labels a loaded copy of it labels afresh.
    map_search.passability_dirty = 1;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        const Structure& s = rows[size_t(row)];
        // A structure on its way out gets no passage back.
        if (s.state == STRUCT_STATE_FREE || s.state == STRUCT_STATE_REMOVING) continue;
        if (is_gate(s.type))
            map_search.refresh_gate_passage(row);
        else if (s.type >= STRUCT_KEEP2 && s.type <= STRUCT_KEEP5)
            map_search.open_structure_doorway(row);
        else if (s.type == STRUCT_SIEGE_TOWER_BRIDGE)
            map_search.open_gate_tiles(row);
    }
}

void StructureTable::restore_gate_tiles() {
    WorldMap& w = world_map;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        const Structure& s = rows[size_t(row)];
        if (s.state == STRUCT_STATE_FREE || !is_gate(s.type)) continue;
        for_each_footprint_tile(s, [&](int32_t tile) {
            const size_t t = size_t(tile);
            if (s.type == STRUCT_GATE_WOOD) {
                w.logic_layer[t] &= ~(LOGIC_WALL | LOGIC_WOODEN_WALL);
                w.logic_layer[t] |= LOGIC_STRUCTURE;
                w.tile_flags16_layer[t] &= uint16_t(~0x20u);
                w.height_layer[t] = uint8_t(s.base_height & 0xff);
            } else {
                w.logic_layer[t] |= LOGIC_WALL;
                // Only the low three bits hold the owner, stored as his number less one, so player
                // 8 is kept as 7; the other bits stay.
                w.owner_layer[t] = uint8_t((w.owner_layer[t] & ~7u) | uint32_t((s.owner - 1) & 7));
            }
            w.logic_layer[t] &= ~LOGIC_STRUCTURE_BLOCK;
        });
    }
}

void StructureTable::restore_keep_tiles() {
    WorldMap& w = world_map;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        const Structure& s = rows[size_t(row)];
        if (s.state == STRUCT_STATE_FREE || s.type < STRUCT_KEEP2 || s.type > STRUCT_KEEP5)
            continue;
        for_each_footprint_tile(s, [&](int32_t tile) {
            w.logic_layer[size_t(tile)] &= ~LOGIC_STRUCTURE_BLOCK;
            w.logic_layer[size_t(tile)] |= LOGIC_STRUCTURE;
        });
    }
}

void StructureTable::spring_killing_pit(int32_t chimp) {
    if (!ChimpTable::valid_row(chimp)) return;
    Chimp& c = chimp_table[chimp];
    if (uint32_t(c.tile_index) >= uint32_t(kTileCount)) return;
    const int32_t row = world_map.structure_layer[size_t(c.tile_index)];
    if (!is_row(row) || c.type == CHIMP_TRADER || c.type == CHIMP_TRADER_HORSE) return;
    Structure& s = rows[size_t(row)];
    const int32_t local = net_session.local_slot;
    if (game_session.game_mode != GAME_MODE_SETUP_GAME && s.owner != local && c.player != local)
        return;
    if (s.state == STRUCT_STATE_FREE || s.type != STRUCT_KILLING_PIT || s.work_phase != 0) return;
    if (c.ambient != 0 || players.same_team(c.player, s.owner) || c.dying != 0) return;
    c.hps -= kPitDamage;
    if (c.hps <= 0) {
        c.hps = 0;
        c.ai_status = AI_STATUS_KILLED;
        c.anim_frame_no = 0;
        c.dying = 1;
        c.step_state = 1;
    }
    // A chimp struck at 20000 of 25000 points has 2000 left: 2000 * 100 / 25000 is 8 percent, and
    // 0 tenths. The product is taken in 64 bits so that it can't overflow.
    c.hp_percent = int16_t(c.max_hps == 0 ? 100 : int64_t(c.hps) * 100 / c.max_hps);
    c.hp_tenths = int16_t(c.hp_percent / 10);
    // Set whether or not the chimp died: while it is non-zero, the work_phase test above lets
    // nobody else set the pit off.
    s.work_phase = 1;
}

void StructureTable::command_gate(int32_t row, int32_t command, int32_t serial) {
    if (!matches(row, serial) || !is_gate(rows[size_t(row)].type)) return;
    Structure& s = rows[size_t(row)];
    s.gate_command = uint8_t(command);
    s.enemy_alarm = 0;
    // A gate the player shuts stays shut; one he opens is left alone for a while.
    if (command == kCloseCommand) {
        s.gate_timer = -1;
        raise_or_lower_drawbridge(row, 0, 0);
    } else if (command == kOpenCommand) {
        s.gate_timer = kTimedOpenTicks;
        raise_or_lower_drawbridge(row, 1, 0);
    }
}

void StructureTable::command_drawbridge(int32_t row, int32_t command, int32_t serial) {
    if (!matches(row, serial) || rows[size_t(row)].type != STRUCT_DRAWBRIDGE) return;
    rows[size_t(row)].bridge_command = uint8_t(command);
    // Any command but close counts as open here. Passing timed gives the adjacent gate the same
    // hold as command_gate does, 600 ticks when opened and -1 when shut, provided the gate was in
    // the opposite state.
    raise_or_lower_drawbridge(row, command != kCloseCommand, 1);
}
