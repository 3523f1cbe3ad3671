// The lords' recruiting and their troop registry: what each BUILD turn turns peasants into, and
// which troop group (a tribe kept in a registry slot with its serial) each new unit joins.
#include "ai/lord_army.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ai/ai_lords.h"
#include "chimps/chimp.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/world_map.h"

namespace {

// Key structure categories the recruits come from.
constexpr int32_t kBarracks = 5, kEngineersGuild = 9, kTunnellersGuild = 10, kMercenaries = 11;
constexpr int32_t kChurchType = 38;  // the monks' structure
constexpr int32_t kEarlyGameTicks = 4800;

bool valid_player(int32_t p) {
    return p >= 1 && p <= 8;
}

// The unit types in the order of their layout kinds 1..19.
constexpr std::array<int16_t, 19> kLayoutKindTypes = {
    CHIMP_ENGINEER,      CHIMP_MANGONEL,       CHIMP_BALLISTA,  CHIMP_TREBUCHET,
    CHIMP_ARAB_BALLISTA, CHIMP_ARCHER,         CHIMP_XBOWMAN,   CHIMP_SPEARMAN,
    CHIMP_PIKEMAN,       CHIMP_MACEMAN,        CHIMP_SWORDSMAN, CHIMP_KNIGHT,
    CHIMP_SLAVE,         CHIMP_SLINGER,        CHIMP_ASSASSIN,  CHIMP_ARAB_ARCHER,
    CHIMP_HORSE_ARCHER,  CHIMP_ARAB_SWORDSMAN, CHIMP_GRENADIER,
};

// The first registry slot of each layout kind 0..19; 0 for kinds without groups.
constexpr std::array<int16_t, 20> kLayoutBaseSlot = {0,  70,  0,   0,   0,  0,   20, 30,  80,  120,
                                                     90, 130, 140, 100, 40, 150, 50, 110, 160, 60};

// Per attack kind 10..20: the slot its groups start at and the personality ints of its limit
// and spread (-1: a fixed limit or a single slot).
struct AttackKindRow {
    int16_t slot;
    int16_t type;        // fixed unit type, or 0 when a personality int names it
    int16_t type_int;    // -1 with a fixed type
    int16_t limit_int;   // the most units of the kind
    int16_t spread_int;  // -1 for one slot
};
// The row for a kind is at kind - 10: kind 16 reads row 6, so its groups start at slot 15, ints
// 151 and 152 give its type and limit, and int 153 its spread. The last row names no type at all,
// because army_kind_type cycles through ints 162..165 for kind 20.
constexpr std::array<AttackKindRow, 11> kAttackKinds = {{
    {18, CHIMP_ENGINEER, -1, 143, -1},
    {17, 0, 144, 145, -1},
    {11, CHIMP_ASSASSIN, -1, 148, -1},
    {12, 0, 146, 147, -1},
    {13, CHIMP_LADDERMAN, -1, 149, -1},
    {14, CHIMP_TUNNELER, -1, 150, -1},
    {15, 0, 151, 152, 153},
    {186, 0, 154, 155, 156},
    {189, 0, 157, 158, -1},
    {190, 0, 159, 160, 161},
    {192, 0, -1, 166, 167},
}};

const AttackKindRow& attack_row(int32_t kind) {
    return kAttackKinds[size_t(std::clamp(kind, kFirstAttackKind, kLastAttackKind) - 10)];
}

// Shooters stand in slot 0 when the layout has no place of their kind; everyone else in slot 1.
bool is_slot0_type(int32_t type) {
    // Pikemen, swordsmen and Arab swordsmen are ranked with the shooters here; the test is this
    // list and not whether a unit shoots.
    switch (type) {
        case CHIMP_ARCHER:
        case CHIMP_XBOWMAN:
        case CHIMP_PIKEMAN:
        case CHIMP_SWORDSMAN:
        case CHIMP_ARAB_ARCHER:
        case CHIMP_GRENADIER:
        case CHIMP_ARAB_SWORDSMAN:
            return true;
        default:
            return false;
    }
}

// The type a unit counts as: a peasant on his way to a new type counts as that type.
int32_t effective_type(const Chimp& c) {
    return c.type == CHIMP_PEASANT && c.new_type != 0 ? c.new_type : c.type;
}

// Reads an eight-entry list in turn and starts over at a zero entry or after the eighth. Entries
// 5, 7, 0 give 5, 7, 5, 7. The cursor belongs to the caller and is left one past the entry
// returned; an empty list gives type 0, which make_unit refuses.
int32_t wrapped_list_entry(int32_t player, int32_t first_int, int32_t& cursor) {
    if (cursor < 0 || cursor >= 8 || lord_int(player, first_int + cursor) == 0) cursor = 0;
    const int32_t type = lord_int(player, first_int + cursor);
    ++cursor;
    return type;
}

// Units hired for gold rather than recruited with weapons.
bool hired_for_gold(int32_t type) {
    // Rests on the order of the unit types: those hired for gold must start at CHIMP_ARAB_ARCHER,
    // with no recruited type above it. recruit_building relies on the same order.
    return type == CHIMP_ENGINEER || type == CHIMP_LADDERMAN || type == CHIMP_TUNNELER ||
           type == CHIMP_MONK || type >= CHIMP_ARAB_ARCHER;
}

// Where the type is made: the structure row, 0 when the player has none.
int32_t recruit_building(int32_t player, int32_t type) {
    const auto& keys = players[player].key_structures;
    if (type == CHIMP_ENGINEER || type == CHIMP_LADDERMAN) return keys[kEngineersGuild].structure;
    if (type == CHIMP_TUNNELER) return keys[kTunnellersGuild].structure;
    if (type == CHIMP_MONK) return first_structure_of_type(player, kChurchType);
    if (type >= CHIMP_ARAB_ARCHER) return keys[kMercenaries].structure;
    return keys[kBarracks].structure;
}

// One recruit or hire; the new unit's row, 0 on failure (the reason in recruit_failure).
int32_t make_unit(int32_t player, int32_t type) {
    const int32_t building = recruit_building(player, type);
    if (building == 0 || type == 0) return 0;
    return hired_for_gold(type) ? chimp_table.hire_unit_for_gold(type, building, player, 0)
                                : chimp_table.recruit_soldier(type, building, player, 0);
}

// A recruit that failed for want of goods asks the market for them.
void request_missing_goods(int32_t player, int32_t amount) {
    if (chimp_table.recruit_failure != RECRUIT_NO_GOODS || lord_int(player, 39) <= 0) return;
    const int32_t kind = chimp_table.missing_goods;
    // The amount is set and not added, so a want that repeats turn after turn does not pile up
    // orders.
    if (kind > 0 && kind < GOODS_KIND_COUNT) players[player].ai_buy_requests[size_t(kind)] = amount;
}

bool layout_stage_one(int32_t player) {
    const PlayerRecord& r = players[player];
    // build_plan_from_layout starts the index at 1, so this holds until the index moves on,
    // provided the entry at index 1 is set.
    return r.ai_pause_index == 1 && r.ai_pause_points[1] != 0;
}

int32_t layout_positions(int32_t player, int32_t kind) {
    return layout_position_count(player, kind);
}

}  // namespace

// ---- Shared questions ----

int32_t lord_int(int32_t player, int32_t n) {
    // An int out of range reads as 0, which covers the -1 entries in kAttackKinds as well.
    if (n < 0 || n >= kPersonalityInts) return 0;
    return ai_lords.personality(player)[size_t(n)];
}

int32_t layout_position_count(int32_t player, int32_t kind) {
    if (!valid_player(player) || kind < 0 || kind >= kLayoutKinds) return 0;
    // The counts follow the ten places of each kind, so kind k's count is at kLayoutKinds * 10 +
    // k. Clamped to 0..10, it can bound a loop over the places.
    return std::clamp(players[player].ai_layout_positions[size_t(kLayoutKinds * 10 + kind)], 0, 10);
}

int32_t layout_position_tile(int32_t player, int32_t kind, int32_t i) {
    if (!valid_player(player) || kind < 0 || kind >= kLayoutKinds || i < 0 || i >= 10) return 0;
    return players[player].ai_layout_positions[size_t(kind * 10 + i)];
}

int32_t lord_slot_row(int32_t player, int32_t slot) {
    if (!valid_player(player) || slot < 0 || slot >= LORD_SLOTS) return 0;
    const PlayerRecord& r = players[player];
    const int32_t row = r.ai_group_tribes[size_t(slot)];
    if (row <= 0 || row >= kTribeRows) return 0;
    // A tribe row can be freed and handed to another tribe while the slot still names it. The
    // stored serial tells the two apart, and a slot with a stale serial counts as empty.
    return tribe_table.tribe_has_serial(row, r.ai_group_tribe_serials[size_t(slot)]) ? row : 0;
}

void set_lord_slot(int32_t player, int32_t slot, int32_t row) {
    if (!valid_player(player) || slot < 0 || slot >= LORD_SLOTS) return;
    PlayerRecord& r = players[player];
    r.ai_group_tribes[size_t(slot)] = int16_t(row);
    r.ai_group_tribe_serials[size_t(slot)] = row > 0 ? tribe_table.rows[size_t(row)].serial : 0;
}

void clear_lord_slot(int32_t player, int32_t slot) {
    set_lord_slot(player, slot, 0);
}

bool unit_is_live(int32_t row) {
    if (!ChimpTable::valid_row(row)) return false;
    const Chimp& c = chimp_table[row];
    return c.status == CHIMP_STATUS_ALIVE && c.dying == 0;
}

bool campground_of(int32_t player, int32_t& x, int32_t& y) {
    if (!valid_player(player)) return false;
    const KeyStructureSlot& s = players[player].key_structures[kCampgroundSlot];
    x = s.x;
    y = s.y;
    return s.structure != 0;
}

int32_t campground_distance(int32_t a, int32_t b) {
    const KeyStructureSlot& s = players[a].key_structures[kCampgroundSlot];
    const KeyStructureSlot& t = players[b].key_structures[kCampgroundSlot];
    // The larger of the two offsets: campgrounds at (10, 10) and (14, 30) are 20 apart. Player
    // numbers are not checked here.
    return std::max(std::abs(s.x - t.x), std::abs(s.y - t.y));
}

int32_t first_structure_of_type(int32_t player, int32_t type) {
    for (int32_t row = 1; row < kStructureRows; ++row) {
        const Structure& s = structure_table[row];
        if (s.state != STRUCT_STATE_FREE && s.owner == player && s.type == type) return row;
    }
    return 0;
}

void move_chimp_to_tribe(int32_t chimp, int32_t tribe) {
    Chimp& c = chimp_table[chimp];
    // Belonging already is enough only while the tribe is in use. Otherwise the unit leaves its
    // old tribe first, so that it is not a member of two at once.
    if (c.tribe == tribe && tribe_table.in_use(tribe)) return;
    if (c.tribe > 0) tribe_table.remove_chimp_from_tribe(chimp, c.tribe);
    tribe_table.add_chimp_to_tribe(chimp, tribe);
}

int32_t fresh_slot_tribe(int32_t player, int32_t slot) {
    const int32_t row = tribe_table.alloc_tribe_from_top(player);
    if (row > 0) set_lord_slot(player, slot, row);
    return row;
}

// Spreads units over n slots from base. The first empty slot gets a new tribe at once; when all
// are filled, the tribe with the fewest members is chosen and a tie goes to the lower slot.
// Members of 4, 2 and 2 give the second slot's tribe. With n at 0 or less the result is 0.
int32_t lord_walk_slots(int32_t player, int32_t base, int32_t n) {
    int32_t best = 0, fewest = 1000;
    for (int32_t slot = base; slot < base + n && slot < LORD_SLOTS; ++slot) {
        const int32_t row = lord_slot_row(player, slot);
        if (row == 0) return fresh_slot_tribe(player, slot);
        const int32_t members = tribe_table.member_count(row);
        if (members < fewest) {
            fewest = members;
            best = row;
        }
    }
    return best;
}

// ---- Slot lookups ----

int32_t AiLords::slot_tribe(int32_t player, int32_t slot) {
    const int32_t row = lord_slot_row(player, slot);
    return row != 0 ? row : fresh_slot_tribe(player, slot);
}

int32_t AiLords::group_tribe(int32_t player, int32_t, int32_t kind) {
    const AttackKindRow& k = attack_row(kind);
    // A spread of 0 or 1 means one slot; from 2 up the units are shared out over neighbouring
    // slots.
    const int32_t spread = k.spread_int < 0 ? 1 : lord_int(player, k.spread_int);
    if (spread >= 2) return lord_walk_slots(player, k.slot, spread);
    return slot_tribe(player, k.slot);
}

int32_t AiLords::layout_group_tribe(int32_t player, int32_t kind) {
    if (kind < 1 || kind >= 20 || kLayoutBaseSlot[size_t(kind)] == 0) return 0;
    // One group for each place, up to ten, which keeps the groups inside the ten slots between
    // bases: four archer places use slots 20..23.
    int32_t n = std::min(layout_positions(player, kind), 10);
    // Spearmen, macemen and horse archers are held to the number of groups in int 69 as well. At 0
    // the walk finds no slot, and the unit joins no group.
    if (kind == 8 || kind == 10 || kind == 17) n = std::min(n, lord_int(player, 69));
    return lord_walk_slots(player, kLayoutBaseSlot[size_t(kind)], n);
}

int32_t AiLords::extra_defender_tribe(int32_t player, int32_t count) {
    return lord_walk_slots(player, LORD_SLOT_EXTRA_DEFENDERS,
                           std::clamp(count, 0, LORD_SLOT_RAIDERS - LORD_SLOT_EXTRA_DEFENDERS));
}

int32_t layout_kind_of_type(int32_t type) {
    int32_t kind = 0;
    for (size_t i = 0; i < kLayoutKindTypes.size(); ++i)
        if (kLayoutKindTypes[i] == type) kind = int32_t(i) + 1;
    return kind;
}

int32_t ai_layout_kind_of(int32_t player, int32_t chimp, bool stage_flag) {
    const int32_t type = effective_type(chimp_table[chimp]);
    int32_t kind = layout_kind_of_type(type);
    const bool shooter = type == CHIMP_ARCHER || type == CHIMP_XBOWMAN ||
                         type == CHIMP_ARAB_ARCHER || type == CHIMP_SLINGER ||
                         type == CHIMP_GRENADIER;
    // While layout_stage_one holds, shooters take the places of kind 13 if the layout has some,
    // except with SK_CALIPH; assign_layout_defender then groups them under kind 13 too.
    if (stage_flag && shooter && layout_stage_one(player) &&
        players[player].ai_lord - 1 != SK_CALIPH && layout_positions(player, 13) > 0)
        kind = 13;
    return kind;
}

// ---- Joining ----

void AiLords::assign_layout_defender(int32_t chimp) {
    Chimp& c = chimp_table[chimp];
    const int32_t p = c.player;
    // The role is set before a tribe is looked for and stays even if none is found.
    c.ai_role = LORD_GROUP_LAYOUT;
    const int32_t kind = ai_layout_kind_of(p, chimp, true);
    int32_t tribe = 0;
    if (kind > 0 && layout_positions(p, kind) > 0) {
        tribe = layout_group_tribe(p, kind);
    } else {
        tribe = slot_tribe(p, is_slot0_type(effective_type(c)) ? LORD_SLOT_LAYOUT_SHOOTERS
                                                               : LORD_SLOT_LAYOUT_OTHERS);
    }
    if (tribe > 0) move_chimp_to_tribe(chimp, tribe);
}

void AiLords::assign_extra_defender(int32_t chimp) {
    Chimp& c = chimp_table[chimp];
    c.ai_role = LORD_GROUP_EXTRA;
    const int32_t tribe = extra_defender_tribe(c.player, lord_int(c.player, 93));
    if (tribe > 0) move_chimp_to_tribe(chimp, tribe);
}

void AiLords::assign_raider(int32_t chimp) {
    Chimp& c = chimp_table[chimp];
    const int32_t tribe = raider_tribe(c.player, chimp);
    // Unlike the other joins, the role waits for a tribe: a raider without one keeps the role he
    // had.
    if (tribe == 0) return;
    c.ai_role = LORD_GROUP_RAIDER;
    move_chimp_to_tribe(chimp, tribe);
}

void AiLords::assign_moat_digger(int32_t chimp) {
    Chimp& c = chimp_table[chimp];
    c.ai_role = LORD_GROUP_MOAT;
    const int32_t tribe = slot_tribe(c.player, LORD_SLOT_MOAT_DIGGERS);
    if (tribe == 0) return;
    move_chimp_to_tribe(chimp, tribe);
    // The stance belongs to the whole tribe and is set again with each digger who joins.
    tribe_table.rows[size_t(tribe)].stance = 1;
}

void AiLords::put_chimp_in_group(int32_t chimp, int32_t kind) {
    if (!ChimpTable::valid_row(chimp)) return;
    Chimp& c = chimp_table[chimp];
    if (!valid_player(c.player) || players[c.player].ai_lord == 0) return;
    c.ai_role = int16_t(kind);
    if (kind < kFirstAttackKind || kind > kLastAttackKind) return;
    const int32_t tribe = group_tribe(c.player, chimp, kind);
    if (tribe > 0) move_chimp_to_tribe(chimp, tribe);
}

// ---- Recruit mode ----

void AiLords::update_recruit_mode(int32_t player, int32_t full) {
    // The ARMY turns' update is for the third trail's missions only; elsewhere the mode changes
    // once a month.
    if (!valid_player(player) || (!full && !playing_third_trail_mission())) return;
    PlayerRecord& r = players[player];
    const int32_t gold = r.goods[GOODS_GOLD];
    int32_t score = gold < 200 ? 0 : gold < 2000 ? 1 : 2;
    score += r.pop >= 40 ? 2 : r.pop >= 15 ? 1 : 0;
    score += r.food_in_store >= 200 ? 2 : r.food_in_store >= 20 ? 1 : 0;
    const int32_t units = r.ai_defender_units + r.ai_raider_units + r.ai_attack_army;
    score += units >= 40 ? 4 : units >= 8 ? 2 : 0;
    r.ai_threat_score = score;

    // Gold 1500, 50 people, 10 food and 9 units score 1 + 2 + 0 + 2 = 5, so stage 0. Scores up to
    // 2 give stage 1 and from 8 up stage 2; the first layout stage overrides them with 1.
    int32_t stage = score <= 2 ? 1 : score <= 7 ? 0 : 2;
    if (layout_stage_one(player)) stage = 1;
    r.ai_stage = stage;

    const int32_t w0 = lord_int(player, 74 + stage);
    const int32_t w1 = lord_int(player, 77 + stage);
    const int32_t w2 = lord_int(player, 80 + stage);
    int32_t mode = 0;
    if (w0 + w1 + w2 > 0) {
        // Weights 50, 30 and 20 make 0..49 defenders, 50..79 raiders and 80..99 the attack army.
        // The draw is used up in the early game too, though the mode is then 0 whatever it says.
        const int32_t roll = random_table.secondary_value % (w0 + w1 + w2);
        random_table.next_secondary();
        if (game_session.turn < kEarlyGameTicks || roll < w0)
            mode = 0;
        else
            mode = roll < w0 + w1 ? 1 : 2;
    } else {
        mode = full == 1 ? 1 : 0;
    }
    // Defenders or raiders already at their full number give way to the attack army.
    if (mode == 0 && r.ai_defender_units >= lord_int(player, 92)) mode = 2;
    if (mode == 1 && r.ai_raider_units >= raider_size(player, player)) mode = 2;
    r.ai_recruit_mode = mode;
    if (full) handle_siege_and_crisis(player);
}

// ---- Recruits ----

namespace {

// The guard or the response group's recruit; the personality ints of its size and type.
void recruit_standing_group(AiLords& lords, int32_t player, int32_t size_int, int32_t type_int,
                            int32_t count, int32_t extra, int32_t slot, int16_t word) {
    PlayerRecord& r = players[player];
    const int32_t size = lord_int(player, size_int);
    // A negative size switches the group off, extra or not. Otherwise recruiting stops at size +
    // extra, and it needs a peasant at the campground and ai_rich set.
    if (size < 0 || count >= size + extra || r.peasants_at_campground <= 0 || r.ai_rich == 0)
        return;
    const int32_t type = lord_int(player, type_int);
    // These come from the guilds, which the choice of building below does not cover.
    if (type == CHIMP_ENGINEER || type == CHIMP_LADDERMAN || type == CHIMP_TUNNELER) return;
    const int32_t building = type >= CHIMP_ARAB_ARCHER ? r.key_structures[kMercenaries].structure
                                                       : r.key_structures[kBarracks].structure;
    if (building == 0 || type <= 0) return;
    const int32_t unit = type >= CHIMP_ARAB_ARCHER
                             ? chimp_table.hire_unit_for_gold(type, building, player, 0)
                             : chimp_table.recruit_soldier(type, building, player, 0);
    if (unit == 0) {
        request_missing_goods(player, lord_int(player, 39));
        return;
    }
    chimp_table[unit].ai_role = word;
    const int32_t tribe = lords.slot_tribe(player, slot);
    if (tribe > 0) move_chimp_to_tribe(unit, tribe);
}

}  // namespace

void AiLords::recruit_troops(int32_t player) {
    if (!valid_player(player)) return;
    const PlayerRecord& r = players[player];
    // The guard grows by one for every two attacks suffered: after 5 attacks it may hold 2 more
    // than int 83.
    recruit_standing_group(*this, player, 83, 84, r.ai_group6_units, r.attacks_suffered / 2,
                           LORD_SLOT_GUARD, LORD_GROUP_GUARD);
}

void AiLords::recruit_response_troops(int32_t player) {
    if (!valid_player(player)) return;
    recruit_standing_group(*this, player, 85, 86, players[player].ai_group7_units, 0,
                           LORD_SLOT_RESPONSE, LORD_GROUP_RESPONSE);
}

void AiLords::recruit_army(int32_t player) {
    if (!valid_player(player)) return;
    PlayerRecord& r = players[player];
    // Ints 89..91 hold the pace of stages 0..2.
    const int32_t pace = lord_int(player, 89 + std::clamp(r.ai_stage, 0, 2));
    const bool third_trail = playing_third_trail_mission();
    // Pace 3 lets two calls pass and acts on the third; pace 0 acts on each call, with two units
    // instead of one. A siege skips the pacing, asks for four units and leaves the counter alone.
    int32_t n = (pace != 0 ? 1 : 2) + (third_trail ? 1 : 0);
    const bool besieged = r.ai_besieged > 0;
    if (besieged) {
        n = 4;
    } else {
        if (++r.ai_recruit_pace < pace) return;
        r.ai_recruit_pace = 0;
    }
    if (r.peasants_at_campground <= 0 || r.ai_rich == 0) return;
    const int32_t mode = r.ai_recruit_mode;
    if (mode == 0) {
        int32_t most = lord_int(player, 92);
        // With int 92 at 30 the limit is 40 on the third trail, and 160 when he is besieged there
        // as well.
        if (third_trail) most = most * 4 / 3;
        if (besieged) most *= 4;
        if (r.ai_defender_units >= most) return;
    } else if (mode == 1) {
        if (r.ai_raider_units >= raider_size(player, player)) return;
    } else if (r.ai_attack_state != AI_ATTACK_IDLE) {
        return;
    }
    const int32_t diggers_wanted = lord_int(player, 87);
    bool moat = false;
    if (diggers_wanted > 0 && world_map.count_open_moat_sites(player) > 0) {
        const int32_t diggers = lord_slot_row(player, LORD_SLOT_MOAT_DIGGERS);
        // Diggers are wanted while moat sites are open and their group is missing or short of int
        // 87.
        moat = diggers == 0 || tribe_table.member_count(diggers) < diggers_wanted;
    }
    for (int32_t i = 0; i < n; ++i) {
        // An odd value drops the digging for the rest of this call. The table is not advanced
        // here, so the value changes between rounds only if something else draws.
        if (moat && (random_table.secondary_value & 1) != 0) moat = false;
        int32_t type = 0, kind = 0;
        if (moat) {
            type = lord_int(player, 88);
        } else if (mode == 0) {
            type = wrapped_list_entry(player, 97, r.ai_defender_type_cursor);
        } else if (mode == 1) {
            type = wrapped_list_entry(player, 107, r.ai_raider_type_cursor);
        } else {
            kind = choose_army_kind(player);
            type = army_kind_type(player, kind);
        }
        const int32_t unit = make_unit(player, type);
        // The first failure ends the call. Under siege the order is for 5 instead of int 39's
        // amount, provided int 39 is above 0.
        if (unit == 0) {
            request_missing_goods(player, besieged ? 5 : lord_int(player, 39));
            return;
        }
        // Defenders fill the layout up to int 96, and the rest become extra defenders, up to the
        // limit tested above.
        if (moat)
            assign_moat_digger(unit);
        else if (mode == 0 && r.ai_defender_units < lord_int(player, 96))
            assign_layout_defender(unit);
        else if (mode == 0)
            assign_extra_defender(unit);
        else if (mode == 1)
            assign_raider(unit);
        else
            put_chimp_in_group(unit, kind);
    }
}

int32_t AiLords::choose_army_kind(int32_t player) {
    const PlayerRecord& r = players[player];
    const int32_t target = r.ai_target_player;
    const int32_t target_moats = valid_player(target) ? players[target].unfinished_moat_sites : 0;
    std::array<int32_t, 11> open{};
    int32_t m = 0;
    for (int32_t kind = kFirstAttackKind; kind <= kLastAttackKind; ++kind) {
        const AttackKindRow& k = attack_row(kind);
        int32_t limit = lord_int(player, k.limit_int);
        if (limit == 0) continue;
        // Engineers are held to four per attack number, so attack 2 allows at most 8.
        if (kind == 10) limit = std::min(limit, 4 * r.ai_attack_number);
        // Kind 11 is left out unless the target has more than five unfinished moat sites; without
        // a valid target the number is 0.
        if (kind == 11 && target_moats <= 5) continue;
        if (r.ai_army_counts[size_t(kind - 10)] < limit) open[size_t(m++)] = kind;
    }
    // With no kind open the last kind goes on growing past its limit, and no draw is used.
    if (m == 0) return kLastAttackKind;
    const int32_t pick = random_table.secondary_value % m;
    random_table.next_secondary();
    return open[size_t(pick)];
}

int32_t AiLords::army_kind_type(int32_t player, int32_t kind) {
    const AttackKindRow& k = attack_row(kind);
    if (kind == kLastAttackKind) {
        int32_t& cursor = players[player].ai_kind20_type_cursor;
        // Four ints, 162..165, are used in turn, starting over at a zero entry or after the
        // fourth.
        if (cursor < 0 || cursor > 3 || lord_int(player, 162 + cursor) == 0) cursor = 0;
        return lord_int(player, 162 + cursor++);
    }
    return k.type != 0 ? k.type : lord_int(player, k.type_int);
}

void AiLords::assign_defenders(int32_t player) {
    if (!valid_player(player) || players[player].ai_group0_units <= 0) return;
    const int32_t end = chimp_table.scan_end();
    for (int32_t row = 1; row < end; ++row) {
        const Chimp& c = chimp_table[row];
        // Takes units without a role; both assign calls below give them one, so the next pass
        // leaves them alone.
        if (c.player != player || c.fighter == 0 || c.ai_role != LORD_GROUP_NONE ||
            !unit_is_live(row))
            continue;
        // Siege engines, engineers, tunnellers and the lord himself are not sent to the layout's
        // places.
        switch (c.type) {
            case CHIMP_TUNNELER:
            case CHIMP_ENGINEER:
            case CHIMP_CATAPULT:
            case CHIMP_TREBUCHET:
            case CHIMP_MANGONEL:
            case CHIMP_LORD:
            case CHIMP_SIEGE_TOWER:
            case CHIMP_BATTERING_RAM:
            case CHIMP_PORTABLE_SHIELD:
            case CHIMP_BALLISTA:
            case CHIMP_ARAB_BALLISTA:
                continue;
            default:
                break;
        }
        // Just archers and crossbowmen are kept from digging here; other units that can dig join
        // the diggers whenever int 87 is not 0, without regard to how many there are already.
        const bool shooter = c.type == CHIMP_ARCHER || c.type == CHIMP_XBOWMAN;
        if (lord_int(player, 87) != 0 && !shooter && c.moat_digger != 0)
            assign_moat_digger(row);
        else
            assign_layout_defender(row);
    }
}
