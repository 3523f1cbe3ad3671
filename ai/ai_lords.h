#pragma once
// The computer lords (their castle builder is ai/castle_builder.h): the lords' personalities,
// the turns they take, their economy, speech, armies and home defence.
#include <array>
#include <cstdint>

#include "ai/castle_builder.h"
#include "engine/core/local_random.h"
#include "engine/core/lord_numbers.h"

// A lord's settings, read as int n: thresholds, stock levels, unit types, group sizes, timings.
constexpr int32_t kPersonalityInts = 169;
constexpr int32_t kPersonalitySlots = 20;  // slot n is lord n; 0 and 17..19 stay zero
using LordPersonality = std::array<int32_t, kPersonalityInts>;

constexpr int32_t kRegisteredBands = 1000;

struct AiLords {
    std::array<LordPersonality, kPersonalitySlots> personalities{};
    // Bands of the lords' troop camps, slot by slot: the tribe row (0 empty) and its serial. A
    // slot whose tribe was freed and reused counts as empty.
    std::array<int16_t, kRegisteredBands> registered_tribes;
    std::array<int32_t, kRegisteredBands> registered_serials;

    // At program start: the personalities, and no ally request pending.
    void construct();
    // With every new world: no band is left from the last game, whose rows may match anew.
    void clear_registered_bands();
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
    // Which lord replies is drawn on this machine alone, outside the game tick: the shared random
    // table stays as the simulation left it.
    LocalRandom reply_random;
    void arm_ally_request();
    void ally_request_tick();

    // ---- Recruiting and the troop registry (lord_army.cpp) ----
    void assign_layout_defender(int32_t chimp);
    void assign_extra_defender(int32_t chimp);
    void assign_raider(int32_t chimp);
    void assign_moat_digger(int32_t chimp);
    // A computer player's unit joins the group of its kind (10..20 the attack kinds).
    void put_chimp_in_group(int32_t chimp, int32_t kind);
    // The tribe of a registry slot; a fresh one when the slot is empty or stale (0 none free).
    int32_t slot_tribe(int32_t player, int32_t slot);
    int32_t group_tribe(int32_t player, int32_t chimp, int32_t kind);
    int32_t layout_group_tribe(int32_t player, int32_t kind);
    int32_t extra_defender_tribe(int32_t player, int32_t count);
    int32_t choose_army_kind(int32_t player);
    int32_t army_kind_type(int32_t player, int32_t kind);

    // ---- The attack and its target (lord_attack.cpp) ----
    // Ends the lord's attack for an ally's order: tents, tunnels and engines go, the army
    // regroups, the machine is idle.
    void abort_attack(int32_t player);
    bool should_start_attack(int32_t player);
    void count_attack(int32_t player);
    void roll_attack_bonus(int32_t player);
    void roll_ally_wait(int32_t player);
    bool groups_gathered(int32_t player);
    bool groups_arrived(int32_t player);
    bool groups_regrouped(int32_t player);
    bool attack_force_spent(int32_t player);
    void recall_siege_engines(int32_t player);
    int32_t count_attack_engines(int32_t player);
    // Engines home, tents and tunnels down, engineers and tunnelers regrouped, army back.
    void recall_attack(int32_t player);

    // ---- The attack groups' orders (lord_attack_orders.cpp, lord_attack_siege.cpp) ----
    void choose_gathering_point(int32_t player);
    void march_to_gathering_point(int32_t player);
    void make_attack_engines(int32_t player);
    int32_t gather_attack_engineers(int32_t player, int32_t count);
    // The depth of the candidate tiles it lists (0 with full 0).
    int32_t map_siege_distances(int32_t player, int32_t full);
    void plan_siege(int32_t player);
    // The siege analysis starts from the gathering point's region toward the target's keep.
    void set_siege_start(int32_t player, int32_t target);
    void search_from_home(int32_t player);
    void record_approach_positions(int32_t player);
    void march_on_target(int32_t player);
    void send_tunnelers(int32_t player);
    void record_siege_positions(int32_t player);
    void post_ranged_groups(int32_t player);
    void escort_siege_engines(int32_t player);
    void record_engine_positions(int32_t player, int32_t tribe);
    void place_archer_group(int32_t player);
    void order_siege_engines(int32_t player);
    void advance_kind13_group(int32_t player);
    void send_people_hunters(int32_t player);
    void send_assassins(int32_t player);
    void send_wall_climbers(int32_t player);
    void hack_with_escorts(int32_t player);
    void fill_moat(int32_t player);
    void hack_with_main_groups(int32_t player);
    void hack_with_kind13(int32_t player);
    void hack_with_assassins(int32_t player);
    // False when the first group could not be sent at the target's lord.
    bool storm_keep(int32_t player);
    bool attack_structure_near(int32_t tribe, int32_t slot);
    void help_ally(int32_t player, int32_t ally);
    void rally_attack_groups_home(int32_t player);
    void refresh_attack_groups(int32_t player);
    void clear_stale_attack_groups(int32_t player);
    void find_retreat_point(int32_t player);
    void retreat_attack_groups(int32_t player);
    void regroup_engineers(int32_t player);
    void regroup_tunnelers(int32_t player);
    void gather_engineers_for_attack(int32_t player);
    void play_gathering_fx(int32_t player);

    // ---- Registered bands of the troop camps (lord_army_bands.cpp) ----
    // A camp's band, handed over when it is complete or when its camp goes.
    void register_tribe(int32_t tribe, int32_t serial);
    void choose_tribe_target(int32_t owner, int32_t tribe);
    void step_registered_tribe(int32_t tribe);

    // ---- Home groups (lord_defence.cpp) ----
    int32_t best_own_structure(int32_t player);
    int32_t pick_raid_target(int32_t player);
    int32_t rotating_own_structure(int32_t player, int32_t i);
    int32_t random_structure_of(int32_t player);
    int32_t raider_size(int32_t lord, int32_t player);
    int32_t raider_tribe(int32_t player, int32_t chimp);
    bool group_busy(int32_t tribe, int32_t i, int32_t strict);
    bool can_reach_tile(int32_t tribe, int32_t tile);
    void run_extra_defenders(int32_t player);
    void dig_moat(int32_t player);
    void send_group_to_layout_position(int32_t tribe, int32_t kind, int32_t n);

    // ---- Engines and engineers at home (lord_defence_engines.cpp) ----
    // A fresh tribe holding up to n free engineers of the player.
    int32_t gather_free_engineers(int32_t player, int32_t n);
    // The tribe of the first invalid oil-engineer slot of the first count (fresh, or 1 with
    // test); 0 when all are held.
    int32_t engineer_slot_tribe(int32_t player, int32_t count, int32_t test);
    // The DEFENCE turn's second half of the recruit mode: the castle's siege and the economy's
    // crisis.
    void handle_siege_and_crisis(int32_t player);
    bool castle_in_danger(int32_t player, int32_t besieged);
    bool economy_failing(int32_t player);
    void pull_down_class(int32_t player, int32_t cls);
    void give_gold_to_allies(int32_t player, int32_t amount);
    // A lord's answer to an ally who asks him to come and help, or to attack the target: 1 when
    // he agrees, with his line to the asker. He agrees unless he is in danger himself or his
    // attack army is smaller than his personality asks.
    int32_t answer_help_request(int32_t lord_player, int32_t asker);
    int32_t answer_attack_request(int32_t lord_player, int32_t target, int32_t asker);
};

// Whether the player can spare the goods an ally asks for: a human always; a computer lord never
// gold, and goods only while his stock covers the amount and the reserve he keeps from allies.
bool ai_can_spare_goods(int32_t player, int32_t kind, int32_t amount);

extern AiLords ai_lords;

// Whether a computer lord's stone thrower throws a cow with this shot: every (int 141 + 1)-th
// shot while he has cows to throw.
bool ai_engine_shot_due(int32_t player);

// At a new game: the computer-lord words of every slot that no computer lord plays are zeroed.
void clear_ai_state_of_humans();
// At the start of a network or skirmish game the slots of its computer lords are kept in the
// saved game state; a loaded save seats them again (a slot whose record plays another lord, or
// none, stays empty), and a loaded skirmish is a skirmish again.
void keep_computer_slots_for_saves();
void reseat_computer_lords_after_load();
// The home areas: how far the land reaches from each player's castle, which sets how far out a
// lord gathers to attack him. Every playing slot's at the start of a set-up game; player 1's
// alone once he is given everything or the editor plays his map.
void ai_measure_home_areas();
void ai_measure_home_area_player1();
