#pragma once
// The selection: the chimps the player's next order applies to. It exists twice. The local
// selection is the `Chimp::selected` flag that only this machine reads: clicks, drag boxes,
// double clicks and control groups set it, and the troop panel counts it by type. The shared
// selection is `Chimp::shared_selection`, the player whose orders a chimp follows; only chore
// apply steps change it, so it is alike on every machine, and each change forms that player's
// selection tribe, the tribe his move and unit orders go to.
//
// The counters beside the flags are interface state of this machine and live here, not in the
// stored chimp table header.
#include <array>
#include <cstdint>

#include "chimps/chimp_types.h"

enum : int32_t {
    ORDER_MODE_NORMAL = 1,
    ORDER_MODE_ATTACK = 4,
    ORDER_MODE_AREA = 5,
    ORDER_MODE_ENGINEER = 20,
    ORDER_MODE_SPECIAL_SHOT = 22,
};

constexpr int32_t kSelectionTypeListLength = 8;

// A drag box in map-buffer pixels; left <= right and top <= bottom.
struct SelectionBox {
    int32_t left, top, right, bottom;
    // The box between two corners in any order.
    static SelectionBox between(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
};

struct ChimpSelection {
    int32_t selection_count;
    std::array<int32_t, kSelectionTypeSlots> selected_type_counts;
    std::array<int32_t, kSelectionTypeListLength> selected_type_list;
    int32_t type_counts_valid;
    int32_t box_foreign_player;
    int32_t last_siege_shooter;
    int32_t order_mode;
    int32_t default_order_mode;
    int32_t panel_chimp;
    int32_t last_clicked_chimp;
    uint32_t last_click_time;
    int32_t troop_panel_page;
    // The local player's selection tribe and his route words.
    int32_t current_tribe;
    int32_t patrol_mode;
    int32_t next_waypoint;

    void reset();
};
extern ChimpSelection chimp_selection;

// Live: alive and not dying.
bool chimp_is_live(int32_t row);

// ---- Box and click selection ----
// The drag box with the lord rule: own units first (the lord only when he is the only own unit),
// else the other players' units in the box.
void select_in_drag_box(const SelectionBox& box);
// Adds every own live fighter in the box, or already in the local player's shared selection.
void select_chimps_in_box(const SelectionBox& box);
// The click pick: the first box-selectable chimp of any player.
void select_troops_in_box(const SelectionBox& box);
void select_chimps_of_type(int32_t player, int32_t type);
void clear_selection();
void deselect_chimp(int32_t row);
void deselect_type(int32_t type);
void deselect_other_types(int32_t type);

// ---- Counts and predicates (after count_selection_by_type) ----
void count_selection_by_type();
bool selection_has_engineers();
bool selection_has_archers();
bool selection_has_wall_barred_types();
bool selection_is_only_engineers();
bool selection_is_only_assassins();
bool selection_is_only_tunnelers();
bool selection_is_only_laddermen();
bool selection_is_only_shields();
// Only shooters that aim at a point: archers, crossbowmen, catapults, trebuchets and the Arab
// shooters (not mangonels nor ballistas).
bool selection_is_only_ranged();
bool selection_is_only_siege_movers();
bool selection_is_only_towers_and_shields();
bool selection_has_no_shooters();
bool selection_has_moat_diggers();

// ---- Finders: 0 as soon as a selected live chimp is another player's ----
int32_t selected_lord();
int32_t selected_engineer();
// Only engineers selected: the first of them busy with his own task (a pot to pour); else 0.
int32_t selected_busy_engineer();
int32_t selected_ladderman();
int32_t selected_siege_shooter();
int32_t selected_catapult_or_trebuchet();
// The most stones any selected catapult or trebuchet holds; 0 for none.
int32_t max_selected_ammunition();
// Without a keep 0; else 0, 1 or 2 for no, one, several selected catapults and trebuchets, the
// last of them kept in `last_siege_shooter`.
int32_t count_selected_siege_shooters();
// The type of the first selected live chimp; -1 when it is another player's; 0 for none.
int32_t first_selected_type();
bool selection_has_mobile_units();
// Whether the tower or keep on the tile has no room for the selection: the local player's men
// already on it against its places (the side squared; five on the smallest tower), counting
// only the selected types that climb towers.
bool selection_overfills_tower(int32_t tile);
// Every selected type is one that may not enter wall tiles.
bool selection_is_only_wall_barred_types();
int32_t selection_route_flag();
// Every selected chimp is the player's own and may use ladder links (archers, spearmen,
// macemen); true for an empty selection.
bool selection_is_only_link_climbers();
// The chimp that stands for the selection; -1 for none.
int32_t pick_selection_leader(int32_t start_row);
// The type with most selected live own chimps (lower type on a tie); 0 for none.
int32_t most_common_selected_type(int32_t* count = nullptr);

// ---- Control groups ----
void store_control_group(int32_t group);
void select_control_group(int32_t group);
bool selection_matches_control_group(int32_t group);

// ---- Senders (fill the chore words and issue) ----
int32_t share_local_selection();
int32_t share_whole_selection();
void send_add_to_shared_selection(int32_t chimp);
void send_deselect_chimp(int32_t chimp);
void send_clear_shared_selection();
// Drops the local selection and, through the chore, the shared one: true when there was one.
bool drop_local_selection();
void send_detach_selection_group(int32_t group);
void send_detach_selection_except_group(int32_t group);
void send_tribe_move_order(int32_t tribe, int32_t x, int32_t y, int32_t chain, int32_t mode);
void send_tribe_order(int32_t tribe, int32_t x, int32_t y, int32_t waypoint);
// A unit order with one to three order words.
void send_unit_order(int32_t tribe, int32_t kind, int32_t p, int32_t q = 0, int32_t r = 0);

// Lets the selection chores tell this machine's interface of a new selection tribe.
void install_selection_hooks();
