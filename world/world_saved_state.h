#pragma once
// The world map's saved layers and tables, held as plain storage of their stored sizes so that
// maps and saved games round-trip. The owners (world map, map search, moats and pitch ditches,
// fly table, vegetation) are not built yet; each replaces its part here with its own record.
#include <array>
#include <cstddef>
#include <cstdint>

template <size_t N>
using SavedBytes = std::array<uint8_t, N>;

constexpr size_t kTileCount = 80400;  // 400 x 400 tiles and a spare row of 400

struct WorldSavedState {
    // Tile layers.
    SavedBytes<kTileCount * 2> tile_gfx_layer;
    SavedBytes<kTileCount * 2> overlay_piece_layer;
    SavedBytes<kTileCount * 2> side_gfx_layer;
    SavedBytes<kTileCount * 4> logic_layer;
    SavedBytes<kTileCount> logic2_layer;
    SavedBytes<kTileCount> owner_layer;
    SavedBytes<kTileCount * 2> veg_layer;
    SavedBytes<kTileCount> damage_layer;
    SavedBytes<kTileCount * 2> macro_tile_layer;
    SavedBytes<kTileCount> height_layer;
    SavedBytes<kTileCount> base_height_layer;
    SavedBytes<kTileCount> display_height_layer;
    SavedBytes<kTileCount * 2> tile_flags16_layer;
    SavedBytes<kTileCount * 2> tile_random_layer;
    SavedBytes<kTileCount * 2> upper_gfx_layer;
    SavedBytes<kTileCount * 2> chimp_head_layer;
    SavedBytes<kTileCount> move_flags_layer;
    SavedBytes<kTileCount * 2> fly_head_layer;
    SavedBytes<kTileCount> fly_reserved_layer;
    SavedBytes<kTileCount * 2> structure_layer;
    SavedBytes<kTileCount * 2> region_layer;
    SavedBytes<kTileCount> ruin_type_layer;
    SavedBytes<kTileCount> castle_area_map;
    SavedBytes<kTileCount> attack_point_map;
    SavedBytes<kTileCount> death_mark_map;
    SavedBytes<kTileCount> penalty_map;
    SavedBytes<kTileCount * 9> player_tile_maps;
    // Moats, pitch ditches and world counters.
    SavedBytes<256000> moat_sites;
    int32_t moat_site_count;
    SavedBytes<80000> pitch_ditches;
    int32_t pitch_reserved;
    int32_t view_rotation;
    std::array<int32_t, 3> counters;
    std::array<int16_t, 1000> reset_words16;
    std::array<int32_t, 1000> reset_words32;
    // Map search: the 200 region links.
    SavedBytes<103200> region_links;
    // Fly table: 6,000 rows of 232 bytes and 100 circling records.
    SavedBytes<6000 * 232> fly_rows;
    SavedBytes<10000> circling_records;
    // Vegetation: 2,000 Veg rows, 4,000 SmallVeg rows and the wind pulse.
    SavedBytes<2000 * 156> veg_rows;
    SavedBytes<4000 * 32> small_veg_rows;
    SavedBytes<28> wind;
};

extern WorldSavedState world_saved_state;
