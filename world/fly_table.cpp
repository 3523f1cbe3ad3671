/*
 * Hands out, recycles and searches the rows of the flying-object table and keeps the per-tile
 * chains that join them. A new fly gets a row from take_row, its values from one of the apply
 * functions and its place on the map from link_fly_to_tile. Ending a fly usually only changes its
 * state; free_fly later unlinks the row and zeroes it. The chain heads live in the world map, one
 * layer for the reserved rows and one for the rest, so a row's number decides which chain it
 * belongs to. The remaining functions scan rows or chains for fires, disease clouds, markers and
 * owners, and convert_after_load adapts tables from older files.
 */
#include "world/fly_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "chimps/chimp_table.h"
#include "engine/core/math_helper.h"
#include "engine/gfx/sprite_bank.h"
#include "net/net_session.h"
#include "platform/os.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

FlyTable fly_table;
int32_t current_fly_row = kFlyRows;

namespace {

constexpr int32_t kChainLimit = kFlyRows;  // no chain can be longer than the table
constexpr int32_t kMarkerFirst = 40, kMarkerLast = 47;
constexpr int32_t kDiseaseAlive = 1000;  // a cloud's step beyond this means it is dissolving
// Any value above kDiseaseAlive takes the cloud out of the healer searches; a cured cloud jumps
// straight to this step.
constexpr int32_t kDiseaseCured = 1016;

bool is_tile_bound(int32_t type) {
    return type >= FLY_FLAG_1 && type <= FLY_HEADS;
}

// Types that may push out a less important fly when no free row is found. The spawn codes are
// listed as well, because take_row can be asked before the code becomes a real type.
bool may_evict(int32_t type) {
    return (type >= 1 && type <= 4) || type == 7 || type == 8 || (type >= 22 && type <= 26) ||
           (type >= 33 && type <= 37) || (type >= 91 && type <= 94);
}

// Short-lived effects and fires whose row may be taken over by a type that passes may_evict.
bool is_evictable(int32_t type) {
    return type == FLY_FIRE || type == FLY_STEAM || type == FLY_CHIPS || type == FLY_DUST ||
           type == FLY_SPLASH;
}

// The (x, y) tile shift of the tile-bound types' anchors.
void anchor_shift(int32_t type, int32_t& dx, int32_t& dy) {
    dx = dy = 0;
    if (type == FLY_FLAG_2) dx = -1, dy = -2;
    if (type == FLY_FLAG_3) dx = 8, dy = -8;
    if (type == FLY_BANNER) dx = 8, dy = -7;
    if (type == FLY_FLAG_1 || type == FLY_BRAZIER || type == FLY_HEADS) dx = -1, dy = -7;
}

// The sum of the picture file's own anchor and the type's shift. A gm1 number outside the header
// table counts as anchor 0, so a banner then gets just (8, -7).
void set_anchor(Fly& f, int32_t gm1, int32_t type) {
    int32_t dx, dy;
    anchor_shift(type, dx, dy);
    const bool known = gm1 >= 0 && gm1 < kMaxGm1Files;
    f.anchor_x = int16_t((known ? sprite_bank.gm1_headers[size_t(gm1)].anchor_x : 0) + dx);
    f.anchor_y = int16_t((known ? sprite_bank.gm1_headers[size_t(gm1)].anchor_y : 0) + dy);
}

int32_t tile_of(const Fly& f) {
    return map_rows.tile_index(f.tile_x, f.tile_y);
}

bool is_live(const Fly& f) {
    return f.state == FLY_STATE_ACTIVE;
}

void chimp_tile(int32_t chimp, int32_t& x, int32_t& y) {
    x = chimp_table.tile_x(chimp);
    y = chimp_table.tile_y(chimp);
}

}  // namespace

// ---- The table ---------------------------------------------------------------------------------

void FlyTable::construct(uint32_t now_ms) {
    created_time = now_ms;
    clear_flies();
    // clear_flies leaves the fire count alone, so it is reset separately here.
    fire_count = 0;
}

void FlyTable::clear_flies() {
    active_count = 0;
    platform::zero_memory(rows.data(), sizeof rows);
    std::memset(circling.data(), 0, sizeof circling);
    // Set to the full table rather than to zero, so scans bounded by high_water cover every row
    // until it is lowered.
    high_water = kFlyRows;
    free_hint = kReservedFlyRows;
}

// Copies the per-type values into a row without touching its state, position or chain. The type
// indexes fly_type_table directly, so spawn codes such as 91 must be translated first.
void FlyTable::apply_type(int32_t row, int32_t type) {
    Fly& f = rows[size_t(row)];
    const FlyTypeRow& t = fly_type_table[size_t(type)];
    f.type = int16_t(type);
    f.gm1 = t.gm1;
    f.first_frame = t.first_frame;
    set_anchor(f, t.gm1, type);
    f.frame_delay = t.delay;
    // One table column serves two fields: kinds 0, 6 and 9 store a speed, the others a launch
    // angle. The field not chosen keeps its old value.
    if (t.kind == 0 || t.kind == 6 || t.kind == 9)
        f.speed = t.speed_or_angle;
    else
        f.angle = t.speed_or_angle;
    f.time_step = t.time_step;
    f.power = t.power;
    f.trail_kind = t.trail;
}

void FlyTable::apply_puff_variant(int32_t row, int32_t type, int32_t variant) {
    // Only variant 1 is ever spawned: the steam picture behind burning missiles.
    Fly& f = rows[size_t(row)];
    f.type = int16_t(type);
    f.mode = int16_t(variant);
    f.gm1 = 125;
    f.first_frame = 11;
    f.frame_delay = 3;
    f.frame_count = 5;
    // Starting at 16 shortens the fade: fifteen fade_fly calls bring it to 31 and the sixteenth
    // marks the row for freeing.
    f.fade = 16;
    set_anchor(f, f.gm1, type);
}

void FlyTable::apply_ghost_picture(int32_t row, int32_t type, int32_t gm1, int32_t frame) {
    Fly& f = rows[size_t(row)];
    constexpr int32_t kCowGm1 = 135;
    f.type = int16_t(type);
    f.gm1 = int16_t(gm1);
    f.first_frame = int16_t(frame);
    // The current frame is set along with first_frame, so the ghost shows the requested picture at
    // once.
    f.frame = frame;
    f.frame_delay = gm1 == kCowGm1 ? 1 : 3;
    f.frame_count = gm1 == kCowGm1 ? 3 : 4;
    set_anchor(f, gm1, type);
}

// The returned row isn't marked as used. The caller has to give it a state other than free before
// asking again, or the same row may be handed out twice.
int32_t FlyTable::take_row(int32_t type) {
    if (type >= kMarkerFirst && type <= kMarkerLast) {
        for (int32_t r = 1; r < kReservedFlyRows; ++r) {
            if (rows[size_t(r)].state == FLY_STATE_FREE) return r;
        }
        return 0;
    }
    // Row 0 is no real table entry, so the trial flight gets it without using up a row; the same
    // value means refusal for other types.
    if (type == FLY_CODE_OIL_TRIAL) return 0;
    if (int32_t r = take_effect_row()) return r;
    if (!may_evict(type)) {
        // With the hint on the last row, later searches look at that row alone instead of walking
        // a full table each time.
        free_hint = kFlyRows - 1;
        return 0;
    }
    high_water = kFlyRows;
    // Starts again at the first general row, so free rows below the hint are found too. The lowest
    // row that is free or evictable wins, and an evicted one is unlinked and zeroed before it is
    // returned.
    for (int32_t r = kReservedFlyRows; r < kFlyRows; ++r) {
        const Fly& f = rows[size_t(r)];
        if (f.state == FLY_STATE_FREE || is_evictable(f.type)) {
            if (f.state != FLY_STATE_FREE) free_fly(r);
            return r;
        }
    }
    free_hint = kFlyRows - 1;
    return 0;
}

// Searches upward from the hint and never evicts. The hint stays on the row found, which is
// skipped next time only because its state has changed by then.
int32_t FlyTable::take_effect_row() {
    for (int32_t r = std::max(free_hint, kReservedFlyRows); r < kFlyRows; ++r) {
        if (rows[size_t(r)].state != FLY_STATE_FREE) continue;
        free_hint = r;
        if (r >= high_water) high_water = r + 1;
        return r;
    }
    return 0;
}

void FlyTable::free_fly(int32_t row) {
    // Must come before the zeroing, since unlinking needs the row's tile and next; otherwise its
    // tile chain would lead into an empty row.
    unlink_fly_from_tile(row);
    std::memset(&rows[size_t(row)], 0, sizeof(Fly));
}

// Only marks the row, so it stays chained and its number stays valid for now. Row 0 is ignored,
// which lets callers pass on a refused spawn.
void FlyTable::end_fly(int32_t row) {
    if (row <= 0) return;
    rows[size_t(row)].state = FLY_STATE_TO_FREE;
    rows[size_t(row)].impact_timer = 10;
}

void FlyTable::fade_fly(int32_t row) {
    Fly& f = rows[size_t(row)];
    if (f.fade < 31)
        ++f.fade;
    else
        f.state = FLY_STATE_TO_FREE;
}

void FlyTable::restart_fly(int32_t row) {
    Fly& f = rows[size_t(row)];
    f.state = FLY_STATE_ACTIVE;
    f.restarted = 1;
    // A restart type of 0 or outside the table keeps the present look and values, and the row
    // merely becomes active again.
    if (f.restart_type > 0 && f.restart_type < FLY_TYPE_COUNT) apply_type(row, f.restart_type);
}

// ---- Tile chains -------------------------------------------------------------------------------

namespace {

// The head of the chain a row belongs to: the reserved rows keep a chain of their own.
int32_t chain_head(int32_t row, int32_t tile) {
    return row < kReservedFlyRows ? world_map.fly_reserved_layer[size_t(tile)]
                                  : world_map.fly_head_layer[size_t(tile)];
}

void set_chain_head(int32_t row, int32_t tile, int32_t head) {
    if (row < kReservedFlyRows)
        world_map.fly_reserved_layer[size_t(tile)] = uint8_t(head);
    else
        world_map.fly_head_layer[size_t(tile)] = int16_t(head);
}

bool valid_row(int32_t row) {
    return row > 0 && row < kFlyRows;
}

}  // namespace

// Puts the row at the front of its tile's chain: with 40 -> 31 on the tile, linking 57 gives 57 ->
// 40 -> 31. The row must not already be in a chain, since linking a head twice would make it point
// to itself.
void FlyTable::link_fly_to_tile(int32_t row) {
    Fly& f = rows[size_t(row)];
    const int32_t tile = tile_of(f);
    f.tile = tile;
    f.next = int16_t(chain_head(row, tile));
    set_chain_head(row, tile, row);
}

void FlyTable::unlink_fly_from_tile(int32_t row) {
    Fly& f = rows[size_t(row)];
    const int32_t tile = f.tile;
    // Tile 0 and out-of-range tiles mean the row isn't chained, so unlinking twice does no harm.
    if (tile <= 0 || tile >= kTileCount) {
        f.tile = 0;
        f.next = 0;
        return;
    }
    const int32_t head = chain_head(row, tile);
    if (head == row) {
        // A row linked to itself ends its chain; the head must not go on naming it.
        set_chain_head(row, tile, f.next == row ? 0 : f.next);
    } else {
        // The whole chain is walked, bounded by the table size, so a long chain can never leave
        // a freed row linked.
        int32_t prev = head;
        for (int32_t n = 0; valid_row(prev) && n < kChainLimit; ++n) {
            const int32_t next = rows[size_t(prev)].next;
            // Bypasses the row by giving its successor to the one before it: in 57 -> 40 -> 31,
            // removing 40 makes 57 point to 31.
            if (next == row) {
                rows[size_t(prev)].next = int16_t(f.next == row ? 0 : f.next);
                break;
            }
            if (next == prev) break;
            prev = next;
        }
    }
    f.next = 0;
    f.tile = 0;
}

// Returns the fire nearest the front of the chain, the one linked last, or 0. Reserved rows aren't
// seen, as they hang on the other layer, while a fire already marked for freeing still counts.
int32_t FlyTable::find_fire_on_tile(int32_t tile) const {
    int32_t r = world_map.fly_head_layer[size_t(tile)];
    for (int32_t n = 0; valid_row(r) && n < kChainLimit; ++n) {
        const Fly& f = rows[size_t(r)];
        if (f.type == FLY_FIRE && f.state != FLY_STATE_FREE) return r;
        if (f.next == r) break;
        r = f.next;
    }
    return 0;
}

// Changes each fire's mode, strength and step and leaves the row in place. At most nine rows from
// the head are visited, and the result is 0 in every case.
int32_t FlyTable::quench_fires_on_tile(int32_t tile) {
    int32_t r = world_map.fly_head_layer[size_t(tile)];
    for (int32_t n = 0; valid_row(r) && n < 9; ++n) {
        Fly& f = rows[size_t(r)];
        if (f.type == FLY_FIRE) {
            f.mode = 2;
            f.strength = 1;
            f.step = 0;
        }
        if (f.next == r) break;
        r = f.next;
    }
    return 0;
}

void FlyTable::burn_chimps_on_tile(int32_t tile, int32_t owner, int32_t attacker) {
    int32_t c = world_map.chimp_head_layer[size_t(tile)];
    for (int32_t n = 0; c > 0 && c < kChimpRows && n < kChimpRows; ++n) {
        // Read before burning, so the walk doesn't depend on what burn_chimp does to this chimp's
        // link.
        const int32_t next = chimp_table.next_chimp(c);
        chimp_table.burn_chimp(c, owner, attacker);
        if (next == c) break;
        c = next;
    }
}

void FlyTable::mark_fire_tiles() {
    fire_count = 0;
    for (int32_t r = kReservedFlyRows; r < high_water && r < kFlyRows; ++r) {
        const Fly& f = rows[size_t(r)];
        if (f.type != FLY_FIRE || !is_live(f)) continue;
        ++fire_count;
        // Each player has one bit in the tile's byte: owner 3 sets 1 << 2, which is 4. Fires of
        // other owners are counted but leave no bit. Bits are only added here, never cleared.
        if (f.owner >= 1 && f.owner <= 8)
            world_map.fire_layer[size_t(f.tile)] |= uint8_t(1 << (f.owner - 1));
    }
}

void FlyTable::mark_targeted_chimps() {
    for (int32_t r = 1; r < high_water && r < kFlyRows; ++r) {
        const Fly& f = rows[size_t(r)];
        if (is_live(f) && f.target > 0 && f.target < kChimpRows)
            chimp_table.set_targeted_by_missile(f.target, 1);
    }
}

// ---- Disease clouds ----------------------------------------------------------------------------

int32_t FlyTable::find_disease_for_healer(int32_t chimp) {
    int32_t cx, cy;
    chimp_tile(chimp, cx, cy);
    const int32_t r0 = world_map.region_layer[size_t(map_rows.tile_index(cx, cy))];
    const int32_t player = chimp_table.owner(chimp);
    const int32_t work = chimp_table.work_structure(chimp);
    int32_t best = 10000, result = 0;
    for (int32_t r = kReservedFlyRows; r < kFlyRows; ++r) {
        Fly& f = rows[size_t(r)];
        if (!is_live(f) || f.type != FLY_DISEASE || f.step > kDiseaseAlive || f.bound_fly) continue;
        if (f.healer) {
            const int32_t busy = chimp_table.ai_status(f.healer);
            // The claim stands only if the same chimp still holds that row, shown by the serial,
            // and its status is 5 or 6. Otherwise the cloud is open again.
            if (chimp_table.serial(f.healer) == f.healer_serial && (busy == 5 || busy == 6))
                continue;
            f.healer = 0;
        }
        const int32_t region = world_map.region_layer[size_t(f.tile)];
        // A cloud in another region qualifies only if a route leads there for this player.
        if (region != r0 && !map_search.next_region_on_route(player, r0, region, 0)) continue;
        // Network games also limit healers to clouds within 30 tiles of their workplace: 30 is
        // accepted, 31 is not.
        if (net_session.net_mode != 0 && work > 0) {
            if (tile_distance(structure_table.tile_x(work), structure_table.tile_y(work), f.tile_x,
                              f.tile_y) > 30)
                continue;
        }
        const int32_t d = tile_distance(cx, cy, f.tile_x, f.tile_y);
        // The strict comparison keeps the lowest row when two clouds are equally far away.
        if (d < best) best = d, result = r;
    }
    return result;
}

// Cures living clouds up to 6 tiles away on either axis, a square of 13 by 13 tiles around the
// chimp.
void FlyTable::cure_disease_near(int32_t chimp) {
    int32_t cx, cy;
    chimp_tile(chimp, cx, cy);
    for (int32_t r = kReservedFlyRows; r < kFlyRows; ++r) {
        Fly& f = rows[size_t(r)];
        if (is_live(f) && f.type == FLY_DISEASE && f.step <= kDiseaseAlive &&
            tile_distance(cx, cy, f.tile_x, f.tile_y) < 7)
            f.step = kDiseaseCured;
    }
}

// Binds nearby living clouds to the given fly, so healers stop choosing them. Clouds with a healer
// or an earlier binding are left alone, and the fly's serial is kept with its row number.
void FlyTable::claim_disease_near_fly(int32_t row) {
    const Fly& by = rows[size_t(row)];
    for (int32_t r = kReservedFlyRows; r < kFlyRows; ++r) {
        Fly& f = rows[size_t(r)];
        if (is_live(f) && f.type == FLY_DISEASE && f.step <= kDiseaseAlive && !f.healer &&
            !f.bound_fly && tile_distance(by.tile_x, by.tile_y, f.tile_x, f.tile_y) < 7) {
            f.bound_fly = int16_t(row);
            f.bound_fly_serial = by.serial;
        }
    }
}

// ---- Queries and players -----------------------------------------------------------------------

void FlyTable::end_tile_bound_fly(int32_t tile) {
    uint16_t& flags = world_map.tile_flags16_layer[size_t(tile)];
    // The flag spares a scan of the whole table on tiles without it. It is cleared at the end, so
    // a second call returns at once.
    if (!(flags & 0x1000)) return;
    for (int32_t r = 1; r < kFlyRows; ++r) {
        Fly& f = rows[size_t(r)];
        if (is_live(f) && is_tile_bound(f.type) && f.tile == tile) f.state = FLY_STATE_TO_FREE;
    }
    flags = uint16_t(flags & ~0x1000);
}

bool FlyTable::is_type14_fly_near(int32_t tile_x, int32_t tile_y, int32_t z) const {
    for (int32_t r = kReservedFlyRows; r < kFlyRows; ++r) {
        const Fly& f = rows[size_t(r)];
        // The height difference must stay under 45: for z = 100, objects from 56 to 144 count.
        if (is_live(f) && f.type == FLY_BRAZIER &&
            tile_distance(tile_x, tile_y, f.tile_x, f.tile_y) <= 3 && std::abs(f.z - z) < 45)
            return true;
    }
    return false;
}

bool FlyTable::player_has_fly_of_type(int32_t player, int32_t type) const {
    if (player >= 0 && player <= 8) {
        const PlayerRecord& p = players.records[size_t(player)];
        // A running cooldown counts as still having the marker, even when no row holds one.
        if (type == FLY_MARKER_KEEP && p.keep_marker_cooldown) return true;
        if (type == FLY_MARKER_CAMP && p.camp_marker_cooldown) return true;
    }
    // Just the reserved rows are searched, so the answer is meaningful for marker types. Here any
    // state but free counts, not just active.
    for (int32_t r = 1; r < kReservedFlyRows; ++r) {
        const Fly& f = rows[size_t(r)];
        if (f.state != FLY_STATE_FREE && f.type == type && f.owner == player) return true;
    }
    return false;
}

void FlyTable::transfer_fly_owner(int32_t a, int32_t b) {
    for (int32_t r = 1; r < kFlyRows; ++r) {
        Fly& f = rows[size_t(r)];
        if (is_live(f) && f.owner == a) f.owner = int16_t(b);
    }
}

void FlyTable::swap_fly_owners(int32_t a, int32_t b) {
    for (int32_t r = 1; r < kFlyRows; ++r) {
        Fly& f = rows[size_t(r)];
        if (!is_live(f)) continue;
        if (f.owner == a)
            f.owner = int16_t(b);
        else if (f.owner == b)
            f.owner = int16_t(a);
    }
}

// Marks the active flies for freeing but leaves them in their chains, so chain walks still meet
// them until free_fly runs.
void FlyTable::remove_player_flies(int32_t a) {
    for (int32_t r = 1; r < kFlyRows; ++r) {
        Fly& f = rows[size_t(r)];
        if (is_live(f) && f.owner == a) f.state = FLY_STATE_TO_FREE;
    }
}

void FlyTable::reset_current_row() {
    current_fly_row = kFlyRows;
}

// ---- After loading -----------------------------------------------------------------------------

void FlyTable::convert_after_load(int32_t file_version, int32_t current_version) {
    // Loaded rows may lie anywhere, so scans must cover the whole table. This and the seagull
    // removal apply to files of the current version too.
    high_water = kFlyRows;
    if (net_session.net_mode != 0) {
        // Seagulls do not exist in network games.
        for (int32_t r = 1; r < kFlyRows; ++r) {
            if (is_live(rows[size_t(r)]) && rows[size_t(r)].type == FLY_CIRCLING) free_fly(r);
        }
        std::memset(circling.data(), 0, sizeof circling);
    }
    if (file_version == current_version) return;
    if (file_version == 100) current_fly_row = kFlyRows;
    // The version steps are cumulative: a file of version 144 gets both this one and the next, one
    // of version 150 only the next.
    if (file_version <= 144) {
        for (Fly& f : rows) {
            if (is_live(f) && f.type >= FLY_FLAG_1 && f.type <= FLY_BANNER) f.tag = f.owner;
        }
    }
    if (file_version < 160) {
        // Older files chained the reserved rows with the others; move them to their own chain.
        for (int32_t r = 1; r < kReservedFlyRows; ++r) {
            Fly& f = rows[size_t(r)];
            if (!is_live(f) || f.tile <= 0 || f.tile >= kTileCount) continue;
            // Spliced out by hand because unlink_fly_from_tile picks the chain by row number and
            // would search the reserved layer, while these rows still hang on the general one.
            int16_t& head = world_map.fly_head_layer[size_t(f.tile)];
            if (head == r) {
                head = f.next;
            } else {
                int32_t prev = head;
                for (int32_t n = 0; valid_row(prev) && n < kChainLimit; ++n) {
                    if (rows[size_t(prev)].next == r) {
                        rows[size_t(prev)].next = f.next;
                        break;
                    }
                    if (rows[size_t(prev)].next == prev) break;
                    prev = rows[size_t(prev)].next;
                }
            }
            f.next = 0;
            // With next and tile cleared the row counts as unlinked, so update_fly_tile can't act
            // on the old chain position.
            f.tile = 0;
            update_fly_tile(r);
        }
    }
}
