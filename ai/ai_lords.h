#pragma once
// The computer lords and their castle builder. Not built yet: the per-frame ally request, the
// start-up scan of the layout files, the per-tick driver of the computer players and the reset of
// a lord's attack counters do nothing, and no lord state needs clearing.
#include <array>
#include <cstdint>

// Byte sums of every castle layout file (eight per lord), -1 for a missing file.
constexpr int32_t kLayoutFiles = 128;
constexpr int32_t kLayoutLords = 16, kLayoutsPerLord = 8;
constexpr int32_t kLordLayoutWords = 20;  // a count per lord, then four spare words

// The name stem of lord 1..16's layout files: "aiv\\" + stem + 1..8 + ".aiv".
const char* layout_stem(int32_t lord);

// The lords the set-up offers for computer players, LordNumbers in increasing order.
struct SelectableLords {
    int32_t count;
    std::array<int32_t, kLayoutLords> lords;
};

struct AiLords {
    void ally_request_tick() {}
    void count_attack(int32_t) {}
    void roll_attack_bonus(int32_t) {}
    // A raider camp's raid, handed over when it is complete or when its camp goes; the lords
    // keep no tribes yet.
    void register_tribe(int32_t, int32_t) {}
    // The troop groups the lords send out; a chimp handed over keeps its place until they exist.
    void put_chimp_in_group(int32_t, int32_t) {}
    // A lord's answer to an ally who asks him to come and help, or to attack the target: 1 when
    // he agrees, with his line to the asker. His attack army is not counted yet, so he declines.
    int32_t answer_help_request(int32_t lord_player, int32_t asker);
    int32_t answer_attack_request(int32_t lord_player, int32_t target, int32_t asker);
    // Ends the lord's current attack for an ally's order; the lords' attacks are not built yet.
    void abort_attack(int32_t) {}
};

// Whether the player can spare the goods an ally asks for: a human always; a computer lord never
// gold, and goods only while his stock covers the amount and his reserve (the lords'
// personalities are not read yet, so the reserve is none).
bool ai_can_spare_goods(int32_t player, int32_t kind, int32_t amount);

struct AiCastleBuilder {
    // This machine's layout files as the start-up scan found them, and every slot's as its
    // machine reported them, which the layout agreement at the start compares.
    std::array<int32_t, kLayoutFiles> layout_byte_sums;
    std::array<int32_t, kLordLayoutWords> lord_layout_counts;
    int32_t lords_with_layouts;
    std::array<std::array<int32_t, kLayoutFiles>, 9> reported_byte_sums;
    std::array<int32_t, kLayoutFiles> layout_agreed;  // 1: the layout may be used in this game
    SelectableLords selectable_lords;

    // Byte sums and counts of the layout files; every lord with a file is selectable.
    void scan_layout_files();
    // At the start: a layout is agreed when every human's machine holds the same file (in a game
    // without a network, every layout).
    void agree_layouts();
    // The lords the set-up offers: those with a file on every human's machine. The host drops a
    // computer player whose lord is no longer offered.
    void list_selectable_lords();
    void update_computer_players() {}
    // The lords' grid is not kept yet: a tile counted in it is forgotten.
    void count_grid_cell_use(int32_t, int32_t) {}
};

extern AiLords ai_lords;

// Whether a computer lord's stone thrower throws a cow with this shot. The lords' personalities
// are not read yet, so none calls for one.
inline bool ai_engine_shot_due(int32_t) {
    return false;
}
extern AiCastleBuilder ai_castle_builder;

inline void clear_ai_state_of_humans() {}
// The lords' measure of player 1's home area, taken again after he is given everything; the
// home areas are not kept yet.
inline void ai_measure_home_area_player1() {}
