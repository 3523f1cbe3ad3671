// The lords' home groups: the structures they guard and raid, the raiders' groups, and whether
// a group is busy or can walk to a tile.
#include <algorithm>
#include <span>
#include <string>

#include "ai/ai_lords.h"
#include "ai/lord_army.h"
#include "ai/lord_messages.h"
#include "ai/structure_checks.h"
#include "chimps/chimp.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// Serves both as the table length and as the rank of a type that is not listed. The three tables
// below hold the same 46 types in different orders, so the choice of table changes which structure
// wins but not whether one is found. When adding a type, add it to all three and raise this
// number; an array left short is padded with zeros, and type 0 would then count as listed.
constexpr int32_t kPriorityLength = 46;
using PriorityTable = std::array<int16_t, kPriorityLength>;

// Structure types by how much a lord wants them: raw materials first, food first, military first.
constexpr PriorityTable kRawFirst = {
    20, 5, 6,  30, 31, 32, 33, 3,  4,  19, 1,  26,  11,  35,  36, 37, 38, 28, 34, 22, 23, 24, 25,
    8,  9, 12, 13, 14, 15, 16, 17, 18, 70, 27, 100, 101, 103, 65, 66, 62, 63, 92, 93, 95, 97, 98};
constexpr PriorityTable kFoodFirst = {
    32, 33, 30, 31, 19, 17, 18, 34, 22, 26, 3,  4,   20,  5,   6,  1,  11, 35, 36, 37, 38, 28, 23,
    24, 25, 8,  9,  12, 13, 14, 15, 16, 70, 27, 100, 101, 103, 65, 66, 62, 63, 92, 93, 95, 97, 98};
constexpr PriorityTable kMilitaryFirst = {
    19, 11, 36, 37, 38, 35, 28, 24, 25, 26, 34, 12, 13, 14, 15, 16, 17, 18, 22, 23, 100, 101, 103,
    65, 66, 62, 63, 92, 93, 95, 97, 98, 8,  9,  1,  27, 70, 20, 5,  6,  30, 31, 32, 33,  3,   4};

// Where the type stands in the table; kPriorityLength when it is not listed.
int32_t priority_of(const PriorityTable& table, int32_t type) {
    const auto it = std::find(table.begin(), table.end(), int16_t(type));
    return int32_t(it - table.begin());
}

// Player numbers run from 1 to 8, so 0 can stand for no target or no ally and fails this test.
bool valid_player(int32_t p) {
    return p >= 1 && p <= 8;
}

// The clamp keeps loops over ai_structure_list inside the array even if the stored count is
// negative or too large.
int32_t list_count(int32_t player) {
    return std::clamp(players[player].ai_structure_count, 0, int32_t(kLordStructureList));
}

// The listed structure whose type comes first in the table; the first listed on ties.
int32_t best_listed(int32_t player, const PriorityTable& table) {
    const PlayerRecord& r = players[player];
    // Starting at the rank of an unlisted type means such a type cannot win, so a list holding
    // only unlisted types gives 0, the same as an empty list.
    int32_t best = 0, best_rank = kPriorityLength;
    for (int32_t i = 0; i < list_count(player); ++i) {
        const int32_t row = r.ai_structure_list[size_t(i)];
        if (row <= 0 || row >= kStructureRows) continue;
        const int32_t rank = priority_of(table, structure_table[row].type);
        if (rank < best_rank) best_rank = rank, best = row;
    }
    return best;
}

// The raider classes: slot 180 + class by the unit's type.
int32_t raider_class(int32_t type) {
    // The result is added to LORD_SLOT_RAIDERS, and run_raiders walks the same six classes, so a
    // new class needs its loop bound raised too. Types without a class give -1, which raider_tribe
    // turns into tribe 0.
    switch (type) {
        case CHIMP_KNIGHT:
            return 0;
        case CHIMP_HORSE_ARCHER:
            return 1;
        case CHIMP_ARCHER:
        case CHIMP_XBOWMAN:
        case CHIMP_ARAB_ARCHER:
        case CHIMP_SLINGER:
        case CHIMP_GRENADIER:
            return 2;
        case CHIMP_SPEARMAN:
        case CHIMP_MACEMAN:
        case CHIMP_MONK:
        case CHIMP_SLAVE:
        case CHIMP_ASSASSIN:
            return 3;
        case CHIMP_PIKEMAN:
        case CHIMP_SWORDSMAN:
        case CHIMP_ARAB_SWORDSMAN:
            return 4;
        case CHIMP_CATAPULT:
        case CHIMP_SIEGE_TOWER:
        case CHIMP_BATTERING_RAM:
        case CHIMP_PORTABLE_SHIELD:
        case CHIMP_ARAB_BALLISTA:
            return 5;
        default:
            return -1;
    }
}

}  // namespace

// Builds the list that the guards and raiders choose from. It does nothing in a single-player
// game, so there the choosers see only what was put in the list by other means. Burning structures
// are passed over, and once the list is full further rows are dropped silently.
void ai_register_structure(int32_t row) {
    if (net_session.net_mode == NET_MODE_SINGLE || !structure_table.is_row(row)) return;
    const Structure& s = structure_table[row];
    if (!valid_player(s.owner) || s.burning != 0) return;
    PlayerRecord& r = players[s.owner];
    if (r.ai_structure_count < 0 || r.ai_structure_count >= kLordStructureList) return;
    // The handlers register their row every tick; only a row not listed yet is new.
    const auto listed = std::span(r.ai_structure_list).first(size_t(r.ai_structure_count));
    if (std::find(listed.begin(), listed.end(), int16_t(row)) != listed.end()) return;
    r.ai_structure_list[size_t(r.ai_structure_count++)] = int16_t(row);
}

int32_t AiLords::best_own_structure(int32_t player) {
    return valid_player(player) ? best_listed(player, kRawFirst) : 0;
}

// Here player is the one being raided, since the choice is made from his list. The low three bits
// of the random value weight the table: 0 and 1 give military, 2 and 3 food, 4 to 7 raw materials,
// so raw materials come up half the time. The random value is only read, not advanced, so calls
// made before it next changes use the same table.
int32_t AiLords::pick_raid_target(int32_t player) {
    if (!valid_player(player)) return 0;
    const int32_t r = random_table.secondary_value & 7;
    return best_listed(player, r <= 1 ? kMilitaryFirst : r <= 3 ? kFoodFirst : kRawFirst);
}

// Spreads the groups over the list and shifts them on with each call. With 10 structures, 3 groups
// and the cursor at 3, step is 3: group 0 moves the cursor to 4 and starts at 4, group 1 moves it
// to 5 and starts at 8, group 2 moves it to 6 and starts at 12 % 10 = 2.
int32_t AiLords::rotating_own_structure(int32_t player, int32_t i) {
    if (!valid_player(player)) return 0;
    const int32_t groups = lord_int(player, 93);
    const int32_t count = list_count(player);
    if (groups <= 0 || count == 0) return 0;
    PlayerRecord& r = players[player];
    const int32_t step = count / groups;
    // The cursor moves once per call, not once per round of groups. It also restarts at 0 when the
    // list has become shorter than the cursor.
    if (++r.ai_structure_cursor >= count || r.ai_structure_cursor < 0) r.ai_structure_cursor = 0;
    const int32_t from = (i * step + r.ai_structure_cursor) % count;
    // Looks at each listed row once from the starting place, wrapping round, so an unlisted type
    // at the start only delays the choice. Only a list without one usable row gives 0.
    for (int32_t k = 0; k < count; ++k) {
        const int32_t row = r.ai_structure_list[size_t((from + k) % count)];
        if (row > 0 && row < kStructureRows &&
            priority_of(kRawFirst, structure_table[row].type) < kPriorityLength)
            return row;
    }
    return 0;
}

// The row comes back without a check of its type or range; go_to_structure tests it before use.
int32_t AiLords::random_structure_of(int32_t player) {
    if (!valid_player(player)) return 0;
    const int32_t count = list_count(player);
    if (count == 0) return 0;
    const int32_t row =
        players[player].ai_structure_list[size_t(random_table.secondary_value % count)];
    // The generator advances after the value is used, so the next caller gets a different draw. An
    // empty list returns earlier and leaves it untouched.
    random_table.next_secondary();
    return row;
}

// The base size comes from the settings of lord, the bonus from player. On the third trail the
// size grows by a third, rounded down: 10 becomes 13.
int32_t AiLords::raider_size(int32_t lord, int32_t player) {
    if (!valid_player(player)) return 0;
    const int32_t size = lord_int(lord, 105) + players[player].ai_raider_bonus;
    return playing_third_trail_mission() ? size * 4 / 3 : size;
}

int32_t AiLords::raider_tribe(int32_t player, int32_t chimp) {
    const Chimp& c = chimp_table[chimp];
    // A peasant with new_type set is classed by that type, so he finds his raiding group before
    // his own type has changed.
    const int32_t type = c.type == CHIMP_PEASANT && c.new_type != 0 ? c.new_type : c.type;
    const int32_t k = raider_class(type);
    return k < 0 ? 0 : slot_tribe(player, LORD_SLOT_RAIDERS + k);
}

// Striking counts in all cases. The busy share is left out only when i is 1, and the unsettled
// share counts only when strict is set. Each share must exceed 10 percent, so a few stragglers do
// not hold up the whole group. A tribe not in use is not busy.
bool AiLords::group_busy(int32_t tribe, int32_t i, int32_t strict) {
    const Tribe* t = tribe_table.in_use(tribe);
    if (!t) return false;
    if ((t->unsettled_percent > 10 && strict) || (t->busy_percent > 10 && i != 1)) return true;
    return t->striking_percent > 10;
}

// Judges the whole group by its leader: the route is looked up from his region to the tile's
// region. No leader, a tile outside the map or region 0 at either end counts as unreachable.
bool AiLords::can_reach_tile(int32_t tribe, int32_t tile) {
    const int32_t leader = tribe_table.tribe_leader(tribe);
    if (leader == 0 || tile <= 0 || tile >= kTileCount) return false;
    const Chimp& l = chimp_table[leader];
    const int32_t from = world_map.region_layer[size_t(l.tile_index)];
    const int32_t to = world_map.region_layer[size_t(tile)];
    if (from == 0 || to == 0) return false;
    return map_search.next_region_on_route(l.player, from, to, 1) != 0;
}

// ---- Guard and response groups ----

namespace {

// Live units of the word in tribes other than the group's move into it.
void gather_word_into(int32_t player, int16_t word, int32_t tribe) {
    const int32_t end = chimp_table.scan_end();
    for (int32_t row = 1; row < end; ++row) {
        const Chimp& c = chimp_table[row];
        if (c.player != player || c.ai_role != word || c.tribe == tribe || !unit_is_live(row))
            continue;
        // There is no size limit here, so one call takes over all matching units. The callers
        // decide when a group is short enough to need it.
        move_chimp_to_tribe(row, tribe);
    }
}

bool besieged(int32_t player) {
    return players[player].ai_besieged > 0;
}

// Falls back to the keep position when there is no structure or no route to it, so callers may
// pass 0 and the group still gets an order.
void go_to_structure(AiLords& lords, int32_t player, int32_t tribe, int32_t s) {
    if (s <= 0 || !structure_table.is_row(s)) return rally_tribe_to_keep_position(tribe, player);
    const Structure& b = structure_table[s];
    if (lords.can_reach_tile(tribe, b.tile_index))
        tribe_table.rally_tribe_to(tribe, b.tile_x, b.tile_y, 0);
    else
        rally_tribe_to_keep_position(tribe, player);
}

}  // namespace

void AiLords::run_guard_group(int32_t player) {
    if (!valid_player(player)) return;
    PlayerRecord& r = players[player];
    // The count of attacks fades by one on each run, even when there is no guard group, and stays
    // within 0 to 50.
    r.attacks_suffered = std::clamp(r.attacks_suffered - 1, 0, 50);
    const int32_t row = lord_slot_row(player, LORD_SLOT_GUARD);
    if (row == 0) return;
    // The slack of 5 avoids scanning all units for small losses: with 20 guard units counted, a
    // group of 15 is left alone and one of 14 is filled up.
    if (tribe_table.member_count(row) < r.ai_group6_units - 5)
        gather_word_into(player, LORD_GROUP_GUARD, row);
    // A besieged castle that is sealed from its enemies falls through to the next branch, so its
    // guards may still be sent to the last attack. A group smaller than setting 83 gets no new
    // movement order there and keeps the one it has.
    if (besieged(player) && !players.is_sealed_from_enemies(player)) {
        rally_tribe_to_keep(row, player);
    } else if (tribe_table.member_count(row) >= lord_int(player, 83)) {
        // A coordinate of 0 means no attack place is known.
        if (r.last_attack_x > 0 && r.last_attack_y > 0) {
            tribe_table.clear_tribe_members_move_mark(row);
            tribe_table.move_tribe_to(row, r.last_attack_x, r.last_attack_y, 0, 0, 0);
        } else {
            rally_tribe_to_keep(row, player);
        }
    }
    tribe_table.rows[size_t(row)].stance = 2;
}

void AiLords::run_response_group(int32_t player) {
    if (!valid_player(player)) return;
    PlayerRecord& r = players[player];
    const int32_t row = lord_slot_row(player, LORD_SLOT_RESPONSE);
    if (row == 0) return;
    if (tribe_table.member_count(row) < r.ai_group7_units - 1)
        gather_word_into(player, LORD_GROUP_RESPONSE, row);
    // Unlike the guard group, this one is called to the keep in a siege even when the castle is
    // sealed.
    if (besieged(player)) {
        rally_tribe_to_keep(row, player);
    } else if (tribe_table.member_count(row) >= lord_int(player, 85)) {
        const int32_t enemy = r.last_attacker.row;
        // Rows are reused, so the serial must match as well; otherwise the group could chase a
        // different unit that now has the dead attacker's row. The row is range-checked first
        // because the later tests index with it.
        const bool alive = ChimpTable::valid_row(enemy) && unit_is_live(enemy) &&
                           chimp_table[enemy].serial == r.last_attacker.serial;
        if (alive && can_reach_tile(row, chimp_table[enemy].tile_index))
            tribe_table.move_tribe_to(row, chimp_table[enemy].tile_x, chimp_table[enemy].tile_y, 0,
                                      0, 0);
        else
            rally_tribe_to_keep(row, player);
    }
    tribe_table.rows[size_t(row)].stance = 2;
}

// ---- Raiders ----

void AiLords::run_raiders(int32_t player) {
    if (!valid_player(player)) return;
    PlayerRecord& r = players[player];
    // A counter for slowing down orders that would otherwise be repeated on each run. With setting
    // 124 at 4 it goes 1, 2, 3, 0, so first_turn holds on one run in four; at 1 or less it holds
    // on all of them.
    if (++r.ai_raider_cycle >= lord_int(player, 124)) r.ai_raider_cycle = 0;
    // While the countdown runs, the raiders stay on the raid even if losses take them below full
    // size. Once no raiders are left it drops to 0, and newly gathered ones wait at home again.
    if (r.ai_raider_units > 0) {
        if (r.ai_raider_countdown > 0) --r.ai_raider_countdown;
    } else {
        r.ai_raider_countdown = 0;
    }
    const bool first_turn = r.ai_raider_cycle == 0;
    const int32_t target = r.ai_last_target;
    // Help is given only while the ally's lord is still alive. It takes precedence over both
    // waiting at home and raiding.
    const bool helping = r.ai_ally_order == ALLY_ORDER_HELP && valid_player(r.ai_ally) &&
                         chimp_table.find_lord_chimp(r.ai_ally) != 0;
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t slot = LORD_SLOT_RAIDERS + k;
        const int32_t row = lord_slot_row(player, slot);
        if (row == 0) continue;
        Tribe& t = tribe_table.rows[size_t(row)];
        t.stance = 2;
        if (helping) {
            if (!first_turn) continue;
            int32_t s = random_structure_of(r.ai_ally);
            if (s == 0) s = best_own_structure(player);
            go_to_structure(*this, player, row, s);
        } else if (r.ai_raider_countdown == 0 && r.ai_raider_units < raider_size(player, player)) {
            // Guarding home until the raiders are complete.
            if (!first_turn || group_busy(row, 0, 0)) continue;
            int32_t s = random_structure_of(player);
            if (s == 0) s = best_own_structure(player);
            go_to_structure(*this, player, row, s);
        } else if (slot == 181 || slot == 182) {
            if (!first_turn || group_busy(row, 0, 0) || !valid_player(target)) continue;
            int32_t s = random_structure_of(target);
            if (s == 0) s = pick_raid_target(target);
            go_to_structure(*this, player, row, s);
        } else {
            if (group_busy(row, 0, 0)) continue;
            const int32_t kept = t.target_structure;
            // The group has already passed the looser test above, so the strict one can only hold
            // here because its unsettled share is over 10 percent. Such a group keeps its target
            // as long as row and serial still match. Clearing target_structure makes a later run
            // choose afresh once the group is free.
            if (kept != 0 && structure_table.matches(kept, t.target_structure_serial) &&
                group_busy(row, 0, 1)) {
                if (lords_forget_targets()) t.target_structure = 0;
                r.ai_raider_countdown = 100;
                continue;
            }
            const int32_t s = valid_player(target) ? pick_raid_target(target) : 0;
            if (s == 0) {
                // Without a target the raid ends at once: if the raiders are below full size, the
                // classes after this one already take the waiting branch in the same loop.
                r.ai_raider_countdown = 0;
                continue;
            }
            const int32_t serial = structure_table[s].serial;
            tribe_table.order_tribe({row, TRIBE_ORDER_ATTACK_STRUCTURE, s, serial, 0});
            t.target_structure = int16_t(s);
            // The serial is kept beside the row so that the match test above notices when the
            // structure is gone and its row holds another.
            t.target_structure_serial = serial;
            r.ai_raider_countdown = 100;
        }
    }
}

// ---- Siege and crisis ----

namespace {

constexpr int32_t kEarlySiegeTicks = 12000;

// Structure types each pull-down class takes.
bool in_pull_down_class(int32_t type, int32_t cls) {
    // Both bounds are included. The classes do not overlap, and types 1, 3, 11, 19 and 26 belong
    // to none, so pull_down_class leaves those standing.
    auto in = [&](int32_t lo, int32_t hi) { return type >= lo && type <= hi; };
    switch (cls) {
        case 1:
            return in(62, 66) || in(91, 101) || type == 103 || type == 104;
        case 2:
            return in(12, 16) || type == 22 || type == 23 || in(36, 38);
        case 3:
            return type == 24 || type == 25 || type == 28 || type == 45 || type == 46 ||
                   type == 49 || in(74, 78);
        case 4:
            return type == 8 || type == 9 || type == 35;
        case 5:
            return type == 27 || type == 70;
        case 6:
            return in(4, 6) || type == 17 || type == 18 || type == 20 || type == 34;
        case 7:
            return in(30, 33);
        default:
            return false;
    }
}

bool has_structure_of_type(int32_t player, int32_t type) {
    return first_structure_of_type(player, type) != 0;
}

// The lord's line to a human ally he gave gold: the sum, the goods' name, then his words.
void tell_gold_given(int32_t player, int32_t to, int32_t amount) {
    const char* gold = text_resources.get_text(2, 15);
    const char* words = text_resources.get_text(254, 1);
    // Starting from std::to_string makes each + a string join. A missing text is replaced by an
    // empty one, because a null pointer must not be added to a std::string.
    const std::string line =
        std::to_string(amount) + ' ' + (gold ? gold : "") + " - " + (words ? words : "");
    net_session.add_chat_message(player, to, line.c_str());
}

int32_t wood_cost_of(int32_t type) {
    return structure_table.structure_cost_table[size_t(type)][COST_WOOD];
}

}  // namespace

// Compares home defence with enemy pressure in percent, counting 100 when there is no pressure.
// The limits are higher for a siege already under way than for starting one, so the state does not
// flicker. With defence 150 against pressure 200 the ratio is 75: late in the game an unsealed
// castle does not enter a siege at 75, but one already besieged stays so, being below 100.
bool AiLords::castle_in_danger(int32_t player, int32_t besieged_now) {
    PlayerRecord& r = players[player];
    const int32_t own = r.home_defence_points, enemy = r.enemy_pressure;
    const int32_t ratio = enemy > 0 ? own * 100 / enemy : 100;
    r.ai_strength_ratio = int16_t(ratio);
    const bool sealed = players.is_sealed_from_enemies(player);
    const bool early = game_session.turn < kEarlySiegeTicks;
    // The sealed limit is tested first, so it also applies early in the game, when an unsealed
    // castle is judged far more cautiously.
    if (besieged_now) return ratio < (sealed ? 70 : early ? 300 : 100);
    if (r.enemy_melee_pressure < 100) return false;
    return ratio < (sealed ? 50 : early ? 250 : 75);
}

// Three separate ways to fail: no trade post and too little wood for one with no staffed
// woodcutter, no granary and too little wood with at most one, or gold, food and popularity low
// together. Having the building, or the wood for it, rules out the first two.
bool AiLords::economy_failing(int32_t player) {
    const PlayerRecord& r = players[player];
    const int32_t wood = r.goods[GOODS_WOOD];
    if (!has_structure_of_type(player, STRUCT_TRADEPOST) && wood < wood_cost_of(STRUCT_TRADEPOST) &&
        r.ai_woodcutters_staffed < 1)
        return true;
    if (!has_structure_of_type(player, STRUCT_GRANARY) && wood < wood_cost_of(STRUCT_GRANARY) &&
        r.ai_woodcutters_staffed <= 1)
        return true;
    return r.goods[GOODS_GOLD] <= 0 && r.popular <= 2500 && r.food_in_store <= 0;
}

void AiLords::pull_down_class(int32_t player, int32_t cls) {
    for (int32_t row = 1; row < kStructureRows; ++row) {
        const Structure& s = structure_table[row];
        // A row already in the removing state is skipped, so a structure on its way out does not
        // bring a second refund when the same class is pulled down on successive runs.
        if (s.state == STRUCT_STATE_FREE || s.state == STRUCT_STATE_REMOVING || s.owner != player ||
            !in_pull_down_class(s.type, cls))
            continue;
        structure_table.refund_structure_cost(row, player, 50);
        structure_table.mark_structure_removed(row);
    }
}

// The allies are counted first because the share depends on their number. Only living lords in
// taken slots count. The division rounds down and the rest stays with the giver: 1000 among three
// allies gives 333 each and keeps 1.
void AiLords::give_gold_to_allies(int32_t player, int32_t amount) {
    std::array<int32_t, 8> allies{};
    int32_t n = 0;
    for (int32_t p = 1; p <= 8; ++p) {
        if (p == player || !players.same_team(p, player)) continue;
        if (!net_session.slot_has_human(p) && !net_session.is_computer_slot(p)) continue;
        if (chimp_table.find_lord_chimp(p) == 0) continue;
        allies[size_t(n++)] = p;
    }
    if (n == 0) return;
    const int32_t share = amount / n;
    if (share <= 0) return;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t to = allies[size_t(i)];
        players[player].goods[GOODS_GOLD] -= share;
        players[to].goods[GOODS_GOLD] += share;
        if (net_session.slot_has_human(to)) tell_gold_given(player, to, share);
    }
}

// A small state machine run once per call. A siege is handled before a crisis, and new danger is
// looked for only when both counters are 0. Entering either state only sets its counter to 8; the
// measures start with the next call.
void AiLords::handle_siege_and_crisis(int32_t player) {
    PlayerRecord& r = players[player];
    const int32_t gold = r.goods[GOODS_GOLD];
    if (r.ai_besieged > 0) {
        // The danger is measured again on each call, so the siege ends as soon as the ratio is
        // good enough, whatever the counter says.
        if (!castle_in_danger(player, 1)) {
            r.ai_besieged = 0;
            return;
        }
        r.ai_stage = 1;
        r.ai_recruit_mode = 0;
        // The counter is still 8 on the first call after the siege began, so nothing is pulled
        // down until the second. The gold was read at the start of the call and does not include
        // refunds from this one.
        if (gold <= 500 && r.ai_besieged <= 7) {
            pull_down_class(player, 1);
            pull_down_class(player, 2);
        }
        if (gold > 2500) {
            ++r.ai_gold_gift_turns;
            // Gold goes out on the first, third, fifth such turn and so on, and only when the
            // defence is at most a fifth of the pressure.
            if ((r.ai_gold_gift_turns & 1) != 0 && r.ai_strength_ratio <= 20)
                give_gold_to_allies(player, gold / 10);
        }
        // Stops at 1 rather than 0, because 0 would mean the siege is over; that is decided by
        // castle_in_danger alone.
        if (r.ai_besieged > 1) --r.ai_besieged;
        return;
    }
    if (r.ai_crisis > 0) {
        if (!economy_failing(player)) {
            r.ai_crisis = 0;
            return;
        }
        r.ai_buy_requests[GOODS_WOOD] = 20;
        r.ai_stage = 1;
        r.ai_recruit_mode = 0;
        // Pulls down one step per call as the counter falls from 8 to 4. From 3 to 1 the lord only
        // waits and asks for wood. If the economy still fails once the counter has reached 0, the
        // next call starts again at 8.
        switch (r.ai_crisis) {
            case 8:
                pull_down_class(player, 1);
                break;
            case 7:
                pull_down_class(player, 2);
                break;
            case 6:
                for (const int32_t cls : {3, 4, 5})
                    pull_down_class(player, cls);
                break;
            case 5:
                pull_down_class(player, 6);
                break;
            case 4:
                pull_down_class(player, 7);
                break;
            default:
                break;
        }
        --r.ai_crisis;
        return;
    }
    if (castle_in_danger(player, 0)) {
        lord_say_plead(player);
        r.ai_besieged = 8;
        r.ai_gold_gift_turns = 0;
    } else if (economy_failing(player)) {
        r.ai_crisis = 8;
    }
}

// ---- Defenders at home ----

namespace {

// Group i of a kind sits in lord slot base + i and takes layout position i. Most bases are 10
// apart, so i must stay below 10 or the slots run into those of the next kind.
struct LayoutGroup {
    int16_t base, kind;
};
constexpr std::array<LayoutGroup, 5> kRangedGroups = {
    {{20, 6}, {30, 7}, {40, 14}, {50, 16}, {60, 19}}};
constexpr std::array<LayoutGroup, 6> kMeleeGroups = {
    {{120, 9}, {130, 11}, {140, 12}, {150, 15}, {160, 18}, {100, 13}}};
constexpr std::array<LayoutGroup, 3> kWallGroups = {{{80, 8}, {90, 10}, {110, 17}}};

constexpr uint32_t kWallTileBits = 0x100u | 0x10000000u;
constexpr int32_t kOilSmelterCategory = 12;
constexpr size_t kDefenceTurn = 2;

int32_t position_count(int32_t player, int32_t kind) {
    return layout_position_count(player, kind);
}

// The n-th non-zero layout position of the kind (tile index), 0 when there is none.
int32_t layout_position(int32_t player, int32_t kind, int32_t n) {
    // Empty places are skipped and n counts only the filled ones: with tiles 0, 500, 700 in the
    // layout, n = 1 gives 700. So the groups have no gaps to stand in when a layout leaves some
    // out.
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t tile = layout_position_tile(player, kind, i);
        if (tile <= 0 || tile >= kTileCount) continue;
        if (n-- == 0) return tile;
    }
    return 0;
}

bool leader_on_wall(int32_t tribe) {
    const int32_t leader = tribe_table.tribe_leader(tribe);
    if (leader == 0) return false;
    return (world_map.logic_layer[size_t(chimp_table[leader].tile_index)] & kWallTileBits) != 0;
}

}  // namespace

// The player is taken from the tribe itself. A missing or unreachable position sends the group to
// the keep instead of leaving it where it is.
void AiLords::send_group_to_layout_position(int32_t tribe, int32_t kind, int32_t n) {
    const int32_t player = tribe_table.rows[size_t(tribe)].player;
    const int32_t tile = layout_position(player, kind, n);
    if (tile != 0 && can_reach_tile(tribe, tile)) {
        const int32_t y = map_rows.tile_row[size_t(tile)];
        tribe_table.rally_tribe_to(tribe, map_rows.tile_x_in_row(tile, y), y, 0);
    } else {
        rally_tribe_to_keep(tribe, player);
    }
}

void AiLords::dig_moat(int32_t player) {
    const int32_t row = lord_slot_row(player, LORD_SLOT_MOAT_DIGGERS);
    if (row == 0 || tribe_table.member_count(row) == 0) return;
    const Tribe& t = tribe_table.rows[size_t(row)];
    // Leaves a group alone while more than 80 percent of it is waiting.
    if (t.waiting_percent > 80) return;
    if (world_map.count_open_moat_sites(player) == 0) return rally_tribe_to_keep(row, player);
    const int32_t leader = tribe_table.tribe_leader(row);
    const int32_t site = world_map.choose_moat_site(player, leader, 1);
    if (site == 0 || leader == 0) return;
    const Chimp& l = chimp_table[leader];
    // The site and the tile to stand on are different things; the group is sent to the stand tile,
    // chosen with the leader's place in mind.
    const int32_t tile = world_map.moat_site_stand_tile(site, 1, l.tile_x, l.tile_y);
    if (tile <= 0 || tile >= kTileCount || tribe_table.mark_tribe_members_to_move(row)) return;
    const int32_t y = map_rows.tile_row[size_t(tile)];
    tribe_table.order_tribe({row, TRIBE_ORDER_MOVE, map_rows.tile_x_in_row(tile, y), y, 0});
    tribe_table.rows[size_t(row)].stance = 0;
}

void AiLords::run_defenders(int32_t player) {
    if (!valid_player(player)) return;
    PlayerRecord& r = players[player];
    if (++r.ai_defender_cycle >= lord_int(player, 68)) {
        r.ai_defender_cycle = 0;
        // Counts completed cycles and is used further down to move the wall groups on by one
        // position each time.
        ++r.ai_defender_cycles_done;
    }
    if (const int32_t row = lord_slot_row(player, LORD_SLOT_LAYOUT_SHOOTERS))
        rally_tribe_to_keep(row, player);
    if (const int32_t row = lord_slot_row(player, LORD_SLOT_LAYOUT_OTHERS))
        rally_tribe_to_keep_position(row, player);
    // Choosing a moat site is limited to the run in which the defence turn belongs to this player;
    // the other groups are handled on each run.
    if (players.game_state.ai_turn[kDefenceTurn] == player) dig_moat(player);
    const bool under_siege = r.ai_besieged > 0;
    // A sealed castle keeps its melee and wall groups at their posts even in a siege. The ranged
    // groups do not use this.
    const bool hold_posts = !under_siege || players.is_sealed_from_enemies(player);
    for (const LayoutGroup& g : kRangedGroups) {
        for (int32_t i = 0; i < position_count(player, g.kind); ++i) {
            const int32_t row = lord_slot_row(player, g.base + i);
            if (row == 0) continue;
            if (!under_siege)
                send_group_to_layout_position(row, g.kind, i);
            else if (!leader_on_wall(row))
                rally_tribe_to_keep(row, player);
        }
    }
    for (const LayoutGroup& g : kMeleeGroups) {
        for (int32_t i = 0; i < position_count(player, g.kind); ++i) {
            const int32_t row = lord_slot_row(player, g.base + i);
            if (row == 0) continue;
            if (hold_posts) {
                send_group_to_layout_position(row, g.kind, i);
                tribe_table.rows[size_t(row)].stance = 2;
            } else {
                rally_tribe_to_keep(row, player);
                tribe_table.rows[size_t(row)].stance = 1;
            }
        }
    }
    for (const LayoutGroup& g : kWallGroups) {
        const int32_t count = position_count(player, g.kind);
        // There may be fewer wall groups than positions, so they are spaced out and rotate. With 6
        // positions and 2 groups, step is 3: they stand at 0 and 3, after the next cycle at 1 and
        // 4. The early exit for n <= 0 also keeps the division below from dividing by zero.
        const int32_t n = std::min(lord_int(player, 69), count);
        if (n <= 0) continue;
        const int32_t step = std::max(count / n, 1);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t row = lord_slot_row(player, g.base + i);
            if (row == 0) continue;
            if (hold_posts) {
                send_group_to_layout_position(row, g.kind,
                                              (i * step + r.ai_defender_cycles_done) % count);
                tribe_table.rows[size_t(row)].stance = 2;
            } else {
                rally_tribe_to_keep_position(row, player);
                tribe_table.rows[size_t(row)].stance = 1;
            }
        }
    }
    // At most 9, because these groups use slots 71 to 79 and slot 80 begins the first wall kind.
    const int32_t oil = std::min(position_count(player, 1), 9);
    const int32_t smelter = r.key_structures[kOilSmelterCategory].structure;
    for (int32_t i = 1; i <= oil; ++i) {
        const int32_t row = lord_slot_row(player, 70 + i);
        if (row == 0) continue;
        const int32_t leader = tribe_table.tribe_leader(row);
        // The leader's load decides for the group: with a load it goes to its layout position,
        // without one it is sent to man the smelter. With neither load nor smelter it gets no
        // order.
        if (leader != 0 && chimp_table[leader].load != 0) {
            tribe_table.clear_tribe_members_move_mark(row);
            send_group_to_layout_position(row, 1, i - 1);
        } else if (smelter != 0) {
            tribe_table.order_tribe(
                {row, TRIBE_ORDER_MAN_STRUCTURE, smelter, structure_table[smelter].serial, 0});
        }
    }
    run_extra_defenders(player);
}

void AiLords::run_extra_defenders(int32_t player) {
    PlayerRecord& r = players[player];
    const int32_t groups = lord_int(player, 93);
    if (groups <= 0) return;
    // The groups are handled only once the counter reaches setting 95, which saves choosing
    // structures and routes on each run.
    if (++r.ai_extra_defender_cycle < lord_int(player, 95)) return;
    r.ai_extra_defender_cycle = 0;
    // The second bound stops a large group count from reaching into the raiders' slots.
    for (int32_t i = 0; i < groups && LORD_SLOT_EXTRA_DEFENDERS + i < LORD_SLOT_RAIDERS; ++i) {
        const int32_t row = lord_slot_row(player, LORD_SLOT_EXTRA_DEFENDERS + i);
        if (row == 0) continue;
        Tribe& t = tribe_table.rows[size_t(row)];
        t.stance = 2;
        // The same shares as a strict group_busy test; a group still on its way or fighting keeps
        // its order.
        if (t.unsettled_percent > 10 || t.striking_percent > 10 || t.busy_percent > 10) continue;
        // Setting 94 turns on the rotation through the list. Without it, or when it finds nothing,
        // the groups all go to the one best structure.
        int32_t s = lord_int(player, 94) != 0 ? rotating_own_structure(player, i) : 0;
        if (s == 0) s = best_own_structure(player);
        go_to_structure(*this, player, row, s);
    }
}
