// The local player's undo of his last placement: what the placement left to take back, the
// checks that forget it once the placed thing has been used or changed, the chore that takes it
// back on every machine, and the wall-line half of that chore's apply step.
#include <algorithm>
#include <cstring>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kFirstKeep = 40, kLastKeep = 44;
constexpr int32_t kUndoRefundPercent = 100;
constexpr int32_t kUndoChangedRadius = 9;
// The longest line a player can pay for, and the quarters of a stone a payment may carry over.
constexpr int32_t kMaxLineCells = 250, kQuarterRemainder = 3;
constexpr int32_t kDitchesPerPitch = 4;

// Skirmish and network set-ups and the editor's test play have no undo.
bool undo_allowed() {
    const int32_t m = game_session.game_mode;
    return m != GAME_MODE_SETUP_GAME && m != GAME_MODE_EDITOR_PLAY;
}

void write_cell(std::array<uint8_t, 1200>& to, int32_t index, const PlacementUndo::Cell& c) {
    uint8_t* at = to.data() + size_t(index) * PlacementUndo::kCellBytes;
    std::memcpy(at, &c.tile, 4);
    at[4] = c.damage;
    at[5] = c.height;
    at[6] = at[7] = 0;
    std::memcpy(at + 8, &c.wall_bits, 4);
}

bool structure_unchanged(int32_t row, int32_t serial) {
    if (!structure_table.is_row(row)) return false;
    const Structure& s = structure_table[row];
    if (s.serial != serial || s.hit_points != s.max_hit_points) return false;
    return std::all_of(s.goods.begin(), s.goods.end(), [](int32_t n) { return n == 0; });
}

bool chimp_unchanged(int32_t row, int32_t serial) {
    if (!ChimpTable::valid_row(row)) return false;
    const Chimp& c = chimp_table[row];
    return c.serial == serial && c.crew == 0 && c.hps == c.max_hps;
}

}  // namespace

PlacementUndo::Cell PlacementUndo::read_cell(const std::array<uint8_t, 1200>& from, int32_t index) {
    const uint8_t* at = from.data() + size_t(index) * kCellBytes;
    Cell c{};
    std::memcpy(&c.tile, at, 4);
    c.damage = at[4];
    c.height = at[5];
    std::memcpy(&c.wall_bits, at + 8, 4);
    return c;
}

void PlacementUndo::clear() {
    *this = {};
}

void PlacementUndo::record_structure(int32_t structure_row) {
    if (!undo_allowed() || !structure_table.is_row(structure_row)) return;
    const Structure& s = structure_table[structure_row];
    // A keep can never be taken back, and placing one forgets what came before.
    if (s.type >= kFirstKeep && s.type <= kLastKeep) {
        countdown = 0;
        return;
    }
    kind = KIND_STRUCTURE;
    row = structure_row;
    serial = s.serial;
    countdown = kLifeTicks;
}

void PlacementUndo::record_fly(int32_t fly_row) {
    if (!undo_allowed() || fly_row <= 0 || fly_row >= kFlyRows) return;
    kind = KIND_FLY;
    row = fly_row;
    serial = fly_table.rows[size_t(fly_row)].serial;
    countdown = kLifeTicks;
}

void PlacementUndo::record_chimp(int32_t chimp_row) {
    if (!undo_allowed() || !ChimpTable::valid_row(chimp_row)) return;
    kind = KIND_CHIMP;
    row = chimp_row;
    serial = chimp_table[chimp_row].serial;
    countdown = kLifeTicks;
}

void PlacementUndo::begin_wall_line() {
    if (!undo_allowed()) return;
    kind = KIND_WALL_LINE;
    cell_count = 0;
    amount = 0;
    countdown = kLifeTicks;
}

void PlacementUndo::record_wall_cell(int32_t tile, uint8_t damage, uint8_t height, uint32_t logic) {
    if (!undo_allowed() || kind != KIND_WALL_LINE || cell_count >= kMaxCells) return;
    write_cell(cells, cell_count++, {tile, damage, height, logic & kWallBits});
    countdown = kLifeTicks;
}

void PlacementUndo::record_tile_change() {
    if (!undo_allowed()) return;
    kind = KIND_DITCH_LINE;
    cell_count = 0;
    amount = 0;
    countdown = kLifeTicks;
}

void PlacementUndo::record_ditch_cell(int32_t ditch) {
    if (!undo_allowed()) return;
    // A ditch laid after the record lapsed, or over a record of something else, starts a line.
    if (countdown == 0 || kind != KIND_DITCH_LINE) {
        kind = KIND_DITCH_LINE;
        cell_count = 0;
        amount = 0;
    }
    if (cell_count < kMaxCells) {
        write_cell(cells, cell_count++, {ditch, 0, 0, 0});
        ++amount;
    }
    countdown = kLifeTicks;
}

void PlacementUndo::tick() {
    if (!undo_allowed()) {
        countdown = 0;
        return;
    }
    if (countdown == 0) return;
    --countdown;
    bool holds = true;
    switch (kind) {
        case KIND_STRUCTURE:
            holds = structure_unchanged(row, serial);
            break;
        case KIND_CHIMP:
            holds = chimp_unchanged(row, serial);
            break;
        case KIND_WALL_LINE:
            holds = cell_count > 0;
            for (int32_t i = 0; holds && i < cell_count; ++i) {
                const int32_t tile = read_cell(cells, i).tile;
                holds = tile > 0 && tile < kTileCount &&
                        (world_map.logic_layer[size_t(tile)] & LOGIC_WALL) &&
                        world_map.damage_layer[size_t(tile)] == 0;
            }
            break;
        case KIND_DITCH_LINE:
            // The line's first chores may still be on their way: no ditch yet is no reason to
            // forget it.
            for (int32_t i = 0; holds && i < cell_count; ++i) {
                const int32_t ditch = read_cell(cells, i).tile;
                holds =
                    ditch > 0 && ditch < kPitchDitchRows &&
                    world_map.pitch_ditches[size_t(ditch)].player != 0 &&
                    (world_map.logic_layer[size_t(world_map.pitch_ditches[size_t(ditch)].tile)] &
                     LOGIC_PITCH);
            }
            break;
        default:
            break;
    }
    if (!holds) countdown = 0;
}

void PlacementUndo::send_undo() {
    if (countdown == 0) return;
    // The checks run once more, without costing the placement a tick.
    ++countdown;
    tick();
    if (countdown != 0) {
        NetSession& ns = net_session;
        switch (kind) {
            case KIND_STRUCTURE:
                ns.chore_args = {row, kUndoRefundPercent, serial, 0, 0, 0};
                ns.issue_chore(CHORE_DEMOLISH_STRUCTURE);
                break;
            case KIND_FLY:
            case KIND_CHIMP:
                ns.chore_args = {kind, row, 0, 0, 0, 0};
                ns.issue_chore(CHORE_UNDO_PLACEMENT);
                break;
            case KIND_WALL_LINE:
            case KIND_DITCH_LINE:
                // The saved cells travel with the chore.
                if (cell_count == 0) break;
                ns.chore_args = {cell_count, amount, wooden, kind, 0, 0};
                ns.issue_chore(CHORE_UNDO_TILES);
                break;
            default:
                break;
        }
    }
    countdown = 0;
}

void PlacementUndo::undo_wall_cells(int32_t player, int32_t count, int32_t stone, int32_t in_wood) {
    if (player < 1 || player >= kPlayerRows) return;
    WorldMap& w = world_map;
    count = std::clamp(count, 0, kMaxCells);
    // The cells come from the wire: the chore is taken whole or not at all. Every cell must be
    // the player's own standing wall, and the refund's goods must be those the cells were paid
    // in (wood for a wooden wall, stone for any other), or a peer could mint goods or pull down
    // what is not his.
    for (int32_t i = 0; i < count; ++i) {
        const Cell c = read_cell(apply_cells, i);
        if (c.tile <= 0 || c.tile >= kTileCount) return;
        const size_t t = size_t(c.tile);
        const uint32_t logic = w.logic_layer[t];
        if (!(logic & LOGIC_WALL) || (w.owner_layer[t] & 7) != ((player - 1) & 7)) return;
        const bool wooden = (logic & (LOGIC_WOODEN_WALL | LOGIC_CRENEL)) == LOGIC_WOODEN_WALL;
        if (wooden != (in_wood != 0)) return;
    }
    if (count == 0) return;
    for (int32_t i = 0; i < count; ++i) {
        const Cell c = read_cell(apply_cells, i);
        const size_t t = size_t(c.tile);
        w.damage_layer[t] = int8_t(c.damage);
        w.height_layer[t] = c.height;
        w.display_height_layer[t] = uint8_t(w.display_height_table[c.height]);
        w.logic_layer[t] = (w.logic_layer[t] & ~kWallBits) | (c.wall_bits & kWallBits);
        const int32_t y = map_rows.tile_row[t];
        map_search.refresh_tile_moves_around(y, c.tile);
        map_search.mark_changed_area(kUndoChangedRadius, map_rows.tile_x_in_row(c.tile, y), y);
    }
    // The refund is what the taken-down cells can have cost, at most: half a stone a cell and a
    // carried remainder; a full record stands for a line of up to the longest affordable.
    const int32_t paid_cells = count == kMaxCells ? kMaxLineCells : count;
    const int32_t most = (kQuarterRemainder + 2 * paid_cells) / 4;
    const int32_t refund = std::clamp(stone, 0, most);
    if (refund > 0) structure_table.store_goods(player, in_wood ? GOODS_WOOD : GOODS_STONE, refund);
    map_search.passability_dirty = 1;
    w.minimap_refresh_request = 1;
}

void PlacementUndo::undo_pitch_ditch(int32_t player, int32_t count, int32_t laid) {
    if (player < 1 || player >= kPlayerRows) return;
    WorldMap& w = world_map;
    count = std::clamp(count, 0, kMaxCells);
    int32_t removed = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t ditch = read_cell(apply_cells, i).tile;
        if (ditch <= 0 || ditch >= kPitchDitchRows) continue;
        // The records come from the wire: only the player's own ditches are taken back.
        if (w.pitch_ditches[size_t(ditch)].player != player) continue;
        w.remove_pitch_ditch(ditch);
        ++removed;
    }
    if (removed == 0) return;
    // A pitch pays for four ditches; the refund covers no more ditches than were taken up.
    const int32_t refund = std::clamp(laid, 0, removed) / kDitchesPerPitch;
    if (refund > 0) structure_table.store_goods(player, GOODS_PITCH, refund);
    map_search.passability_dirty = 1;
    w.minimap_refresh_request = 1;
}
