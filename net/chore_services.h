#pragma once
// The game services that the game-command chores call once their payload has been checked, one
// entry per service, named as its owner names it. The chores reach the interface's panel
// commands this way without including the interface, and a test can stand in for any service.
// The game's start-up installs every entry; one left empty stops the start-up (see
// first_missing_chore_service), since the chore that calls it would quietly do nothing.
#include <cstdint>

struct ChoreServices {
    // Chimps and tribes.
    void (*clear_shared_selection)(int32_t player, int32_t chimp, int32_t value);
    void (*share_selection_as_tribe)(int32_t player, int32_t tribe);
    void (*add_chimp_to_shared_selection)(int32_t player, int32_t chimp, int32_t tribe);
    void (*share_tribe_selection)(int32_t player, int32_t tribe);
    void (*apply_tribe_move_order)(int32_t tribe, int32_t x, int32_t y, int32_t target,
                                   int32_t mode);
    void (*order_tribe_args)(int32_t tribe, int32_t kind, int32_t target, int32_t word,
                             int32_t flag);
    int32_t (*create_chimp)(int32_t player, int32_t colour, int32_t x, int32_t y, int32_t height,
                            int32_t type);
    void (*set_tribe_stance)(int32_t tribe, int32_t stance);
    void (*set_tribe_waypoint)(int32_t tribe, int32_t x, int32_t y, int32_t number);
    void (*spawn_animal_pack)(int32_t code, int32_t x, int32_t y, int32_t height);

    // World map.
    void (*brush_erase)(int32_t x, int32_t y, int32_t size);
    void (*brush_reset_terrain)(int32_t tile, int32_t size);
    void (*brush_height)(int32_t tile, int32_t size, int32_t step);
    void (*brush_terrain_kind)(int32_t player, int32_t tile, int32_t size, int32_t flags,
                               int32_t kind);
    void (*brush_smooth)(int32_t tile, int32_t size, int32_t value);
    void (*brush_set_height)(int32_t tile, int32_t size, int32_t option);
    void (*brush_plateau)(int32_t tile, int32_t size, int32_t level);
    void (*place_wall_line)(int32_t player, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t kind, int32_t count);
    void (*place_map_item)(int32_t x, int32_t y, int32_t variant);
    void (*brush_plant_veg)(int32_t x, int32_t y, int32_t kind);
    void (*editor_flood_height)(int32_t x, int32_t y, int32_t limit);
    void (*mark_changed_area)(int32_t limit, int32_t x, int32_t y);
    void (*place_structure)(int32_t player, int32_t x, int32_t y, int32_t kind, int32_t rotation,
                            int32_t flags);
    void (*remove_pitch_ditch)(int32_t record);
    // 1 when the tile's wall came down; a man standing on it keeps it up.
    int32_t (*clear_tile)(int32_t player, int32_t tile);
    int32_t (*find_moat_site)(int32_t tile);
    void (*fill_moat_site)(int32_t site);
    int32_t (*spawn_fly)(int32_t owner, int32_t extra, int32_t x, int32_t y, int32_t z,
                         int32_t type);
    void (*tile_flies_near_mode1)(int32_t player, int32_t x, int32_t y);

    // Structures.
    int32_t (*find_adjacent_structure)(int32_t owner, int32_t x, int32_t y, int32_t side,
                                       int32_t type, int32_t exclude);
    void (*refund_structure_cost)(int32_t row_or_kind, int32_t player, int32_t percent);
    void (*mark_structure_removed)(int32_t row);
    void (*pay_structure_cost)(int32_t player, int32_t type);
    void (*take_build_kind_gold)(int32_t player, int32_t build_kind);
    void (*record_fly)(int32_t row);
    void (*record_chimp)(int32_t row);
    void (*undo_wall_cells)(int32_t player, int32_t count, int32_t amount, int32_t wooden);
    void (*undo_pitch_ditch)(int32_t player, int32_t count, int32_t amount);

    // Players.
    bool (*can_afford)(int32_t item, int32_t player, int32_t notify);
    void (*use_power)(int32_t player, int32_t kind, int32_t tile);
    // A Just-build map's calls: the army of `Scenario::scratch_troops`, an event by its control.
    void (*launch_scratch_invasion)();
    void (*carry_out_called_event)(int32_t control, int32_t amount);
    void (*set_player_tax_level)(int32_t player, int32_t level);
    void (*set_player_ration_level)(int32_t player, int32_t level);

    // The interface's panel commands.
    void (*recruit_troop)(int32_t player, int32_t type, int32_t structure);
    void (*set_structure_product)(int32_t player, int32_t structure, int32_t goods, int32_t serial);
    void (*set_structure_raise_state)(int32_t player, int32_t structure, int32_t state,
                                      int32_t serial);
    void (*market_trade)(int32_t player, int32_t mode, int32_t goods);
    void (*toggle_structure_type_flag)(int32_t player, int32_t type);
    void (*set_structure_gate_state)(int32_t player, int32_t structure, int32_t state,
                                     int32_t serial);
    void (*repair_structure)(int32_t player, int32_t structure, int32_t wood, int32_t stone,
                             int32_t serial);
    void (*release_dog_cage)(int32_t player, int32_t structure, int32_t serial);
    void (*resupply_siege_engine)(int32_t player, int32_t chimp);
    void (*resupply_tribe_siege_engines)(int32_t player, int32_t tribe);
    void (*request_minimap_refresh)(int32_t mode);

    // Sounds the local owner hears when his structure is demolished.
    void (*play_fx_at)(int32_t group, int32_t x, int32_t y);
    void (*play_speech_file)(const char* name);
};

extern ChoreServices chore_services;

// The services of the subsystems below the interface; the interface adds its own at start-up.
ChoreServices default_chore_services();

// The name of the first entry that nothing installed, or nullptr when every one is installed.
const char* first_missing_chore_service(const ChoreServices& services);
