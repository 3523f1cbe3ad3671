// What a load does to the structure rows: the per-type words every load takes again and the
// derived state it rebuilds, then each older version's repairs.
#include <cstring>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// Files older than version 161 lose every row from this index on.
constexpr int32_t kFirstUpperRow = 1000;
// A build kind, as place_structure takes it, and not the structure type, which is
// STRUCT_DRAWBRIDGE (49).
constexpr int32_t kDrawbridgeKind = 105;
constexpr int32_t kDrawbridgeSide = 5;
constexpr int32_t kDitchChangeLimit = 4;
// Caps how many knights rebuild_stable_knights writes into a stable's attached lists.
constexpr int32_t kStableSlots = 4;
// From this version on a house of the first type keeps the look its handler gave it.
constexpr int32_t kHouseLooksKept = 140;

// Every state but free counts, so unfinished rows and rows being removed are visited by the load
// passes too.
bool in_use(const Structure& s) {
    return s.state != STRUCT_STATE_FREE;
}

// Walks the whole table up to kStructureRows and leaves out row 0. The state is tested as each row
// is reached, and f gets the row by reference, so it may change it in place.
template <typename F>
void each_row(StructureTable& t, F&& f) {
    for (int32_t row = 1; row < kStructureRows; ++row) {
        if (in_use(t[row])) f(row, t[row]);
    }
}

// Types 75 to 78. STRUCT_TOWER1 (74) and the ruins (79 and 86 to 89) fall outside the range.
bool is_stone_tower(int32_t type) {
    return type >= STRUCT_TOWER2 && type <= STRUCT_TOWER5;
}

}  // namespace

// Only undamaged rows take the table's value. With 500 in the table, a row at 300 of 300 becomes
// 500 of 500, while one at 200 of 300 keeps both numbers and so its damage.
void StructureTable::fixup_full_hit_points() {
    each_row(*this, [](int32_t, Structure& s) {
        if (s.hit_points != s.max_hit_points) return;
        s.hit_points = s.max_hit_points = structure_type_props(s.type).hit_points;
    });
}

// Copies the table's current pictures and settings over what the file held, so a changed table
// also reaches structures that were saved earlier.
void StructureTable::reapply_type_properties(int32_t file_version) {
    each_row(*this, [file_version](int32_t, Structure& s) {
        const StructureTypeProps& p = structure_type_props(s.type);
        s.gfx_set = p.gfx_set;
        s.alt_graphic = p.alt_graphic;
        s.top_graphic = p.top_graphic;
        s.leaf_graphic = s.leaf_graphic2 = p.leaf_graphic;
        s.blocks_flood = uint8_t(p.blocks_flood);
        s.anim_offset_x = p.anim_offset_x;
        s.anim_offset_y = p.anim_offset_y;
        s.step_interval = p.step_interval;
        s.panel_image = p.panel_image;
        // Some pictures belong to the single structure and can't be read back from its type.
        // Variant types keep theirs from any file; STRUCT_HOUSE1 keeps its own from version 140
        // on, so a file of 139 gets the table's graphic.
        const bool kept_look =
            is_variant_type(s.type) || (s.type == STRUCT_HOUSE1 && file_version >= kHouseLooksKept);
        if (!kept_look) s.graphic = p.graphic;
        if (s.hit_points == s.max_hit_points) s.hit_points = s.max_hit_points = p.hit_points;
        s.drawn_look = -1;
    });
}

void StructureTable::relink_all_parade_grounds() {
    for (int32_t player = 1; player < kPlayerRows; ++player) {
        link_parade_grounds_barracks(player);
        link_parade_grounds_barracks2(player);
    }
}

// Only layer 1 is reset; the other phases stay as loaded.
void StructureTable::clear_killing_pit_phase() {
    each_row(*this, [](int32_t, Structure& s) {
        if (s.type == STRUCT_KILLING_PIT) s.layer_phase[1] = 0;
    });
}

void StructureTable::reapply_flag_tables() {
    each_row(*this, [](int32_t, Structure& s) {
        const StructureTypeProps& p = structure_type_props(s.type);
        s.height_flag = p.height_flag;
        s.is_defence = p.is_defence;
    });
}

void StructureTable::rebuild_drawbridges() {
    WorldMap& w = world_map;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        Structure& s = rows[size_t(row)];
        if (!in_use(s) || s.type != STRUCT_DRAWBRIDGE) continue;
        // Everything the new bridge needs is copied out first, because s refers to the row that is
        // wiped below. The facing is held in the variant word.
        const int32_t owner = s.owner, x = s.tile_x, y = s.tile_y, facing = s.variant;
        // The old bridge's map traces go while its row still exists; only then is the row wiped,
        // counted as free and the bridge placed anew.
        w.reset_drawbridge_footprint(x, y);
        w.clear_structure_anchors(row, 1);
        std::memset(static_cast<void*>(&s), 0, sizeof s);
        ++free_rows;
        // Set again before each placement, so that every bridge goes back where it stood without a
        // site check.
        w.skip_site_check = 1;
        w.site_refused = 0;
        w.place_structure(owner, x, y, kDrawbridgeKind, kDrawbridgeSide, facing);
    }
}

// Turns each pitch ditch from a structure row into a ditch on the map. The row is given up even
// when its tile lies outside the play area; in that case the map is left alone.
void StructureTable::convert_old_pitch_ditches() {
    WorldMap& w = world_map;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        Structure& s = rows[size_t(row)];
        if (!in_use(s) || s.type != STRUCT_PITCH_DITCH) continue;
        const int32_t x = s.tile_x, y = s.tile_y, owner = s.owner;
        if (map_rows.is_tile_in_play_area(x, y)) {
            const size_t tile = size_t(map_rows.tile_index(x, y));
            // The tile must stop naming the row and return to its base height before the ditch is
            // added, since the row is wiped right after.
            w.structure_layer[tile] = 0;
            w.logic_layer[tile] &= ~LOGIC_STRUCTURE;
            w.height_layer[tile] = w.base_height_layer[tile];
            w.add_pitch_ditch(owner, x, y);
            map_search.mark_changed_area(kDitchChangeLimit, x, y);
        }
        std::memset(static_cast<void*>(&s), 0, sizeof s);
        ++free_rows;
    }
}

// Refills each stable from the knights' side, as every knight names his stable. Knights in chimp
// rows 12 and 40 land in slots 0 and 1; the search ends at four.
void StructureTable::rebuild_stable_knights() {
    for (int32_t row = 1; row < kStructureRows; ++row) {
        Structure& s = rows[size_t(row)];
        if (!in_use(s) || s.type != STRUCT_STABLES) continue;
        s.attached_count = 0;
        for (int32_t c = 1; c < kChimpRows && s.attached_count < kStableSlots; ++c) {
            const Chimp& k = chimp_table[c];
            // The serial must match as well as the row: a row can be reused, and a knight of an
            // earlier structure there must not be attached to this stable.
            if (k.type != CHIMP_KNIGHT || k.stable != row || k.stable_serial != s.serial) continue;
            s.attached[s.attached_count] = int16_t(c);
            s.attached_serial[s.attached_count] = k.serial;
            ++s.attached_count;
        }
    }
}

// The first part runs on every load. The version steps then run in ascending order, each for files
// older than its number: a file of 145 skips everything up to the 143 step and takes all from 146
// on.
void StructureTable::upgrade_after_load(int32_t file_version, int32_t current_version) {
    for (int32_t row = 1; row < kStructureRows; ++row) {
        Structure& s = rows[size_t(row)];
        // The highlight byte is one machine's view; what another machine saved there means
        // nothing here.
        s.highlighted = 0;
        // Comes after the highlight is cleared, so free rows lose that byte too.
        if (!in_use(s)) continue;
        // Rows written before the anchor-marks and layer-shown words existed read 0 there;
        // every standing structure carries anchor marks and shows its animation layer.
        s.anchor_marks = 1;
        s.overlay_shown = 1;
    }
    fixup_full_hit_points();
    reapply_type_properties(file_version);
    relink_all_parade_grounds();
    clear_killing_pit_phase();
    restore_gate_tiles();
    restore_keep_tiles();
    passability_dirty = 1;
    reapply_gate_pathing();
    if (file_version == current_version) return;
    const int32_t a = file_version;
    if (a < 103) reapply_flag_tables();
    if (a < 116) refresh_all_structure_tiles();
    if (a < 119) reapply_flag_tables();
    if (a < 121) {
        each_row(*this, [](int32_t, Structure& s) { s.group = s.old_group; });
    }
    if (a < 130) {
        each_row(*this, [](int32_t, Structure& s) {
            if (s.type == STRUCT_CATTLEFARM) s.counter = 0;
        });
    }
    if (a < 133) {
        each_row(*this, [](int32_t row, Structure& s) {
            if (is_stone_tower(s.type)) world_map.reapply_tower_footprint(row);
        });
    }
    if (a < 140) {
        // Numbers the houses in row order: houses in rows 3, 7 and 9 get 0, 1 and 2. The return in
        // the lambda skips one row and doesn't end the walk.
        int16_t number = 0;
        each_row(*this, [&number](int32_t, Structure& s) {
            if (s.type != STRUCT_HOUSE1) return;
            s.built_month = number++;
            s.house_word = s.house_word2 = 0;
        });
    }
    if (a < 143) {
        each_row(*this, [](int32_t, Structure& s) {
            s.workers_wanted = structure_type_props(s.type).workers;
        });
    }
    if (a < 146) {
        each_row(*this, [](int32_t, Structure& s) { s.placed_flags = s.dog_delay = 0; });
    }
    // In a network game the loaded flag_player values are kept.
    if (a < 149 && !net_session.in_network_game()) {
        each_row(*this, [](int32_t, Structure& s) { s.flag_player = 0; });
    }
    if (a < 150) {
        each_row(*this, [](int32_t, Structure& s) {
            if (s.type == STRUCT_CATTLEFARM) world_map.reserve_footprint(s.tile_x, s.tile_y, 10);
        });
    }
    if (a < 151) rebuild_drawbridges();
    if (a < 152) convert_old_pitch_ditches();
    if (a < 156) {
        each_row(*this, [](int32_t, Structure& s) { s.captured_by = 0; });
    }
    if (a < 161) {
        for (int32_t row = kFirstUpperRow; row < kStructureRows; ++row) {
            // Only rows in use add to free_rows, as the others are already counted; the wipe
            // covers both.
            if (in_use(rows[size_t(row)])) ++free_rows;
            std::memset(static_cast<void*>(&rows[size_t(row)]), 0, sizeof(Structure));
        }
    }
    // Follows the clearing of the upper rows, so no stable that is about to vanish is filled.
    if (a < 167) rebuild_stable_knights();
    if (a < 172) {
        each_row(*this, [](int32_t, Structure& s) {
            // Zeroing the count is enough to empty the list; the old entries stay behind it.
            if (s.type == STRUCT_RAIDER_CAMP || s.type == STRUCT_RAIDER_CAMP2) s.attached_count = 0;
        });
    }
}

// Finished structures start their step timing from 0 after a version change; a file of the current
// version keeps its saved ticks.
void StructureTable::reset_production_counters(int32_t file_version, int32_t current_version) {
    if (file_version == current_version) return;
    each_row(*this, [](int32_t, Structure& s) {
        if (s.state == STRUCT_STATE_FINISHED) s.last_step_tick = 0;
    });
}

void StructureTable::recheck_all_access_wrapper(int32_t file_version, int32_t current_version) {
    if (file_version != current_version) recheck_all_access();
}
