#include "world/world_map.h"

#include "ai/ai_lords.h"
#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"

#include <algorithm>
#include <cstring>

#include "engine/core/random_table.h"
#include "engine/gfx/sprite_bank.h"
#include "platform/clock.h"
#include "platform/os.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_load.h"

WorldMap world_map;

namespace {

constexpr int32_t kGm1TileLand8 = 2;  // file number of "tile_land8" in the sprite-file list
constexpr std::array<int32_t, 5> kMapSizes = {400, 300, 200, 160, 100};

// The neighbour offsets of rows 0..198, 199, 200 and 201..399 (N, NE, E, SE, S, SW, W, NW).
std::array<int32_t, 8> offsets_of_row(int32_t y) {
    if (y < 199) {
        return {-(2 * y + 1), -2 * y, 1, 2 * y + 4, 2 * y + 3, 2 * y + 2, -1, -(2 * y + 2)};
    }
    if (y == 199) return {-399, -398, 1, 401, 400, 399, -1, -400};
    if (y == 200) return {-400, -399, 1, 400, 399, 398, -1, -401};
    const int32_t l = row_length(y);
    return {-(l + 1), -l, 1, l, l - 1, l - 2, -1, -(l + 2)};
}

// The layers that hold nothing but what stands on the map: emptied by a reset and, tile by
// tile, by clearing off-map tiles.
template <typename F>
void for_each_cleared_layer(WorldMap& w, F&& f) {
    f(w.tile_gfx_layer), f(w.overlay_piece_layer), f(w.preview_layer), f(w.side_gfx_layer);
    f(w.upper_gfx_layer), f(w.overlay_chain_layer), f(w.chimp_head_layer), f(w.fly_head_layer);
    f(w.fly_reserved_layer), f(w.structure_layer), f(w.logic_layer), f(w.logic2_layer);
    f(w.refresh_mark_layer), f(w.veg_layer), f(w.damage_layer), f(w.macro_tile_layer);
    f(w.height_layer), f(w.base_height_layer), f(w.display_height_layer);
    f(w.tile_flags16_layer), f(w.shade_layer), f(w.owner_layer), f(w.ruin_type_layer);
    f(w.fire_layer), f(w.castle_area_map), f(w.attack_point_map), f(w.death_mark_map);
    f(w.danger_layer);
    for (auto& map : w.player_tile_maps)
        f(map);
}

bool has_border(uint32_t logic) {
    return (logic & LOGIC_OFF_MAP) != 0;
}

}  // namespace

void WorldMap::construct() {
    // Zeroed in place: the object is too large to build as a temporary.
    platform::zero_memory(this, sizeof *this);
    build_neighbour_offsets();
    pending_view_rotation = kNoPendingRotation;
    keep_clear_radius = -1;
    height_view_request = HEIGHT_VIEW_FULL;
    height_view_mode = HEIGHT_VIEW_TO_FULL;
    full_heights_shown = 1;
    preview.blink = 80;
}

void WorldMap::build_neighbour_offsets() {
    for (int32_t y = 0; y < kMapRows; ++y) {
        neighbour_offsets[size_t(y)] = offsets_of_row(y);
        row_tile_counts[size_t(y)] = row_length(y);
    }
}

void WorldMap::mark_diamond_edges() {
    for (int32_t y = 0; y < kMapRows; ++y) {
        const int32_t first = row_first_index(y), last = first + row_length(y) - 1;
        if (row_length(y) >= 4) {
            logic_layer[size_t(first + 1)] = LOGIC_BORDER_INNER;
            logic_layer[size_t(last - 1)] = LOGIC_BORDER_INNER;
        }
        logic_layer[size_t(first)] = LOGIC_BORDER;
        logic_layer[size_t(last)] = LOGIC_BORDER;
    }
}

void WorldMap::set_map_size(int32_t size) {
    map_size = size;
    const int32_t margin = (kMaxMapSize - size) / 2;
    for (int32_t t = 0; t < kTileCount; ++t) {
        if (!has_border(logic_layer[size_t(t)])) continue;
        height_layer[size_t(t)] = base_height_layer[size_t(t)];
        logic_layer[size_t(t)] &= ~LOGIC_OFF_MAP;
    }
    // The full diamond's rings.
    for (int32_t y = 0; y < kMapRows; ++y) {
        const size_t first = size_t(row_first_index(y)), last = first + size_t(row_length(y)) - 1;
        if (y < 200) {
            logic_layer[first] |= LOGIC_BORDER;
            logic_layer[first + 1] |= LOGIC_BORDER_INNER;
            if (!(logic_layer[last] & LOGIC_BORDER)) logic_layer[last - 1] = LOGIC_BORDER_INNER;
            logic_layer[last] = LOGIC_BORDER;
        } else {
            logic_layer[first] = LOGIC_BORDER;
            logic_layer[first + 1] = LOGIC_BORDER_INNER;
            logic_layer[last - 1] = LOGIC_BORDER_INNER;
            logic_layer[last] = LOGIC_BORDER;
        }
    }
    // The playable diamond's rings. A margin outside 0..200 has no playable rows; the load
    // validation refuses such sizes, so only the editor's own sizes come here.
    for (int32_t y = std::max(margin, 0); y <= std::min(kMapRows - 1 - margin, kMapRows - 1); ++y) {
        const int32_t first = row_first_index(y) + margin;
        const int32_t last = row_first_index(y) + row_length(y) - 1 - margin;
        if (first > last) continue;
        logic_layer[size_t(first)] |= LOGIC_BORDER;
        if (first < last) logic_layer[size_t(first + 1)] |= LOGIC_BORDER_INNER;
        // Checked before the last tile is marked, so that the two tiles of the top and bottom
        // rows end with both bits.
        if (first < last && !(logic_layer[size_t(last)] & LOGIC_BORDER)) {
            logic_layer[size_t(last - 1)] |= LOGIC_BORDER_INNER;
        }
        logic_layer[size_t(last)] |= LOGIC_BORDER;
    }
    if (size != kMaxMapSize) map_search.fill_outside_playable_area();
    for (int32_t t = 0; t < kTileCount; ++t) {
        if (has_border(logic_layer[size_t(t)])) height_layer[size_t(t)] = kPlainHeight;
    }
}

void WorldMap::cycle_map_size(int32_t size) {
    if (size > kMaxMapSize) {
        map_size = kMaxMapSize;
        return;
    }
    for (size_t i = 1; i < kMapSizes.size(); ++i) {
        if (kMapSizes[i] < size) {
            map_size = kMapSizes[i];
            return;
        }
    }
    map_size = kMaxMapSize;
}

int32_t WorldMap::keep_distance_for_map_size() const {
    switch (map_size) {
        case 160:
            return 45;
        case 200:
            return 50;
        case 300:
            return 60;
        default:
            return 70;
    }
}

void WorldMap::clear_layers() {
    // The logic layer is read and written all over straight after (the tile row index reads it,
    // the diamond's edges are marked in every page of it): it is zeroed in place. Handed back,
    // each page would come in twice, as the shared zero page for the read and then as a copy for
    // the write, and that copy waits for every other thread's view of the page to be dropped.
    for_each_cleared_layer(*this, [this](auto& layer) {
        if (static_cast<const void*>(&layer) == static_cast<const void*>(&logic_layer))
            std::memset(layer.data(), 0, sizeof layer);
        else
            platform::zero_memory(layer.data(), sizeof layer);
    });
    for (auto& value : tile_random_layer) {
        random_table.next_secondary();
        value = int16_t(random_table.secondary_value & 0x7FFF);
    }
    set_view_rotation(0);
    pending_view_rotation = kNoPendingRotation;
}

void WorldMap::mark_all_tiles_for_refresh() {
    refresh_mark_layer.fill(3);
    dirty_block_map.fill(3);
    map_search.reset_changed_area(1);
}

void WorldMap::request_world_refresh() {
    height_flags_request = tile_graphics_request = blend_blocks_request = 1;
    mark_all_tiles_for_refresh();
}

void WorldMap::clear_preview_marks() {
    for (uint16_t& flags : tile_flags16_layer)
        flags &= uint16_t(~kPreviewMarkerFlag);
}

void WorldMap::recount_moat_site_limit() {
    moat_site_limit = 0;
    for (int32_t row = kMoatSiteRows - 1; row >= 1; --row) {
        if (moat_sites[size_t(row)].player != 0) {
            moat_site_limit = row + 1;
            return;
        }
    }
}

void WorldMap::reset_world() {
    emitter_count = emitter_counter = emitter_quiet_1 = emitter_quiet_2 = emitter_tiles_stale = 0;
    clear_layers();
    placement_undo.clear();
    map_rows.build_diamond_rows();
    map_rows.build_tile_row_index();
    mark_diamond_edges();
    tick_height_view_fade();
    const int32_t land = sprite_bank.first_image[kGm1TileLand8];
    for (int32_t t = 0; t < kTileCount; ++t) {
        const uint32_t logic = logic_layer[size_t(t)];
        const int32_t frame = logic == LOGIC_BORDER ? 0 : logic == LOGIC_BORDER_INNER ? 1 : 2;
        tile_gfx_layer[size_t(t)] = uint16_t(land + frame);
    }
    side_gfx_layer.fill(1);
    height_layer.fill(kPlainHeight);
    base_height_layer.fill(kPlainHeight);
    map_search.stamp = 1;
    visit_stamp_layer.fill(0);
    map_search.reset_changed_area(0);
    refresh_height_flags();
    refresh_tile_graphics();
    refresh_terrain_blend_blocks();
    clear_moat_sites();
    clear_pitch_ditches();
    set_full_height_lock(0);
    height_view_spare = full_height_lock_copy = 0;
    // The other tables are emptied by their owners; those built so far:
    fly_table.clear_flies();
    veg_table.clear_veg();
    structure_table.clear_rows();
    chimp_table.clear();
    tribe_table.clear();
    siege_ai.reset();
    ai_lords.clear_registered_bands();
    players.clear_records();
    players.init_player_defaults();
    players.clear_goods();
    players.prepare_map_start();
    players.clear_control_groups();
    mark_all_tiles_for_refresh();
    height_flags_request = tile_graphics_request = blend_blocks_request = 1;
    terrain_blend_request = 1;
    terrain_blend_delay = 200;
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
    terrain_blend_request = 1;
    terrain_blend_delay = 500;
    // The minimap redraws its rows in the caller, which owns the interface.
    game_session.game_running = 0;
}

void WorldMap::clear_off_map_tiles() {
    for (int32_t t = 0; t < kTileCount; ++t) {
        const uint32_t border = logic_layer[size_t(t)] & LOGIC_OFF_MAP;
        if (!border) continue;
        // Objects on the tile are removed by the placement code's clear_area when built.
        for_each_cleared_layer(*this, [t](auto& layer) { layer[size_t(t)] = {}; });
        side_gfx_layer[size_t(t)] = 1;
        height_layer[size_t(t)] = base_height_layer[size_t(t)] = kPlainHeight;
        // The border bits stay: without them searches and move-flag walks would step off the
        // diamond until the next load marks the edges again.
        logic_layer[size_t(t)] = border;
    }
}

void WorldMap::prepare_world_after_load(bool saved_game) {
    // 1. The map view's scroll origin: the loader's after-load hook puts the stored origin in
    //    place (app/section_hooks.cpp), and the map view clamps it to the map when it next draws.
    // 2. The network session's mode: the front end's starters set it for the game they start
    //    (frontend/game_setup_view.cpp, frontend/map_select_view.cpp, frontend/game_start.cpp,
    //    app/play_map.cpp, app/edit_map.cpp).
    const int32_t loaded_rotation = view_rotation;
    // The relabels below rebuild the regions from the map alone; the countdown to the next
    // periodic relabel is the saved game's, so that a loaded game relabels at the turns the
    // unbroken game would.
    const int32_t loaded_relabel_countdown = players.game_state.relabel_countdown;
    // 3. The stored rotation and a fresh search stamp.
    set_view_rotation(loaded_rotation);
    map_search.stamp = 1;
    visit_stamp_layer.fill(0);
    // The world's own conversion runs before anything is built from its words (the other
    // conversions keep their order in step 6): the widening of a 16-bit logic layer reads the
    // stored words in place, so edge marks laid before it would be read as stored data and the
    // diamond's rim would lose its off-map bits. A stored map size of 0 also means the full map
    // only once converted.
    const int32_t file_version = section_file_version();
    convert_after_load(file_version, kCurrentWorldVersion);
    map_rows.build_diamond_rows();
    map_rows.build_tile_row_index();
    // 4. The scan limits open to the full tables (the other tables keep none of their own).
    moat_site_limit = kMoatSiteRows;
    pitch_ditch_limit = kPitchDitchRows;
    structure_table.row_limit = kStructureRows;
    // 5. Size, height view, and every tile refreshed.
    set_map_size(map_size);
    set_full_height_lock(0);
    height_view_spare = full_height_lock_copy = 0;
    mark_all_tiles_for_refresh();
    height_flags_request = tile_graphics_request = blend_blocks_request = 1;
    terrain_blend_request = 1;
    terrain_blend_delay = 500;
    // 6. The owners' conversions, in their order (the siege AI has none).
    tribe_table.upgrade_tribe_rows_v168(file_version, kCurrentWorldVersion);
    chimp_table.upgrade_chimps(file_version, kCurrentWorldVersion);
    chimp_table.clear_stray_rope_marks();
    structure_table.upgrade_after_load(file_version, kCurrentWorldVersion);
    veg_table.after_load_fixups(file_version, kCurrentWorldVersion);
    tribe_table.upgrade_tribes(file_version, kCurrentWorldVersion);
    players.upgrade_old_save(file_version, kCurrentWorldVersion);
    fly_table.convert_after_load(file_version, kCurrentWorldVersion);
    // The loaded state is now of the current version: a second preparation of the same load (a
    // set-up game prepares the map it loaded again) must not convert it twice.
    section_file.file_version = kCurrentWorldVersion;
    // 7. Passability, regions and structures rebuilt from the map.
    recount_moat_site_limit();
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
    structure_table.refresh_all_structure_tiles();
    map_search.update_region_links();
    structure_table.reset_production_counters(file_version, kCurrentWorldVersion);
    veg_table.restamp_after_load(platform::clock_ms());
    // The wind is not cleared: a saved game carries it (its section), and a game loaded without
    // it would sway its trees otherwise than the game that was saved; a map's reset cleared it.
    collect_emitter_tiles();
    drop_stale_moat_sites();
    moat_site_count = int32_t(std::count_if(moat_sites.begin() + 1, moat_sites.end(),
                                            [](const MoatSite& m) { return m.player != 0; }));
    // A map starts from what it holds: the teams, signposts and market of a game on it. A saved
    // game goes on from where it was, its cycle step, trader and signpost lists as stored.
    if (!saved_game) players.prepare_map_start();
    scenario.sort_events();
    structure_table.recheck_all_access_wrapper(file_version, kCurrentWorldVersion);
    map_search.relabel_regions(1);
    structure_table.refresh_all_structure_tiles();
    // 8. The sector map: its cells travel with a saved game, and a map's start above counts them
    //    afresh (Players::prepare_map_start).
    // 9. The interface is reset by the callers that own it (reset_game_interface, as
    //    app/play_map.cpp does), and the placement undo record was emptied by the reset before
    //    the read. Markers of placements still on their way belong to the game left behind. The
    //    tick that ends the preparation is the first one the game runs: the pause word -1 lets
    //    it run the refreshers and the simulation without advancing the turn (a saved game,
    //    taken between two ticks, goes on with a whole turn: prepare_saved_game_after_load).
    timed_markers.clear();
    game_session.game_paused = -1;
    map_search.relabel_regions(1);
    players.game_state.relabel_countdown = loaded_relabel_countdown;
    // The presence bytes are not saved; chores applied before the next tick flood around them
    // as they do in the game that was saved.
    chimp_table.rebuild_presence_layer();
}

namespace {

// Saved move flags stand where they lead only onto the map: a damaged save must not let a walk
// step off the diamond, so a tile whose flags would keeps the rebuilt ones.
void adopt_saved_tile_moves(const TileLayer<uint8_t>& saved) {
    WorldMap& w = world_map;
    for (int32_t t = 0; t < kTileCount; ++t) {
        if (w.logic_layer[size_t(t)] & LOGIC_OFF_MAP) continue;
        const int32_t y = map_rows.tile_row[size_t(t)];
        bool on_map = true;
        for (int32_t d = 0; d < 8 && on_map; ++d)
            on_map = !(saved[size_t(t)] & (1 << d)) ||
                     !(w.logic_layer[size_t(w.neighbour(t, y, d))] & LOGIC_OFF_MAP);
        if (on_map) w.move_flags_layer[size_t(t)] = saved[size_t(t)];
    }
}

}  // namespace

void WorldMap::prepare_saved_game_after_load() {
    // The regions are relabelled only every so many ticks, so the saved labels may lag the map;
    // the labels rebuilt from the map would part the loaded game from the unbroken one until
    // the next relabel. Damaged labels are no game to carry on: the rebuilt ones stand.
    static TileLayer<int16_t> saved_regions;
    saved_regions = region_layer;
    // The move flags are kept up to date tile by tile as the game changes the ground, which does
    // not always give what a rebuild of the whole map gives next to structures; the game's own
    // are the ones it runs on.
    static TileLayer<uint8_t> saved_moves;
    saved_moves = move_flags_layer;
    prepare_world_after_load(true);
    adopt_saved_tile_moves(saved_moves);
    map_search.adopt_saved_regions(saved_regions);
    // The save was taken between two ticks: the next tick is a whole turn, not the extra
    // simulation step that settles a freshly loaded map.
    game_session.game_paused = 0;
}
