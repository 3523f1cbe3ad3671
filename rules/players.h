#pragma once
// The players object: one record per player, the game-state area that the rules of every
// subsystem share, the keyboard's ten control groups and the 200-tick cycle counter. Maps and
// saved games store these blocks byte for byte, so every placed field sits at its stored offset;
// the unnamed bytes belong to other subsystems' words or are reserved, and stay zero until their
// owner names them.
#include <array>
#include <cstddef>
#include <cstdint>

struct TilePoint16 {
    int16_t x;
    int16_t y;
};

// A row that may outlive its target carries the target's serial as well.
struct RowSerial {
    int32_t row;
    int32_t serial;
};

struct KeyStructureSlot {
    int32_t structure;  // row, 0 = empty
    int32_t x;
    int32_t y;
    int32_t tile;
    int32_t region;
    std::array<uint8_t, 20> moves_with_owner;  // kept with the slot when structures change owner
};
static_assert(sizeof(KeyStructureSlot) == 40);

// What one other player did to this player.
struct LossRecord {
    int32_t losses_by_attacker;  // structures destroyed
    int32_t chimps_killed;
    int32_t attacks;
    std::array<uint8_t, 20> ai_part;  // the computer lord's words
};
static_assert(sizeof(LossRecord) == 32);

// Buy and sell price of five units.
struct PricePair {
    int32_t buy;
    int32_t sell;
};

enum GoodsKind : int32_t {
    GOODS_NONE = 0,
    GOODS_KIND1 = 1,
    GOODS_WOOD = 2,
    GOODS_HOPS = 3,
    GOODS_STONE = 4,
    GOODS_KIND5 = 5,
    GOODS_IRON = 6,
    GOODS_PITCH = 7,
    GOODS_KIND8 = 8,
    GOODS_WHEAT = 9,
    GOODS_BREAD = 10,
    GOODS_CHEESE = 11,
    GOODS_MEAT = 12,
    GOODS_APPLES = 13,
    GOODS_ALE = 14,
    GOODS_GOLD = 15,
    GOODS_FLOUR = 16,
    GOODS_BOWS = 17,
    GOODS_CROSSBOWS = 18,
    GOODS_SPEARS = 19,
    GOODS_PIKES = 20,
    GOODS_MACES = 21,
    GOODS_SWORDS = 22,
    GOODS_LEATHER_ARMOUR = 23,
    GOODS_METAL_ARMOUR = 24,
    GOODS_KIND_COUNT = 25,
};

constexpr int32_t kPlayerRows = 9;  // row 0 exists but is no player
constexpr int32_t kEnemyListSize = 2500;
constexpr int32_t kHistoryMonths = 300;
constexpr int32_t kKeyStructureSlots = 20;
// The key structure slots of a player that more than one subsystem reads.
constexpr int32_t kKeepSlot = 0;
constexpr int32_t kCampgroundSlot = 8;

// Bytes 8,960 to the end (the ai_ gaps and the words named there) are the computer lord's part;
// the words named inside it are the player rules' own.
// Where a computer lord's attack stands (`PlayerRecord::ai_attack_state`).
enum AiAttackState : int32_t {
    AI_ATTACK_IDLE = 0,
    AI_ATTACK_START = 1,
    AI_ATTACK_GATHER = 2,
    AI_ATTACK_MARCH = 3,
    AI_ATTACK_SETUP = 4,
    AI_ATTACK_SIEGE = 5,
    AI_ATTACK_STORM = 6,
    AI_ATTACK_WITHDRAW = 7,
    AI_ATTACK_ABORT = 8,
    AI_ATTACK_COOLDOWN = 9,
};

// What an ally asked of a player (`PlayerRecord::ai_ally_order`).
enum AllyOrder : int32_t {
    ALLY_ORDER_NONE = 0,
    ALLY_ORDER_ATTACK = 1,
    ALLY_ORDER_HELP = 2,
};

// Where a computer lord's recruits go (`PlayerRecord::ai_recruit_mode`).
enum AiRecruitMode : int32_t {
    AI_RECRUIT_DEFENDERS = 0,
    AI_RECRUIT_RAIDERS = 1,
    AI_RECRUIT_ARMY = 2,
};

// A computer lord's mood, from his popularity (`PlayerRecord::ai_mood`).
enum AiMood : int32_t {
    AI_MOOD_HIGH = 0,
    AI_MOOD_MIDDLING = 1,
    AI_MOOD_LOW = 2,
};

// A computer lord's retreat and gathering tiles: tile index (0 none) and its coordinates, which
// the two keep in different orders.
struct AiRetreatPoint {
    int32_t tile;
    int32_t x;
    int32_t y;
};
struct AiGatherPoint {
    int32_t tile;
    int32_t y;
    int32_t x;
};

// An engine a computer lord keeps on a tower.
struct AiTowerEngineSlot {
    RowSerial engine;
    int32_t build_counter;
    int32_t unused;
    int32_t tent;  // row
};
static_assert(sizeof(AiTowerEngineSlot) == 20);

struct PlayerRecord {
    std::array<uint8_t, 4> reserved_0;
    int32_t ui_word_4;  // interface word
    std::array<uint8_t, 8> reserved_8;
    int32_t ui_word_16;            // interface word
    int32_t ui_word_20;            // interface word, also set by the tutorial
    int32_t rations_shown;         // the ration level the interface shows
    int32_t ui_word_28;            // interface word
    int32_t ui_word_32;            // interface word, also set by the tutorial
    int32_t rations_shown2;        // a second copy of the shown ration level
    int32_t trade_goods_selected;  // goods kind chosen on the market panel
    int32_t trade_notice;          // market notice code of the local player
    int32_t trade_notice_time;     // ms
    // The interface's loot notice (scroll position, kind, height): 0, 1, 60 at a new game; a
    // killed lord's loot opens it.
    std::array<int32_t, 3> loot_notice;
    int16_t popularity_falling;
    int16_t peasants_leaving;
    int32_t ui_word_68;            // interface word
    int16_t ui_word_72;            // interface word
    int16_t keep_marker_cooldown;  // ticks before another keep info marker may show
    int16_t camp_marker_cooldown;  // ticks before another camp info marker may show
    std::array<uint8_t, 2> reserved_78;
    int32_t storage_warning_time;
    int32_t monthly_flag_word;  // cleared at each month's tax settlement
    std::array<uint8_t, 8> reserved_88;
    int32_t popular;  // popularity x 100, 0..10,000
    std::array<uint8_t, 4> reserved_100;
    int32_t vacancies;  // per tick
    int32_t vclock;     // arrival counter 0..4000
    int32_t vclock_step;
    int32_t capacity;        // housing capacity, per tick
    int32_t peasants_total;  // per tick
    std::array<uint8_t, 4> reserved_124;
    int32_t crowding;
    int32_t total_chimps;       // per tick
    int32_t peasants_idle;      // per tick
    int32_t peasants_waiting;   // per tick: every peasant, each raising it for his place index
    int32_t peasants_arriving;  // per tick: peasants not yet through their arrival
    std::array<KeyStructureSlot, 20> key_structures;
    int32_t previous_popular;
    int32_t troops_previous;  // troops of the previous tick
    int32_t siege_engines;    // per tick, counted by their behaviours
    int32_t siege_engines_previous;
    std::array<uint8_t, 128> reserved_964;
    int32_t signalled_popular;
    int32_t signalled_gold;
    int32_t signalled_popular_changes;
    int32_t signalled_gold_changes;
    int32_t intake_done;  // cleared every tick
    std::array<uint8_t, 4> reserved_1112;
    int32_t wheat_layout;  // field layout 0/1 of the next wheat farm
    int32_t hops_layout;
    std::array<uint8_t, 4> reserved_1124;
    int32_t cattle_layout;                  // 0..3
    std::array<int32_t, 25> pending_goods;  // by GoodsKind, waiting to be taken into the stores
    std::array<int32_t, 25> goods;          // stock by GoodsKind; kind 15 is the gold
    std::array<uint8_t, 4> reserved_1332;
    int32_t structure_tally;  // per tick, kept by the structure code
    int32_t troops;           // per tick, counted by the soldiers' behaviours
    std::array<uint8_t, 24> reserved_1344;
    std::array<TilePoint16, 432> parade_places;  // 6 formations x 72 places, second barracks
    int32_t parade_place_count;
    std::array<uint8_t, 4> reserved_3100;
    std::array<TilePoint16, 25> engineer_places;
    int32_t engineer_place_count;
    std::array<uint8_t, 4> reserved_3208;
    int32_t climber_tally;  // laddermen and engineers, per tick
    std::array<TilePoint16, 25> tunneller_places;
    int32_t tunneller_place_count;
    std::array<uint8_t, 4> reserved_3320;
    int32_t tunneller_tally;               // per tick
    std::array<int16_t, 2500> enemy_list;  // chimp rows
    int32_t enemy_count;                   // entries of enemy_list; read back clamped
    std::array<int32_t, 4> granary_food;
    int32_t food_in_store;
    int32_t food_kinds_in_store;
    int32_t last_food;
    int32_t food_variety;
    int32_t food_cursor;
    int32_t food_rate;
    int32_t food_accumulator;
    std::array<int32_t, 17> troops_by_type;  // per tick, archers .. grenadiers
    std::array<uint8_t, 20> reserved_8444;
    int32_t ale_effect;
    int32_t religion_effect;
    int32_t fear_effect;
    int32_t work_rate;
    std::array<uint8_t, 4> reserved_8480;
    int32_t ale_coverage;  // inns that served ale this tick
    int32_t ale_rate;
    int32_t punishments;
    int32_t pleasures;
    int32_t fear_factor;
    int32_t fear_step;
    std::array<uint8_t, 4> reserved_8508;
    int32_t bribe_last_month;
    int32_t bribe_accumulator;
    int32_t enemies;  // enemy units near; battle music follows it
    int32_t wall_wood_remainder;
    int32_t wall_quarters;
    int32_t tax_last_month;
    int32_t tax_accumulator;
    int32_t tax_effect;
    int32_t food_effect;
    int32_t crowding_effect;
    int32_t unused_effect;  // always 0
    int32_t worst_factor;
    int32_t cleared_8560;       // cleared at a new game
    int32_t special_civilians;  // drunkards, per tick
    int32_t last_busy_inn;
    int32_t non_population;  // per tick
    int32_t pop;
    int32_t workers;
    int32_t tax_level;     // 0..11
    int32_t food_rations;  // 0..4
    int32_t food_months_left;
    std::array<uint8_t, 100> type_switches;  // by StructureType
    RowSerial lord_chimp;
    RowSerial lady_chimp;
    RowSerial jester_chimp;
    int32_t lord_killed;        // the player is out
    int32_t other_lord_killed;  // another player's lord fell outside a network game
    int16_t wall_refund_quarters;
    int16_t palisade_refund_quarters;
    int32_t chickens;
    RowSerial chase_leader;  // the child leading the player's chase game
    int32_t entertained;
    int32_t entertainment_effect;
    int32_t units_lost;
    int32_t siege_debug_word;
    int32_t blessed;
    int32_t unblessed;
    int32_t religion_percent;
    int32_t game_result;  // 0 running, 1 won, 2 lost
    int16_t gold_month_end;
    int16_t gold_month_before;
    int16_t food_months_shown;
    int16_t food_months_shown_before;
    int16_t last_remark_popular;
    int16_t stable_horses_free;
    int32_t children;
    int32_t mothers;
    std::array<int16_t, 4> recruit_tribe_rows;  // other troops, engineers, tunnelers, laddermen
    std::array<int32_t, 4> recruit_tribe_serials;
    int32_t invasion_countdown;  // -1000 idle
    int32_t cow_shots;
    int16_t ditch_counter;  // 0..3
    int16_t religion_percent_previous;
    std::array<int16_t, 4> food_off;  // bread, cheese, meat, apples
    int32_t churches_small;
    int32_t churches_medium;
    int32_t churches_large;
    int32_t religion_points;
    int32_t priests_tick_count;  // priests whose routine ran this tick
    int32_t hill_count;          // King of the Hill counter: at 0 on a hill map his team has won
    int32_t loss_value;
    int32_t ale_percent;
    int16_t last_ditch_tiles;
    int16_t last_moat_tiles;
    std::array<int16_t, 6> timed_effects;  // plague, wolves, bandits, fire, marriage, jester
    std::array<int16_t, 6> timed_effect_values;
    int32_t plague_relief;
    RowSerial ghost_chimp;
    int32_t inns;
    int32_t last_killer;
    std::array<uint8_t, 4> killed_by;  // players 2..5
    int32_t enemies_near;
    std::array<TilePoint16, 7> group_points;  // x 0 = none
    int32_t ai_plan_slot;
    int32_t ai_lord;  // LordNumber + 1 of a computer lord, 0 for a human
    // The castle builder's survey of the lord's home: cells suited to a woodcutter's hut, a farm,
    // a quarry, an iron mine and a pitch digger, and each kind's countdown after a failed search.
    std::array<int16_t, 5> ai_site_counts;
    std::array<int16_t, 5> ai_site_waits;
    std::array<uint8_t, 32> ai_8984;
    std::array<TilePoint16, 432> parade_places2;  // first barracks
    int32_t parade_place_count2;
    std::array<uint8_t, 4> ai_10748;
    std::array<int32_t, 20> group_fill;  // two sets of ten; word 6 of a set is its group_shift
    int32_t house_look;                  // 0..6
    int32_t ai_farm_cursor;              // into the lord's farm kinds, 0..7
    std::array<uint8_t, 16> ai_10840;
    int32_t ai_has_trade_post;      // seen at the last market turn
    int32_t ai_market_alternation;  // 1: the next market turn buys, 0: it sells
    // Goods the lord wants bought, by GoodsKind, in units (0 none). Building-material shortfalls
    // that his affordability checks meet are recorded here as well.
    std::array<int32_t, 25> ai_buy_requests;
    int32_t ai_oxen_quarry;  // the quarry chosen for the next oxen base
    int32_t ai_granaries_stocked;
    int32_t ai_armouries_stocked;
    int32_t lost_structure_in_melee;
    // The peasants waiting at the campground, sampled every 50 ticks, and their mean.
    int32_t waiting_history_cursor;  // 0..7
    std::array<int32_t, 8> waiting_history;
    int32_t waiting_average;
    int32_t peasants_waiting_previous;  // the count of the tick before
    std::array<uint8_t, 4> ai_11024;
    // The computer lord's counts of this tick, raised by the buildings' handlers and cleared by
    // the per-tick reset: woodcutter's huts still short of workers, farms without their farmer,
    // woodcutter's huts with all their workers, and the hut farthest from its trees with that
    // distance.
    int32_t ai_woodcutters_understaffed;
    int32_t ai_idle_farms;
    int32_t ai_woodcutters_staffed;
    int32_t ai_far_woodcutter_distance;
    int32_t ai_far_woodcutter;
    // BUILD turns in a row without the goods (or without a consumer of them).
    int32_t ai_turns_without_wood;
    int32_t ai_turns_without_iron;
    int32_t ai_turns_without_flour;
    int32_t ai_turns_without_hops;
    // The lord's count of turns without a cow reporting at any of his cattle farms.
    int32_t ai_no_cows_count;
    int32_t ai_turns_without_ale;
    // Bakers' and brewers' workshops with all their workers, this tick (the same reset).
    int32_t ai_bakeries_staffed;
    int32_t ai_breweries_staffed;
    int32_t ai_pace_rule1_calls;
    int32_t ai_pace_rule2_calls;
    int32_t ai_defender_cycle;  // counter within the cycle
    int32_t ai_defender_cycles_done;
    std::array<uint8_t, 4> ai_11096;
    // Engineers free for a lord's use this tick: not crew, not staff of a smelter.
    int32_t free_engineer_count;
    int32_t ai_engineer_wanted;  // 1: an engineer is wanted at the engineers' guild
    int32_t lord_enemy_d;        // the lord's distance to the nearest enemy, copied every tick
    std::array<uint8_t, 4> ai_11112;
    int32_t peasants_at_campground;  // per chimp tick: walking to or standing at their places
    int32_t ai_extra_defender_cycle;
    int32_t ai_threat_score;  // of the recruit-mode rule
    int32_t ai_raider_cycle;
    AiRetreatPoint ai_retreat_point;
    // The workshops of this tick that use wood, iron, flour and hops (the same reset).
    int32_t ai_wood_workshops;
    int32_t ai_iron_workshops;
    int32_t ai_bakeries;
    int32_t ai_breweries;
    AiGatherPoint ai_gather_point;
    int32_t ai_attack_state;                 // AiAttackState: where the lord's attack stands
    std::array<int32_t, 11> ai_army_counts;  // live units per attack kind 10..20, per tick
    int32_t ai_last_target;                  // the last player the target rule chose
    int32_t ai_target_player;                // the player the computer lord attacks, 0 none
    std::array<uint8_t, 4> ai_11228;
    std::array<LossRecord, 9> losses_by_player;  // by attacking player
    std::array<uint8_t, 28> ai_11520;
    std::array<int32_t, 242> ai_layout_positions;  // the castle plan's, by layout kind, with counts
    // Live units of the troop groups, per tick: group word 0, the layout and extra defenders
    // (words 1 and 4), the raiders (word 2), and the attack army (the sum of ai_army_counts).
    int32_t ai_group0_units;
    int32_t ai_defender_units;
    int32_t ai_raider_units;
    int32_t ai_attack_army;
    int32_t ai_stage;         // development stage 0..2
    int32_t ai_recruit_mode;  // AiRecruitMode
    int32_t ai_recruit_pace;  // counter
    // Cursors into the lord's defender, raider and kind-20 unit types.
    int32_t ai_defender_type_cursor;
    int32_t ai_raider_type_cursor;
    int32_t ai_kind20_type_cursor;
    // The troop registry: a tribe row per slot, and the tribe's serial when it was registered
    // (a slot whose serial no longer matches its tribe is empty).
    std::array<int16_t, 200> ai_group_tribes;
    std::array<int32_t, 200> ai_group_tribe_serials;
    std::array<int16_t, 100> ai_structure_list;  // structure rows registered at creation
    int32_t ai_structure_count;                  // entries of ai_structure_list, at most 100
    int32_t ai_structure_cursor;                 // rotating
    std::array<std::array<AiTowerEngineSlot, 3>, 4> ai_tower_engines;  // by engine kind, position
    std::array<uint8_t, 160> ai_14204;
    int32_t ai_setup_turns;  // turns in AI_ATTACK_SETUP
    // Diplomacy: the player waits for an ally's answer to his call for help (a computer lord
    // also sets it when his castle is threatened); the goods each player 1..8 asked this one
    // for (by asking player - 1; kind 15 gold, 0 none) and how many; the request an ally made.
    int32_t ai_in_danger;
    std::array<int16_t, 8> goods_request_kind;
    std::array<uint8_t, 4> ai_14388;
    std::array<int16_t, 8> goods_request_amount;
    std::array<uint8_t, 4> ai_14408;
    int32_t ai_ally_order;      // AllyOrder: what the ally in ai_ally asked of this player
    int32_t ai_ally_target;     // the player to attack under an attack order
    int32_t ai_withdraw_turns;  // turns in AI_ATTACK_WITHDRAW
    int32_t ai_engine_shots;    // calls of the engine shot rule
    int32_t ai_mood;            // AiMood
    // The castle builder's economic rotation, and its pauses: the next pause point, the turns left
    // of a pause, the plan progress at which each pause starts, and a pause's length.
    int32_t ai_build_rotation;
    int32_t ai_pause_index;
    int32_t ai_pause_countdown;
    std::array<int16_t, 20> ai_pause_points;
    int32_t ai_pause_length;
    // The lord's speech cool-downs, counted down in his ARMY turns (kAiSpeechCooldowns lists
    // them; ai_attack_size sits between them).
    int32_t ai_thanks_cooldown;
    int32_t ai_plead_cooldown;  // 48 at a new game
    int32_t ai_attack_size;     // the army an attack needs beyond the lord's minimum
    int32_t ai_anger_cooldown;
    int32_t ai_gloat_cooldown;
    int32_t ai_plead_help_cooldown;
    int32_t ai_ask_help_cooldown;
    std::array<uint8_t, 4> ai_14516;
    std::array<int32_t, 9> enemy_points_by_owner;
    std::array<uint8_t, 4> ai_14556;
    int32_t enemy_pressure;
    int32_t ai_ally;          // the ally who made the request of ai_ally_order
    int32_t troop_strength;   // accumulated every 64 ticks
    int32_t ai_crisis;        // the lord's crisis countdown, turns
    int32_t ai_besieged;      // the lord's siege countdown, turns: above 0 while besieged
    int32_t ai_raider_bonus;  // signed, added to the raider group size
    RowSerial monk_recruit_tribe;
    int32_t disease_protection;  // the healers whose routine ran this tick
    int32_t troops_pending;      // peasants walking off to become troops this tick
    int32_t ai_ally_wait;        // allies an attack start waits for, 0..2
    int32_t ai_raider_countdown;
    int32_t enemy_melee_pressure;
    int32_t ai_field_engine_cursor;     // into the lord's field engine tent kinds
    int32_t ai_field_engine_countdown;  // turns
    int32_t ai_group21_units;           // live units of group word 21, per tick
    int32_t home_defence_points;
    int32_t ai_attack_number;  // attacks started; links the attack's tents and tunnels
    int32_t ai_farms;          // the lord's farms this tick, raised by their handlers
    int32_t intake_pause;
    int32_t ai_ally_wait_turns;  // turns waited for allies
    int32_t last_attack_x;
    int32_t last_attack_y;
    int32_t ai_group6_units;  // live units of group word 6, per tick
    int32_t attacks_suffered;
    int32_t ai_group7_units;  // live units of group word 7, per tick
    RowSerial last_attacker;
    std::array<TilePoint16, 7> group_points2;  // gathering points of the second set
    int32_t unfinished_moat_sites;
    int32_t ai_attack_ticks;  // ARMY turns in the current attack; the cool-down in state 9
    int32_t ai_rich;          // 1 while the lord may spend
    std::array<uint8_t, 20> ai_14712;
    // The lord's pitch diggers, iron mines and quarries this tick, raised by their handlers.
    int32_t ai_pitch_diggers;
    int32_t ai_iron_mines;
    int32_t ai_quarries;
    int32_t ai_home_area;  // the home-area value last measured
    int32_t families_allowed;
    int16_t lord_word_14752;
    int16_t last_defence_attacker;
    // Gathering points of the engineers and laddermen, the tunnellers and the monks (x 0 = none),
    // and the laddermen's and monks' counts at them this tick.
    TilePoint16 engineer_point;
    std::array<uint8_t, 4> ai_14760;
    TilePoint16 tunneller_point;
    TilePoint16 monk_point;
    std::array<uint8_t, 4> ai_14772;
    int16_t ladderman_gather_count;
    int16_t monk_gather_count;
    int16_t ai_siege_step;  // turns in AI_ATTACK_SIEGE
    int16_t drawbridges_up;
    int16_t ai_strength_ratio;  // own to enemy strength, percent
    int16_t ai_gold_gift_turns;
    // A countdown and a tile near the keep: a network lord's fall sets 5 at his keep, and when it
    // runs out a memorial statue is sought from that tile.
    std::array<int16_t, 3> keep_marker;
    int16_t dog_cages;
    int32_t siege_crew_count;  // engine-builder engineers this tick; past 20 they are removed
    int32_t fire_warning_turn;
    int32_t power_points;  // 0..7000
    int32_t pending_gold;  // paid in at 10 a tick
    std::array<uint8_t, 24> ai_14812;
};
static_assert(offsetof(PlayerRecord, ui_word_4) == 4);
static_assert(offsetof(PlayerRecord, ui_word_16) == 16);
static_assert(offsetof(PlayerRecord, ui_word_20) == 20);
static_assert(offsetof(PlayerRecord, rations_shown) == 24);
static_assert(offsetof(PlayerRecord, ui_word_28) == 28);
static_assert(offsetof(PlayerRecord, ui_word_32) == 32);
static_assert(offsetof(PlayerRecord, rations_shown2) == 36);
static_assert(offsetof(PlayerRecord, trade_goods_selected) == 40);
static_assert(offsetof(PlayerRecord, trade_notice) == 44);
static_assert(offsetof(PlayerRecord, trade_notice_time) == 48);
static_assert(offsetof(PlayerRecord, loot_notice) == 52);
static_assert(offsetof(PlayerRecord, popularity_falling) == 64);
static_assert(offsetof(PlayerRecord, peasants_leaving) == 66);
static_assert(offsetof(PlayerRecord, ui_word_68) == 68);
static_assert(offsetof(PlayerRecord, ui_word_72) == 72);
static_assert(offsetof(PlayerRecord, keep_marker_cooldown) == 74);
static_assert(offsetof(PlayerRecord, camp_marker_cooldown) == 76);
static_assert(offsetof(PlayerRecord, storage_warning_time) == 80);
static_assert(offsetof(PlayerRecord, monthly_flag_word) == 84);
static_assert(offsetof(PlayerRecord, popular) == 96);
static_assert(offsetof(PlayerRecord, vacancies) == 104);
static_assert(offsetof(PlayerRecord, vclock) == 108);
static_assert(offsetof(PlayerRecord, vclock_step) == 112);
static_assert(offsetof(PlayerRecord, capacity) == 116);
static_assert(offsetof(PlayerRecord, peasants_total) == 120);
static_assert(offsetof(PlayerRecord, crowding) == 128);
static_assert(offsetof(PlayerRecord, total_chimps) == 132);
static_assert(offsetof(PlayerRecord, peasants_idle) == 136);
static_assert(offsetof(PlayerRecord, peasants_waiting) == 140);
static_assert(offsetof(PlayerRecord, peasants_arriving) == 144);
static_assert(offsetof(PlayerRecord, key_structures) == 148);
static_assert(offsetof(PlayerRecord, previous_popular) == 948);
static_assert(offsetof(PlayerRecord, troops_previous) == 952);
static_assert(offsetof(PlayerRecord, siege_engines) == 956);
static_assert(offsetof(PlayerRecord, siege_engines_previous) == 960);
static_assert(offsetof(PlayerRecord, signalled_popular) == 1092);
static_assert(offsetof(PlayerRecord, signalled_gold) == 1096);
static_assert(offsetof(PlayerRecord, signalled_popular_changes) == 1100);
static_assert(offsetof(PlayerRecord, signalled_gold_changes) == 1104);
static_assert(offsetof(PlayerRecord, intake_done) == 1108);
static_assert(offsetof(PlayerRecord, wheat_layout) == 1116);
static_assert(offsetof(PlayerRecord, hops_layout) == 1120);
static_assert(offsetof(PlayerRecord, cattle_layout) == 1128);
static_assert(offsetof(PlayerRecord, pending_goods) == 1132);
static_assert(offsetof(PlayerRecord, goods) == 1232);
static_assert(offsetof(PlayerRecord, structure_tally) == 1336);
static_assert(offsetof(PlayerRecord, troops) == 1340);
static_assert(offsetof(PlayerRecord, parade_places) == 1368);
static_assert(offsetof(PlayerRecord, parade_place_count) == 3096);
static_assert(offsetof(PlayerRecord, engineer_places) == 3104);
static_assert(offsetof(PlayerRecord, engineer_place_count) == 3204);
static_assert(offsetof(PlayerRecord, climber_tally) == 3212);
static_assert(offsetof(PlayerRecord, tunneller_places) == 3216);
static_assert(offsetof(PlayerRecord, tunneller_place_count) == 3316);
static_assert(offsetof(PlayerRecord, tunneller_tally) == 3324);
static_assert(offsetof(PlayerRecord, enemy_list) == 3328);
static_assert(offsetof(PlayerRecord, enemy_count) == 8328);
static_assert(offsetof(PlayerRecord, granary_food) == 8332);
static_assert(offsetof(PlayerRecord, food_in_store) == 8348);
static_assert(offsetof(PlayerRecord, food_kinds_in_store) == 8352);
static_assert(offsetof(PlayerRecord, last_food) == 8356);
static_assert(offsetof(PlayerRecord, food_variety) == 8360);
static_assert(offsetof(PlayerRecord, food_cursor) == 8364);
static_assert(offsetof(PlayerRecord, food_rate) == 8368);
static_assert(offsetof(PlayerRecord, food_accumulator) == 8372);
static_assert(offsetof(PlayerRecord, troops_by_type) == 8376);
static_assert(offsetof(PlayerRecord, ale_effect) == 8464);
static_assert(offsetof(PlayerRecord, religion_effect) == 8468);
static_assert(offsetof(PlayerRecord, fear_effect) == 8472);
static_assert(offsetof(PlayerRecord, work_rate) == 8476);
static_assert(offsetof(PlayerRecord, ale_coverage) == 8484);
static_assert(offsetof(PlayerRecord, ale_rate) == 8488);
static_assert(offsetof(PlayerRecord, punishments) == 8492);
static_assert(offsetof(PlayerRecord, pleasures) == 8496);
static_assert(offsetof(PlayerRecord, fear_factor) == 8500);
static_assert(offsetof(PlayerRecord, fear_step) == 8504);
static_assert(offsetof(PlayerRecord, bribe_last_month) == 8512);
static_assert(offsetof(PlayerRecord, bribe_accumulator) == 8516);
static_assert(offsetof(PlayerRecord, enemies) == 8520);
static_assert(offsetof(PlayerRecord, wall_wood_remainder) == 8524);
static_assert(offsetof(PlayerRecord, wall_quarters) == 8528);
static_assert(offsetof(PlayerRecord, tax_last_month) == 8532);
static_assert(offsetof(PlayerRecord, tax_accumulator) == 8536);
static_assert(offsetof(PlayerRecord, tax_effect) == 8540);
static_assert(offsetof(PlayerRecord, food_effect) == 8544);
static_assert(offsetof(PlayerRecord, crowding_effect) == 8548);
static_assert(offsetof(PlayerRecord, unused_effect) == 8552);
static_assert(offsetof(PlayerRecord, worst_factor) == 8556);
static_assert(offsetof(PlayerRecord, cleared_8560) == 8560);
static_assert(offsetof(PlayerRecord, special_civilians) == 8564);
static_assert(offsetof(PlayerRecord, last_busy_inn) == 8568);
static_assert(offsetof(PlayerRecord, non_population) == 8572);
static_assert(offsetof(PlayerRecord, pop) == 8576);
static_assert(offsetof(PlayerRecord, workers) == 8580);
static_assert(offsetof(PlayerRecord, tax_level) == 8584);
static_assert(offsetof(PlayerRecord, food_rations) == 8588);
static_assert(offsetof(PlayerRecord, food_months_left) == 8592);
static_assert(offsetof(PlayerRecord, type_switches) == 8596);
static_assert(offsetof(PlayerRecord, lord_chimp) == 8696);
static_assert(offsetof(PlayerRecord, lady_chimp) == 8704);
static_assert(offsetof(PlayerRecord, jester_chimp) == 8712);
static_assert(offsetof(PlayerRecord, lord_killed) == 8720);
static_assert(offsetof(PlayerRecord, other_lord_killed) == 8724);
static_assert(offsetof(PlayerRecord, wall_refund_quarters) == 8728);
static_assert(offsetof(PlayerRecord, palisade_refund_quarters) == 8730);
static_assert(offsetof(PlayerRecord, chickens) == 8732);
static_assert(offsetof(PlayerRecord, chase_leader) == 8736);
static_assert(offsetof(PlayerRecord, entertained) == 8744);
static_assert(offsetof(PlayerRecord, entertainment_effect) == 8748);
static_assert(offsetof(PlayerRecord, units_lost) == 8752);
static_assert(offsetof(PlayerRecord, siege_debug_word) == 8756);
static_assert(offsetof(PlayerRecord, blessed) == 8760);
static_assert(offsetof(PlayerRecord, unblessed) == 8764);
static_assert(offsetof(PlayerRecord, religion_percent) == 8768);
static_assert(offsetof(PlayerRecord, game_result) == 8772);
static_assert(offsetof(PlayerRecord, gold_month_end) == 8776);
static_assert(offsetof(PlayerRecord, gold_month_before) == 8778);
static_assert(offsetof(PlayerRecord, food_months_shown) == 8780);
static_assert(offsetof(PlayerRecord, food_months_shown_before) == 8782);
static_assert(offsetof(PlayerRecord, last_remark_popular) == 8784);
static_assert(offsetof(PlayerRecord, stable_horses_free) == 8786);
static_assert(offsetof(PlayerRecord, children) == 8788);
static_assert(offsetof(PlayerRecord, mothers) == 8792);
static_assert(offsetof(PlayerRecord, recruit_tribe_rows) == 8796);
static_assert(offsetof(PlayerRecord, recruit_tribe_serials) == 8804);
static_assert(offsetof(PlayerRecord, invasion_countdown) == 8820);
static_assert(offsetof(PlayerRecord, cow_shots) == 8824);
static_assert(offsetof(PlayerRecord, ditch_counter) == 8828);
static_assert(offsetof(PlayerRecord, religion_percent_previous) == 8830);
static_assert(offsetof(PlayerRecord, food_off) == 8832);
static_assert(offsetof(PlayerRecord, churches_small) == 8840);
static_assert(offsetof(PlayerRecord, churches_medium) == 8844);
static_assert(offsetof(PlayerRecord, churches_large) == 8848);
static_assert(offsetof(PlayerRecord, religion_points) == 8852);
static_assert(offsetof(PlayerRecord, priests_tick_count) == 8856);
static_assert(offsetof(PlayerRecord, hill_count) == 8860);
static_assert(offsetof(PlayerRecord, loss_value) == 8864);
static_assert(offsetof(PlayerRecord, ale_percent) == 8868);
static_assert(offsetof(PlayerRecord, last_ditch_tiles) == 8872);
static_assert(offsetof(PlayerRecord, last_moat_tiles) == 8874);
static_assert(offsetof(PlayerRecord, timed_effects) == 8876);
static_assert(offsetof(PlayerRecord, timed_effect_values) == 8888);
static_assert(offsetof(PlayerRecord, plague_relief) == 8900);
static_assert(offsetof(PlayerRecord, ghost_chimp) == 8904);
static_assert(offsetof(PlayerRecord, inns) == 8912);
static_assert(offsetof(PlayerRecord, last_killer) == 8916);
static_assert(offsetof(PlayerRecord, killed_by) == 8920);
static_assert(offsetof(PlayerRecord, enemies_near) == 8924);
static_assert(offsetof(PlayerRecord, group_points) == 8928);
static_assert(offsetof(PlayerRecord, ai_plan_slot) == 8956);
static_assert(offsetof(PlayerRecord, ai_lord) == 8960);
static_assert(offsetof(PlayerRecord, parade_places2) == 9016);
static_assert(offsetof(PlayerRecord, parade_place_count2) == 10744);
static_assert(offsetof(PlayerRecord, group_fill) == 10752);
static_assert(offsetof(PlayerRecord, house_look) == 10832);
static_assert(offsetof(PlayerRecord, ai_granaries_stocked) == 10968);
static_assert(offsetof(PlayerRecord, ai_armouries_stocked) == 10972);
static_assert(offsetof(PlayerRecord, lost_structure_in_melee) == 10976);
static_assert(offsetof(PlayerRecord, waiting_history_cursor) == 10980);
static_assert(offsetof(PlayerRecord, waiting_history) == 10984);
static_assert(offsetof(PlayerRecord, waiting_average) == 11016);
static_assert(offsetof(PlayerRecord, peasants_waiting_previous) == 11020);
static_assert(offsetof(PlayerRecord, ai_woodcutters_staffed) == 11036);
static_assert(offsetof(PlayerRecord, ai_far_woodcutter) == 11044);
static_assert(offsetof(PlayerRecord, ai_no_cows_count) == 11064);
static_assert(offsetof(PlayerRecord, lord_enemy_d) == 11108);
static_assert(offsetof(PlayerRecord, ai_wood_workshops) == 11144);
static_assert(offsetof(PlayerRecord, ai_breweries) == 11156);
static_assert(offsetof(PlayerRecord, peasants_at_campground) == 11116);
static_assert(offsetof(PlayerRecord, free_engineer_count) == 11100);
static_assert(offsetof(PlayerRecord, siege_crew_count) == 14796);
static_assert(offsetof(PlayerRecord, ai_target_player) == 11224);
static_assert(offsetof(PlayerRecord, losses_by_player) == 11232);
static_assert(offsetof(PlayerRecord, ai_in_danger) == 14368);
static_assert(offsetof(PlayerRecord, goods_request_kind) == 14372);
static_assert(offsetof(PlayerRecord, goods_request_amount) == 14392);
static_assert(offsetof(PlayerRecord, ai_ally_order) == 14412);
static_assert(offsetof(PlayerRecord, ai_ally_target) == 14416);
static_assert(offsetof(PlayerRecord, ai_ally) == 14564);
static_assert(offsetof(PlayerRecord, ai_anger_cooldown) == 14500);
static_assert(offsetof(PlayerRecord, ai_gloat_cooldown) == 14504);
static_assert(offsetof(PlayerRecord, ai_attack_state) == 11172);
static_assert(offsetof(PlayerRecord, ai_attack_size) == 14496);
static_assert(offsetof(PlayerRecord, ai_ally_wait) == 14600);
static_assert(offsetof(PlayerRecord, enemy_points_by_owner) == 14520);
static_assert(offsetof(PlayerRecord, enemy_pressure) == 14560);
static_assert(offsetof(PlayerRecord, troop_strength) == 14568);
static_assert(offsetof(PlayerRecord, ai_crisis) == 14572);
static_assert(offsetof(PlayerRecord, ai_besieged) == 14576);
static_assert(offsetof(PlayerRecord, monk_recruit_tribe) == 14584);
static_assert(offsetof(PlayerRecord, disease_protection) == 14592);
static_assert(offsetof(PlayerRecord, troops_pending) == 14596);
static_assert(offsetof(PlayerRecord, enemy_melee_pressure) == 14608);
static_assert(offsetof(PlayerRecord, home_defence_points) == 14624);
static_assert(offsetof(PlayerRecord, intake_pause) == 14636);
static_assert(offsetof(PlayerRecord, last_attack_x) == 14644);
static_assert(offsetof(PlayerRecord, last_attack_y) == 14648);
static_assert(offsetof(PlayerRecord, attacks_suffered) == 14656);
static_assert(offsetof(PlayerRecord, last_attacker) == 14664);
static_assert(offsetof(PlayerRecord, group_points2) == 14672);
static_assert(offsetof(PlayerRecord, families_allowed) == 14748);
static_assert(offsetof(PlayerRecord, lord_word_14752) == 14752);
static_assert(offsetof(PlayerRecord, last_defence_attacker) == 14754);
static_assert(offsetof(PlayerRecord, engineer_point) == 14756);
static_assert(offsetof(PlayerRecord, tunneller_point) == 14764);
static_assert(offsetof(PlayerRecord, monk_point) == 14768);
static_assert(offsetof(PlayerRecord, ladderman_gather_count) == 14776);
static_assert(offsetof(PlayerRecord, monk_gather_count) == 14778);
static_assert(offsetof(PlayerRecord, drawbridges_up) == 14782);
static_assert(offsetof(PlayerRecord, keep_marker) == 14788);
static_assert(offsetof(PlayerRecord, dog_cages) == 14794);
static_assert(offsetof(PlayerRecord, fire_warning_turn) == 14800);
static_assert(offsetof(PlayerRecord, power_points) == 14804);
static_assert(offsetof(PlayerRecord, pending_gold) == 14808);
static_assert(offsetof(PlayerRecord, ai_farm_cursor) == 10836);
static_assert(offsetof(PlayerRecord, ai_has_trade_post) == 10856);
static_assert(offsetof(PlayerRecord, ai_market_alternation) == 10860);
static_assert(offsetof(PlayerRecord, ai_buy_requests) == 10864);
static_assert(offsetof(PlayerRecord, ai_oxen_quarry) == 10964);
static_assert(offsetof(PlayerRecord, ai_site_counts) == 8964);
static_assert(offsetof(PlayerRecord, ai_site_waits) == 8974);
static_assert(offsetof(PlayerRecord, ai_woodcutters_understaffed) == 11028);
static_assert(offsetof(PlayerRecord, ai_idle_farms) == 11032);
static_assert(offsetof(PlayerRecord, ai_bakeries_staffed) == 11072);
static_assert(offsetof(PlayerRecord, ai_quarries) == 14740);
static_assert(offsetof(PlayerRecord, ai_farms) == 14632);
static_assert(offsetof(PlayerRecord, ai_turns_without_wood) == 11048);
static_assert(offsetof(PlayerRecord, ai_turns_without_hops) == 11060);
static_assert(offsetof(PlayerRecord, ai_no_cows_count) == 11064);
static_assert(offsetof(PlayerRecord, ai_turns_without_ale) == 11068);
static_assert(offsetof(PlayerRecord, ai_pace_rule1_calls) == 11080);
static_assert(offsetof(PlayerRecord, ai_pace_rule2_calls) == 11084);
static_assert(offsetof(PlayerRecord, ai_defender_cycle) == 11088);
static_assert(offsetof(PlayerRecord, ai_defender_cycles_done) == 11092);
static_assert(offsetof(PlayerRecord, ai_engineer_wanted) == 11104);
static_assert(offsetof(PlayerRecord, ai_extra_defender_cycle) == 11120);
static_assert(offsetof(PlayerRecord, ai_threat_score) == 11124);
static_assert(offsetof(PlayerRecord, ai_raider_cycle) == 11128);
static_assert(offsetof(PlayerRecord, ai_retreat_point) == 11132);
static_assert(offsetof(PlayerRecord, ai_gather_point) == 11160);
static_assert(offsetof(PlayerRecord, ai_army_counts) == 11176);
static_assert(offsetof(PlayerRecord, ai_last_target) == 11220);
static_assert(offsetof(PlayerRecord, ai_layout_positions) == 11548);
static_assert(offsetof(PlayerRecord, ai_group0_units) == 12516);
static_assert(offsetof(PlayerRecord, ai_defender_units) == 12520);
static_assert(offsetof(PlayerRecord, ai_raider_units) == 12524);
static_assert(offsetof(PlayerRecord, ai_attack_army) == 12528);
static_assert(offsetof(PlayerRecord, ai_stage) == 12532);
static_assert(offsetof(PlayerRecord, ai_recruit_mode) == 12536);
static_assert(offsetof(PlayerRecord, ai_recruit_pace) == 12540);
static_assert(offsetof(PlayerRecord, ai_defender_type_cursor) == 12544);
static_assert(offsetof(PlayerRecord, ai_raider_type_cursor) == 12548);
static_assert(offsetof(PlayerRecord, ai_kind20_type_cursor) == 12552);
static_assert(offsetof(PlayerRecord, ai_group_tribes) == 12556);
static_assert(offsetof(PlayerRecord, ai_group_tribe_serials) == 12956);
static_assert(offsetof(PlayerRecord, ai_structure_list) == 13756);
static_assert(offsetof(PlayerRecord, ai_structure_count) == 13956);
static_assert(offsetof(PlayerRecord, ai_structure_cursor) == 13960);
static_assert(offsetof(PlayerRecord, ai_tower_engines) == 13964);
static_assert(offsetof(PlayerRecord, ai_setup_turns) == 14364);
static_assert(offsetof(PlayerRecord, ai_withdraw_turns) == 14420);
static_assert(offsetof(PlayerRecord, ai_engine_shots) == 14424);
static_assert(offsetof(PlayerRecord, ai_mood) == 14428);
static_assert(offsetof(PlayerRecord, ai_build_rotation) == 14432);
static_assert(offsetof(PlayerRecord, ai_pause_index) == 14436);
static_assert(offsetof(PlayerRecord, ai_pause_countdown) == 14440);
static_assert(offsetof(PlayerRecord, ai_pause_points) == 14444);
static_assert(offsetof(PlayerRecord, ai_pause_length) == 14484);
static_assert(offsetof(PlayerRecord, ai_thanks_cooldown) == 14488);
static_assert(offsetof(PlayerRecord, ai_plead_cooldown) == 14492);
static_assert(offsetof(PlayerRecord, ai_plead_help_cooldown) == 14508);
static_assert(offsetof(PlayerRecord, ai_ask_help_cooldown) == 14512);
static_assert(offsetof(PlayerRecord, ai_raider_bonus) == 14580);
static_assert(offsetof(PlayerRecord, ai_raider_countdown) == 14604);
static_assert(offsetof(PlayerRecord, ai_field_engine_cursor) == 14612);
static_assert(offsetof(PlayerRecord, ai_field_engine_countdown) == 14616);
static_assert(offsetof(PlayerRecord, ai_group21_units) == 14620);
static_assert(offsetof(PlayerRecord, ai_attack_number) == 14628);
static_assert(offsetof(PlayerRecord, ai_ally_wait_turns) == 14640);
static_assert(offsetof(PlayerRecord, ai_group6_units) == 14652);
static_assert(offsetof(PlayerRecord, ai_group7_units) == 14660);
static_assert(offsetof(PlayerRecord, unfinished_moat_sites) == 14700);
static_assert(offsetof(PlayerRecord, ai_attack_ticks) == 14704);
static_assert(offsetof(PlayerRecord, ai_rich) == 14708);
static_assert(offsetof(PlayerRecord, ai_home_area) == 14744);
static_assert(offsetof(PlayerRecord, ai_siege_step) == 14780);
static_assert(offsetof(PlayerRecord, ai_strength_ratio) == 14784);
static_assert(offsetof(PlayerRecord, ai_gold_gift_turns) == 14786);
static_assert(sizeof(PlayerRecord) == 14836);

// A computer lord's six speech cool-downs, lowered together in his ARMY turns.
inline constexpr std::array<int32_t PlayerRecord::*, 6> kAiSpeechCooldowns = {
    &PlayerRecord::ai_thanks_cooldown,     &PlayerRecord::ai_plead_cooldown,
    &PlayerRecord::ai_anger_cooldown,      &PlayerRecord::ai_gloat_cooldown,
    &PlayerRecord::ai_plead_help_cooldown, &PlayerRecord::ai_ask_help_cooldown,
};

// The computer lords' three turn counters (`GameStateArea::ai_turn`): player p has a turn of a
// kind in the tick in which its counter equals p. BUILD restarts every 50 ticks, ARMY at every
// calendar step, DEFENCE at every new month.
enum AiTurn : int32_t {
    AI_TURN_BUILD = 0,
    AI_TURN_ARMY = 1,
    AI_TURN_DEFENCE = 2,
};

// The offsets of the game-state area are the stored ones. Words that the rules use but that have
// no stored offset of their own are placed in bytes no other subsystem claims (8992..9183, after
// history_months): end_countdown, invasion_warning, forced_win, marriage_word, jester_word, the
// mission script's script_state, script_flags, alert_year, alert_month and extra_alert, and
// relabel_countdown, keeps_to_clear and event_kind_fired; after them (9184..9223) the game type
// and computer slots a save seats its lords from.
struct GameStateArea {
    std::array<uint8_t, 4> reserved_0;
    int32_t local_has_keep_and_granary;
    std::array<int32_t, 40> setup_slot_tables;  // four per-slot tables of the game set-up
    std::array<int32_t, 9> unit_loss_counters;  // the local player's units killed, by killer
    std::array<int32_t, 9> unit_kill_counters;  // units the local player killed, by victim
    std::array<uint8_t, 8> reserved_240;
    int32_t tile_list_repair_counter;
    std::array<uint8_t, 156> reserved_252;
    int32_t tick_tally_408;  // cleared every tick
    std::array<uint8_t, 380> reserved_412;
    int32_t cathedral_lost;
    std::array<uint8_t, 8> reserved_796;
    int32_t step_in_month;  // 0..3
    int32_t game_month;     // 0..11
    int32_t game_year;
    std::array<uint8_t, 8> reserved_816;
    int32_t month_flag;
    int32_t year_flag;
    int32_t step_flag;
    int32_t wall_sparing_option;  // set-up option: no attacks on walls and towers in network games
    int32_t setup_option_840;
    std::array<uint8_t, 4> reserved_844;
    int32_t update_count;  // player updates since the game began
    int32_t growth_counter;
    int32_t new_veg_count;
    int32_t growth_rate;
    int32_t blight_count;
    int32_t fifty_tick_flag;
    std::array<uint8_t, 760> reserved_872;
    std::array<int32_t, 25> start_goods;  // by GoodsKind
    std::array<int32_t, 20> start_troops;
    int32_t start_popularity;  // tenths of a percent
    std::array<uint8_t, 4> reserved_1816;
    std::array<int32_t, 7> trader_words;
    std::array<uint8_t, 72> reserved_1848;
    std::array<PricePair, 25> default_market_prices;
    std::array<PricePair, 25> market_prices;
    std::array<int32_t, 25> market_counters_a;
    std::array<int32_t, 25> market_counters_b;
    std::array<int32_t, 25> market_goods_enabled;
    int32_t deer_tick_count;                  // deer whose behaviour ran this tick
    std::array<TilePoint16, 4> deer_markers;  // x 0 = empty
    int32_t start_troop_spawn_counter;        // -1 when the list is used up
    std::array<uint8_t, 800> reserved_2644;
    int32_t network_word_3444;
    int32_t scenario_word_3448;
    std::array<int32_t, 16> setup_values;
    std::array<int32_t, 9> team_of_player;  // by player 0..8
    int32_t difficulty;                     // 0..3
    std::array<int16_t, 4> start_settings;  // rations, tax level, gold, apply flag
    int16_t scenario_tribe_word;
    std::array<int16_t, 11> scenario_tribe_markers;
    std::array<uint8_t, 600> reserved_3588;
    std::array<int16_t, 2400> population_history;  // 8 players x 300 months
    int32_t history_months;                        // read back clamped to 300
    int32_t end_countdown;     // ticks until a decided game leaves to its end view
    int32_t invasion_warning;  // 1 after a three-month troop warning, 0 when they arrive
    int32_t forced_win;        // set by the network game-over check
    int16_t marriage_word;
    int16_t jester_word;
    int16_t script_state;  // the mission script's step
    int16_t script_flags;  // lord deaths seen and follow-up alerts given
    int16_t alert_year;
    int16_t alert_month;
    int16_t extra_alert;
    std::array<uint8_t, 2> reserved_9018;
    int32_t relabel_countdown;
    std::array<int32_t, 8> keeps_to_clear;     // structure rows
    std::array<int32_t, 32> event_kind_fired;  // ticks since an event of each kind fired
    // The game type and the computer lords' slots (lord number per slot, 0 none) as the game
    // started, so that a loaded game seats its lords again.
    int32_t saved_game_type;
    std::array<int32_t, 9> saved_computer_slots;
    std::array<uint8_t, 588> reserved_9224;
    std::array<uint8_t, 128> name_marks_9812;  // cleared for files that predate chimp names
    // Where files before version 141 kept the four per-slot set-up tables.
    std::array<int32_t, 40> old_setup_slot_tables;
    int32_t keep_clearing_countdown;
    int32_t keep_clearing_radius;
    int32_t rabbit_tick_count;
    std::array<TilePoint16, 4> rabbit_markers;
    int32_t wolf_tick_count;  // wolves whose routine ran so far this tick
    std::array<TilePoint16, 4> bear_markers;
    int32_t bear_tick_count;  // bears whose routine ran so far this tick
    int32_t scenario_lord_word;
    int32_t beast_tick_count;  // released beasts whose routine ran so far this tick
    std::array<uint8_t, 28> reserved_10160;
    int32_t deer_count;
    int32_t troop_limit;
    std::array<uint8_t, 12> reserved_10196;
    int32_t setup_word_10208;     // a word of the game set-up beside the peace time
    int32_t power_switch;         // set-up option: the power panel is played in network games
    int32_t powers_follow_lord;   // set-up option: powers also land near the player's lord
    int32_t cow_shots_forbidden;  // set-up option: no cows are thrown in network games
    int32_t peace_countdown;
    int32_t setup_word_10228;
    std::array<uint8_t, 256> reserved_10232;
    std::array<int32_t, 7> setup_words_10488;  // set to 1 for files before version 122
    std::array<uint8_t, 4> reserved_10516;
    std::array<int32_t, 8> signpost_slots;
    std::array<uint8_t, 32> reserved_10552;
    std::array<int32_t, 32> signpost_points;  // 8 x 4
    std::array<uint8_t, 128> reserved_10712;
    std::array<int32_t, 1600>
        edge_points;  // 8 slots x 100 (x, y) pairs; slot 0's first pair is the traders' entry
    std::array<uint8_t, 10600> reserved_17240;
    std::array<uint8_t, 504036>
        per_player_tables;  // target lists and marks of the structure and chimp code
    std::array<int32_t, 3> ai_turn;
    std::array<int32_t, 180> network_start_troops;  // 9 players x 20
};
static_assert(offsetof(GameStateArea, local_has_keep_and_granary) == 4);
static_assert(offsetof(GameStateArea, setup_slot_tables) == 8);
static_assert(offsetof(GameStateArea, unit_loss_counters) == 168);
static_assert(offsetof(GameStateArea, unit_kill_counters) == 204);
static_assert(offsetof(GameStateArea, tile_list_repair_counter) == 248);
static_assert(offsetof(GameStateArea, tick_tally_408) == 408);
static_assert(offsetof(GameStateArea, cathedral_lost) == 792);
static_assert(offsetof(GameStateArea, step_in_month) == 804);
static_assert(offsetof(GameStateArea, game_month) == 808);
static_assert(offsetof(GameStateArea, game_year) == 812);
static_assert(offsetof(GameStateArea, month_flag) == 824);
static_assert(offsetof(GameStateArea, year_flag) == 828);
static_assert(offsetof(GameStateArea, step_flag) == 832);
static_assert(offsetof(GameStateArea, wall_sparing_option) == 836);
static_assert(offsetof(GameStateArea, setup_option_840) == 840);
static_assert(offsetof(GameStateArea, update_count) == 848);
static_assert(offsetof(GameStateArea, growth_counter) == 852);
static_assert(offsetof(GameStateArea, new_veg_count) == 856);
static_assert(offsetof(GameStateArea, growth_rate) == 860);
static_assert(offsetof(GameStateArea, blight_count) == 864);
static_assert(offsetof(GameStateArea, fifty_tick_flag) == 868);
static_assert(offsetof(GameStateArea, start_goods) == 1632);
static_assert(offsetof(GameStateArea, start_troops) == 1732);
static_assert(offsetof(GameStateArea, start_popularity) == 1812);
static_assert(offsetof(GameStateArea, trader_words) == 1820);
static_assert(offsetof(GameStateArea, default_market_prices) == 1920);
static_assert(offsetof(GameStateArea, market_prices) == 2120);
static_assert(offsetof(GameStateArea, market_counters_a) == 2320);
static_assert(offsetof(GameStateArea, market_counters_b) == 2420);
static_assert(offsetof(GameStateArea, market_goods_enabled) == 2520);
static_assert(offsetof(GameStateArea, deer_tick_count) == 2620);
static_assert(offsetof(GameStateArea, deer_markers) == 2624);
static_assert(offsetof(GameStateArea, start_troop_spawn_counter) == 2640);
static_assert(offsetof(GameStateArea, network_word_3444) == 3444);
static_assert(offsetof(GameStateArea, scenario_word_3448) == 3448);
static_assert(offsetof(GameStateArea, setup_values) == 3452);
static_assert(offsetof(GameStateArea, team_of_player) == 3516);
static_assert(offsetof(GameStateArea, difficulty) == 3552);
static_assert(offsetof(GameStateArea, start_settings) == 3556);
static_assert(offsetof(GameStateArea, scenario_tribe_word) == 3564);
static_assert(offsetof(GameStateArea, scenario_tribe_markers) == 3566);
static_assert(offsetof(GameStateArea, population_history) == 4188);
static_assert(offsetof(GameStateArea, history_months) == 8988);
static_assert(offsetof(GameStateArea, end_countdown) == 8992);
static_assert(offsetof(GameStateArea, invasion_warning) == 8996);
static_assert(offsetof(GameStateArea, forced_win) == 9000);
static_assert(offsetof(GameStateArea, marriage_word) == 9004);
static_assert(offsetof(GameStateArea, jester_word) == 9006);
static_assert(offsetof(GameStateArea, script_state) == 9008);
static_assert(offsetof(GameStateArea, script_flags) == 9010);
static_assert(offsetof(GameStateArea, alert_year) == 9012);
static_assert(offsetof(GameStateArea, alert_month) == 9014);
static_assert(offsetof(GameStateArea, extra_alert) == 9016);
static_assert(offsetof(GameStateArea, relabel_countdown) == 9020);
static_assert(offsetof(GameStateArea, keeps_to_clear) == 9024);
static_assert(offsetof(GameStateArea, event_kind_fired) == 9056);
static_assert(offsetof(GameStateArea, saved_game_type) == 9184);
static_assert(offsetof(GameStateArea, saved_computer_slots) == 9188);
static_assert(offsetof(GameStateArea, name_marks_9812) == 9812);
static_assert(offsetof(GameStateArea, old_setup_slot_tables) == 9940);
static_assert(offsetof(GameStateArea, keep_clearing_countdown) == 10100);
static_assert(offsetof(GameStateArea, keep_clearing_radius) == 10104);
static_assert(offsetof(GameStateArea, rabbit_tick_count) == 10108);
static_assert(offsetof(GameStateArea, rabbit_markers) == 10112);
static_assert(offsetof(GameStateArea, wolf_tick_count) == 10128);
static_assert(offsetof(GameStateArea, bear_markers) == 10132);
static_assert(offsetof(GameStateArea, bear_tick_count) == 10148);
static_assert(offsetof(GameStateArea, scenario_lord_word) == 10152);
static_assert(offsetof(GameStateArea, beast_tick_count) == 10156);
static_assert(offsetof(GameStateArea, deer_count) == 10188);
static_assert(offsetof(GameStateArea, troop_limit) == 10192);
static_assert(offsetof(GameStateArea, power_switch) == 10212);
static_assert(offsetof(GameStateArea, powers_follow_lord) == 10216);
static_assert(offsetof(GameStateArea, setup_word_10208) == 10208);
static_assert(offsetof(GameStateArea, cow_shots_forbidden) == 10220);
static_assert(offsetof(GameStateArea, peace_countdown) == 10224);
static_assert(offsetof(GameStateArea, setup_word_10228) == 10228);
static_assert(offsetof(GameStateArea, setup_words_10488) == 10488);
static_assert(offsetof(GameStateArea, signpost_slots) == 10520);
static_assert(offsetof(GameStateArea, signpost_points) == 10584);
static_assert(offsetof(GameStateArea, edge_points) == 10840);
static_assert(offsetof(GameStateArea, per_player_tables) == 27840);
static_assert(offsetof(GameStateArea, ai_turn) == 531876);
static_assert(offsetof(GameStateArea, network_start_troops) == 531888);
static_assert(sizeof(GameStateArea) == 532608);

constexpr int32_t kControlGroupCount = 10;
constexpr int32_t kControlGroupSize = 10000;
constexpr int32_t kOwnedStructureListSize = 500;

// One chimp of a control group; (-1, -1) ends the group's list.
struct ControlGroupEntry {
    int32_t row;
    int32_t serial;
    bool operator==(const ControlGroupEntry&) const = default;
};

struct ControlGroup {
    std::array<ControlGroupEntry, kControlGroupSize> entries;
};
static_assert(sizeof(ControlGroup) == 80000);

struct TilePoint32 {
    int32_t x;
    int32_t y;
};
struct EdgeTile {
    int32_t x;
    int32_t y;
    int32_t tile;
};
constexpr int32_t kSpreadTiles = 40;
constexpr int32_t kHomeSearchTiles = 50;
constexpr int32_t kEdgeTiles = 50;
// Each signpost slot's stored map-edge points: 100 (x, y) pairs, of which the collector fills
// up to kEdgeTiles, nearest the signpost first.
constexpr int32_t kEdgePointsPerSlot = 200;

struct Players {
    // Stored blocks, in their section order.
    std::array<ControlGroup, kControlGroupCount> control_groups;
    std::array<PlayerRecord, kPlayerRows> records;
    GameStateArea game_state;
    int32_t update_step;  // 0..199
    // Rebuilt every tick by the structure tick; never stored.
    std::array<std::array<int16_t, kOwnedStructureListSize>, kPlayerRows> owned_structures;
    std::array<int32_t, kPlayerRows> owned_structure_counts;
    std::array<int32_t, kPlayerRows> moat_site_count;  // recounted by the world map on demand
    // Set by the tick in which a view rotation was pending; the height-view fade reads it.
    int32_t rotation_tick;
    // Tile lists that the map search's queue walkers and edge collector fill; never stored.
    std::array<std::array<TilePoint32, kSpreadTiles>, kPlayerRows> spread_tiles;
    std::array<int32_t, kPlayerRows> spread_tile_counts;
    std::array<TilePoint32, kSpreadTiles> shared_spread_tiles;
    int32_t shared_spread_count;
    std::array<std::array<std::array<int32_t, 4>, kHomeSearchTiles>, kPlayerRows> home_search;
    std::array<int32_t, kPlayerRows> home_search_counts;
    std::array<std::array<EdgeTile, kEdgeTiles>, kPlayerRows> edge_tiles;
    int32_t edge_tile_count;  // one count for the list filled last
    // Local warnings, never stored: a record read by every machine must not hold one machine's
    // clock, and the no-food warning's month counter (0..2) is this machine's alone.
    std::array<uint32_t, kPlayerRows> storage_warning_ms;
    std::array<uint8_t, kPlayerRows> storage_warned;
    int32_t food_warning_turn;

    PlayerRecord& operator[](int32_t player) { return records[size_t(player)]; }

    // Zero-filled storage, as at program start.
    void construct();

    void clear_records();
    void clear_goods();
    void init_player_defaults();
    void reset_game_counters();
    void reset_for_new_game();
    void prepare_map_start();

    void clear_control_group(int32_t group);
    // Appends the chimp to the group and takes it out of the nine others.
    void add_to_control_group(int32_t group, int32_t row, int32_t serial);
    void remove_from_control_group(int32_t group, int32_t row);
    void clear_control_groups();
    void assign_control_group(int32_t group, int32_t tribe);
    // Entries before the first (-1, -1).
    int32_t control_group_length(int32_t group) const;

    void clear_owned_structure_lists();
    // The structure handlers list each finished row for its owner every tick (multiplayer
    // games only); the computer lords pick their random targets from the lists.
    void add_owned_building(int32_t row);
    int32_t pick_random_owned_structure(int32_t player);
    void update_troop_limit();

    // Affordability of build items and wall pieces (affordability.cpp).
    bool can_afford(int32_t build_kind, int32_t player, int32_t notify);
    int32_t wall_pieces_affordable(int32_t player, int32_t goods_kind) const;

    // Key structures and signposts (key_structures.cpp).
    void set_key_structure(int32_t row, int32_t player, int32_t category);
    // The slot's row while it still names a standing structure of its kind, else 0; unlike
    // validate_key_structure it leaves the slot as it is, so the interface may ask.
    int32_t valid_key_structure(int32_t player, int32_t category) const;
    void validate_key_structure(int32_t player, int32_t category);
    void validate_all_key_structures();
    void forget_structure(int32_t row);
    void clear_signposts();
    void add_signpost(int32_t row);
    void unregister_signpost(int32_t row);
    void rebuild_signposts();
    int32_t count_signposts() const;
    // The signpost slot invaders come in at: a random one, preferring signposts in regions large
    // enough to be the open land rather than an island or a walled yard. Reads the random value
    // without advancing it.
    int32_t pick_entry_signpost() const;
    // The pathing region the player's home point (his campground's standing tile) lies in now;
    // 0 without a home or off the passable land.
    int32_t home_region(int32_t player) const;
    // Whether one player's people can walk to another's home (a ladder-only route in mode 2).
    bool can_reach_player(int32_t player, int32_t other);
    bool can_reach_player_home(int32_t player, int32_t other);
    bool can_reach_marked_point(int32_t player);
    // Whether the player's home region reaches the point the invasion slot comes in at: a route
    // for the attacker (mode 0, the same region counting), or a ladder-only route (mode 2).
    bool can_reach_attack_point(int32_t player, int32_t attacker, int32_t slot);
    bool can_reach_attack_point_mode2(int32_t player, int32_t attacker, int32_t slot);
    // The searches that fill the point lists: each signpost's gathering tiles, the spread round
    // the siege AI's start point (the approach tiles), the places round the player's campground.
    void spread_points_from_siege_start();
    void search_from_home(int32_t player);
    // Whether the player's home region is shut off from every enemy's.
    bool is_sealed_from_enemies(int32_t player) const;
    bool has_signpost() const { return count_signposts() > 0; }

    // The per-tick counts that chimps and structures fill during a tick, and the figures derived
    // from them (player_counters.cpp).
    void reset_tick_counters();
    void update_statistics();

    // Peasants coming to the campground and leaving by the popularity (peasant_flow.cpp).
    void update_peasant_flow();
    void send_peasant_away(int32_t player);
    bool has_campground(int32_t player) const;
    // Sends a chimp to standing place place (1-based) of its owner's campground: -1 without a
    // campground, 0 when it stands there already, 1 when it must walk there.
    int32_t send_chimp_to_campground(int32_t row, int32_t place);
    bool is_active_player(int32_t player) const;

    // Popularity and the step figures that feed it, tax and bribes (popularity.cpp).
    void update_popularity();
    void compute_crowding();
    void set_ale_rates();
    void compute_work_rates();
    void count_churches();
    void tax_income_or_bribe();
    int32_t tax_amount(int32_t player, int32_t level, int32_t population) const;
    int32_t bribe_amount(int32_t player, int32_t level, int32_t population) const;
    // What the keep panel shows for a month at the level: 0 where the level takes no tax or
    // pays no bribe.
    int32_t tax_income_preview(int32_t player, int32_t level, int32_t population) const;
    int32_t bribe_cost_preview(int32_t player, int32_t level, int32_t population) const;
    int32_t ale_coverage_percent(int32_t player) const;
    // What each factor is worth to the popularity, as the step adds it and the panels and
    // reports show it: rations 0..4, kinds of food eaten, tax level 0..11, crowding percent,
    // religion and ale coverage percent.
    static int32_t ration_popularity(int32_t level);
    static int32_t variety_popularity(int32_t kinds);
    static int32_t tax_popularity(int32_t level);
    static int32_t crowding_popularity(int32_t crowding);
    static int32_t religion_popularity(int32_t coverage);
    static int32_t ale_popularity(int32_t coverage);
    // The apply steps of the tax and ration chores; the chore checked the level.
    void set_player_tax_level(int32_t player, int32_t level);
    void set_player_ration_level(int32_t player, int32_t level);

    // The keep household and hiring, families, chickens and drunkards (households.cpp), and the
    // stables' horses (stables.cpp).
    void assign_workers();
    void update_house_families();
    void update_granary_chickens();
    void spawn_drunkards_at_inn(int32_t inn);
    void count_stable_horses();
    // The player's free stable horses counted now, without storing them: what a button asks.
    int32_t free_stable_horses(int32_t player) const;
    // Gives the knight a horse: the stables row, or 0 when no stable has one left.
    int32_t take_stable_horse(int32_t player, int32_t chimp);
    // Whether the local player may start his economy: 1, 0 without a keep, -1 without a granary.
    int32_t has_keep_and_granary();
    // The plague's swarms: over the player's campground, then over `count` of his barracks,
    // stores and guilds picked at random (plague_swarms.cpp).
    void plague_structures(int32_t player, int32_t count);
    void spawn_insect_swarm(int32_t structure);

    // The player update, the calendar and the signals other machines show (player_update.cpp).
    void update();
    void advance_calendar(int32_t wrapped, int32_t step);
    void set_game_date(int32_t month, int32_t year);
    // The calendar stands still while the editor or a scenario event stops it and, in a game
    // without other machines, while the interface shows its notice that a keep is missing.
    bool calendar_held() const;
    void signal_gold_change();
    void signal_popularity_change();
    void start_trade_post_fly(int32_t player, int32_t a, int32_t b, int32_t c);

    // The market at its fixed prices, the goods it offers and the trader's visits (market.cpp).
    // Goods kinds outside 0..24 have no price.
    int32_t buy_price_of_five(int32_t kind) const;
    int32_t buy_price_per_unit(int32_t kind) const;
    int32_t buy_cost(int32_t kind, int32_t count) const;
    int32_t sell_price_per_unit(int32_t kind) const;
    int32_t sell_value(int32_t kind, int32_t count) const;
    int32_t sell_lot_size(int32_t player, int32_t kind) const;
    int32_t sell_lot_value(int32_t player, int32_t kind) const;
    bool is_market_goods_enabled(int32_t kind) const;
    bool market_goods_check() const;
    int32_t next_market_goods(int32_t kind) const;
    int32_t prev_market_goods(int32_t kind) const;
    void update_trader_visits();
    void set_trader_returning();
    void reset_trader_visit();
    // The cycle's state (0 waiting, 1 a trader on the map, 2 his business done), and the trade
    // post of the player he visits (0 none).
    int32_t trader_state() const;
    int32_t trader_post() const;
    int32_t next_trading_player(int32_t after) const;

    // Powers bought with power points (powers.cpp). The cost is 0 for a kind without a power.
    static int32_t power_cost(int32_t kind);
    void use_power(int32_t player, int32_t kind, int32_t tile);

    // Food eaten from the granaries and the warnings about it (food.cpp).
    void update_food();
    void count_food_kinds();
    // Spoken to the local player at most once in ten seconds of his own clock.
    void warn_storage_full(int32_t player);

    // The signposts' entry searches at map start (signpost_searches.cpp), and every player on
    // a team of his own (players.cpp).
    void seed_signpost_searches();
    void init_teams();

    // A loaded map or save brought up to the current version's layout, step by step by the
    // file's version, and the repairs every load gets (player_upgrade.cpp).
    void upgrade_old_save(int32_t file_version, int32_t current_version);
    // Forgets a lady or jester whose row now holds another chimp.
    void validate_consort_chimps();
    void upgrade_v122();
    void upgrade_v123();

    // Counts read back from a map or save, bounded so that loops over them stay in their tables.
    int32_t enemy_list_count(int32_t player) const;
    int32_t history_month_count() const;

    // Loss and attack records (loss_records.cpp): a chimp of the owner has died, or is struck.
    void record_kill(int32_t owner, int32_t row);
    void record_attack(int32_t owner, int32_t row);

    // Teams: equal team numbers; a number outside players 0..8 is on no team.
    bool same_team(int32_t a, int32_t b) const {
        if (a < 0 || a >= kPlayerRows || b < 0 || b >= kPlayerRows) return false;
        return game_state.team_of_player[size_t(a)] == game_state.team_of_player[size_t(b)];
    }
    // Nobody is player 0's enemy, nor is player 0 anybody's.
    bool are_enemies(int32_t a, int32_t b) const { return a != 0 && b != 0 && !same_team(a, b); }
    // The first other player 0..8 held by the computer on the player's team, 0 when none.
    int32_t team_ally_of(int32_t player) const;
    // Bit k stands for player k + 1 and is set when the chimp is hostile to that player; a chimp
    // without an owner is hostile to all.
    uint32_t chimp_team_mask(int32_t row) const;
    // Whether the held players whose lords live are all of one team (or none are left).
    bool single_team_left() const;

    // Belongings changing hands, each owning table in turn (player_assets.cpp).
    void transfer_player_assets(int32_t from, int32_t to);
    void swap_player_assets(int32_t a, int32_t b);
    void remove_player_assets(int32_t player);
    // Every other player's belongings pass to the player.
    void give_all_to_player(int32_t player);

    // group_fill holds two sets of ten fill counters. Groups 5 and 6 of a set share group 5's
    // counter, so the word of group 6 keeps the offset that separates them.
    int32_t& group_shift(int32_t player, int32_t set) {
        return records[size_t(player)].group_fill[size_t(6 + 10 * set)];
    }
    // Map-edge point i of signpost slot `slot`; (0, 0) past the points collected.
    TilePoint32 edge_point(int32_t slot, int32_t i) const {
        const size_t at = size_t(slot * kEdgePointsPerSlot + 2 * i);
        return {game_state.edge_points[at], game_state.edge_points[at + 1]};
    }
    int32_t& trader_entry_x() { return game_state.edge_points[0]; }
    int32_t& trader_entry_y() { return game_state.edge_points[1]; }
};

// The interface's shortage hint (a notice and a spoken warning of the kind); set at start-up by
// the interface, null while none is installed.
enum : int32_t {
    SHORTAGE_IRON = 1,
    SHORTAGE_PITCH = 2,
    SHORTAGE_GOLD = 3,
    SHORTAGE_WOOD_AND_STONE = 4,
    SHORTAGE_WOOD = 5,
    SHORTAGE_STONE = 6,
};
extern void (*notify_player_shortage)(int32_t mode, int32_t kind);
// Whether no human holds the player's slot.
bool slot_has_no_human(int32_t player);
// Asks the interface to redraw when a chimp of the local selection is lost; null while none is
// installed.
extern void (*selected_chimp_lost)();
// Told when gold is paid in to the local player, so that the interface redraws the gold it shows;
// set at start-up by the interface, a no-op until then.
extern void (*local_gold_paid)();
extern Players players;

// The gold a set-up game gives a human (or a computer lord) by starting resources 1..3 and
// handicap 1..5, before the third skirmish trail triples it; the set-up view shows it.
int32_t setup_start_gold(int32_t level, int32_t handicap, bool human);
// Whether the game is a mission of the third skirmish trail, which gives the computer lords more
// gold, more recruits and larger groups.
bool playing_third_trail_mission();
