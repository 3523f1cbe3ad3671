#pragma once
// The computer lords and their castle builder: the lords' personalities and the turns they take,
// and the builder's layout files. The lords' recruiting, attacks and defence, and the builder's
// own turns, are not built yet.
#include <array>
#include <cstdint>

#include "engine/core/lord_numbers.h"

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

// A lord's settings, read as int n: thresholds, stock levels, unit types, group sizes, timings.
constexpr int32_t kPersonalityInts = 169;
constexpr int32_t kPersonalitySlots = 20;  // slot n is lord n; 0 and 17..19 stay zero
using LordPersonality = std::array<int32_t, kPersonalityInts>;

struct AiLords {
    std::array<LordPersonality, kPersonalitySlots> personalities{};

    // At program start: the personalities, and no ally request pending.
    void construct();
    void init_personalities();
    void clear_personalities();
    // The personality of player p's lord; the all-zero slot for a human or a bad number.
    const LordPersonality& personality(int32_t player) const;

    // Once per logic tick while computer lords play: hands each lord his BUILD, ARMY and DEFENCE
    // turns as the three turn counters pass his player number.
    void tick();

    // BUILD turn.
    void recruit_troops(int32_t player);
    void recruit_response_troops(int32_t player);
    void recruit_army(int32_t player);
    void build_field_engines(int32_t player);
    void assign_defenders(int32_t player);
    void build_tower_engines(int32_t player);
    void hire_engineer_on_request(int32_t player);
    void market_turn(int32_t player);
    void run_raiders(int32_t player);
    // ARMY turn.
    void staff_oil_smelter(int32_t player);
    void run_defenders(int32_t player);
    void run_attack(int32_t player);
    void set_tax_and_rations(int32_t player);
    void request_food_stocks(int32_t player);
    // ARMY turn with full 0, DEFENCE turn with full 1.
    void update_recruit_mode(int32_t player, int32_t full);
    // DEFENCE turn.
    void run_guard_group(int32_t player);
    void run_response_group(int32_t player);
    void choose_attack_target(int32_t player);
    // Every 50 ticks, for all players at once.
    void run_registered_tribes();

    // Once per DEFENCE turn: whether the lord's home troops are too weak for the enemies near
    // his castle; when he finds himself in danger he pleads and calls his allies once.
    void check_danger(int32_t player);

    // The market turn's halves, and the trades they make.
    void market_sell_turn(int32_t player);
    void market_buy_turn(int32_t player);
    void sell_goods(int32_t player, int32_t goods, int32_t amount);
    void ask_ally_for_goods(int32_t player, int32_t goods, int32_t amount);

    // A quick-chat line said in a skirmish arms a reply: once it is two seconds old, a lord of
    // another team, picked by the lords' weights, answers with his own line. Real time on this
    // machine only.
    uint32_t ally_request_time = 0;  // ms, 0 none
    void arm_ally_request();
    void ally_request_tick();
    void count_attack(int32_t) {}
    void roll_attack_bonus(int32_t) {}
    // A raider camp's raid, handed over when it is complete or when its camp goes; the lords
    // keep no tribes yet.
    void register_tribe(int32_t, int32_t) {}
    // The troop groups the lords send out; a chimp handed over keeps its place until they exist.
    void put_chimp_in_group(int32_t, int32_t) {}
    // A lord's answer to an ally who asks him to come and help, or to attack the target: 1 when
    // he agrees, with his line to the asker. He agrees unless he is in danger himself or his
    // attack army is smaller than his personality asks.
    int32_t answer_help_request(int32_t lord_player, int32_t asker);
    int32_t answer_attack_request(int32_t lord_player, int32_t target, int32_t asker);
    // Ends the lord's current attack for an ally's order; the lords' attacks are not built yet.
    void abort_attack(int32_t) {}
};

// Whether the player can spare the goods an ally asks for: a human always; a computer lord never
// gold, and goods only while his stock covers the amount and the reserve he keeps from allies.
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
    // Once per logic tick in network and skirmish games: the lords' turns, then the switches of
    // the buildings of the lord whose BUILD turn it is.
    void update_computer_players();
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

// At a new game: the computer-lord words of every slot that no computer lord plays are zeroed.
void clear_ai_state_of_humans();
// At the start of a network or skirmish game the slots of its computer lords are kept in the
// saved game state; a loaded save seats them again (a slot whose record plays another lord, or
// none, stays empty), and a loaded skirmish is a skirmish again.
void keep_computer_slots_for_saves();
void reseat_computer_lords_after_load();
// The lords' measure of player 1's home area, taken again after he is given everything; the
// home areas are not kept yet.
inline void ai_measure_home_area_player1() {}
