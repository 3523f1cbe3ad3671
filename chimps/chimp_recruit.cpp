// Every worker and soldier starts as a free peasant: these pick one of a player's peasants and
// send him off to change type, paid for in gold and weapons, in gold alone, or not at all when he
// goes to a workplace. The change itself happens later, when he has walked off.
#include <algorithm>
#include <array>

#include "chimps/chimp_table.h"
#include "net/end_game_statistics.h"
#include "rules/players.h"
#include "structures/structure_table.h"

namespace {

// A soldier's price: gold, up to three goods of one unit each, and a horse for the knight.
struct RecruitPrice {
    int16_t type;
    int16_t gold;
    std::array<int8_t, 3> goods;
};
// The soldiers the troop panels offer, archer to knight.
constexpr std::array<RecruitPrice, 7> kRecruitPrices = {{
    {CHIMP_ARCHER, 12, {GOODS_BOWS, 0, 0}},
    {CHIMP_XBOWMAN, 20, {GOODS_CROSSBOWS, GOODS_LEATHER_ARMOUR, 0}},
    {CHIMP_SPEARMAN, 8, {GOODS_SPEARS, 0, 0}},
    {CHIMP_PIKEMAN, 20, {GOODS_PIKES, GOODS_METAL_ARMOUR, 0}},
    {CHIMP_MACEMAN, 20, {GOODS_MACES, GOODS_LEATHER_ARMOUR, 0}},
    {CHIMP_SWORDSMAN, 40, {GOODS_SWORDS, GOODS_METAL_ARMOUR, 0}},
    {CHIMP_KNIGHT, 40, {GOODS_SWORDS, GOODS_METAL_ARMOUR, 0}},
}};
// The laddermen, engineers and the three types after them have recruit rows of gold 1 and no
// goods, but nothing offers them; they are hired for gold below instead.
constexpr int16_t kUnofferedRecruitGold = 1;

struct HirePrice {
    int16_t type;
    int16_t gold;
};
constexpr std::array<HirePrice, 11> kHirePrices = {{
    {CHIMP_TUNNELER, 30},
    {CHIMP_LADDERMAN, 4},
    {CHIMP_ENGINEER, 30},
    {CHIMP_MONK, 10},
    {CHIMP_ARAB_ARCHER, 75},
    {CHIMP_SLAVE, 5},
    {CHIMP_SLINGER, 12},
    {CHIMP_ASSASSIN, 60},
    {CHIMP_HORSE_ARCHER, 80},
    {CHIMP_ARAB_SWORDSMAN, 80},
    {CHIMP_GRENADIER, 100},
}};

const RecruitPrice* recruit_price(int32_t type) {
    for (const RecruitPrice& p : kRecruitPrices)
        if (p.type == type) return &p;
    return nullptr;
}

const HirePrice* hire_price(int32_t type) {
    for (const HirePrice& p : kHirePrices)
        if (p.type == type) return &p;
    return nullptr;
}

// Peasant steps 4 and 5 are taken by other errands; a striking peasant is not free either, nor
// one already walking off to change type.
constexpr int16_t kErrandStep = 4, kErrandStep2 = 5;
bool busy_state(int32_t ai_status) {
    return ai_status == kErrandStep || ai_status == kErrandStep2 || ai_status == AI_STATUS_STRIKE ||
           ai_status == AI_STATUS_CHANGE_TYPE;
}

void send_off_to_change(Chimp& c, int32_t new_type) {
    c.new_type = int16_t(new_type);
    c.new_status = 0;
    c.ai_status = AI_STATUS_CHANGE_TYPE;
    c.shade = 0;
    c.change_flag = 1;
    c.resume_status = 0;
    c.fading = 1;
}

bool valid_player(int32_t player) {
    return player >= 1 && player < kPlayerRows;
}

// The player's living peasant, not dying and not busy: free for a workplace or a recruit.
bool is_free_peasant(const Chimp& c, int32_t player) {
    return c.player == player && c.status == CHIMP_STATUS_ALIVE && c.type == CHIMP_PEASANT &&
           c.dying == 0 && !busy_state(c.ai_status);
}

}  // namespace

bool is_recruitable_soldier(int32_t type) {
    return recruit_price(type) != nullptr;
}

bool recruit_needs(int32_t type, RecruitNeeds& needs) {
    const RecruitPrice* p = recruit_price(type);
    if (!p) return false;
    needs = {p->gold, {p->goods[0], p->goods[1], p->goods[2]}, type == CHIMP_KNIGHT};
    return true;
}

bool is_hired_for_gold(int32_t type) {
    return hire_price(type) != nullptr;
}

int32_t hire_gold(int32_t type) {
    const HirePrice* p = hire_price(type);
    return p ? p->gold : 0;
}

int32_t ChimpTable::find_free_peasant(int32_t player, bool skip_fading_idle,
                                      int32_t from_row) const {
    const int32_t limit = std::min(row_limit, kChimpRows);
    for (int32_t row = std::max(from_row, 1); row < limit; ++row) {
        const Chimp& c = rows[size_t(row)];
        if (!is_free_peasant(c, player)) continue;
        // A recruit does not take a peasant who is still fading in at the campground.
        if (skip_fading_idle && c.ai_status == 0 && c.fading != 0) continue;
        return row;
    }
    return 0;
}

int32_t ChimpTable::collect_free_peasants(int32_t player, int32_t from_row,
                                          std::span<int16_t> out) const {
    const int32_t limit = std::min(row_limit, kChimpRows);
    const int32_t most = int32_t(out.size());
    int32_t found = 0;
    // A tight walk: every row is written to the next place and kept only when it is a free
    // peasant, so the walk has no branch to mispredict at each find.
    for (int32_t row = std::max(from_row, 1); row < limit && found < most; ++row) {
        const Chimp& c = rows[size_t(row)];
        out[size_t(found)] = int16_t(row);
        found += is_free_peasant(c, player);
    }
    return found;
}

int32_t ChimpTable::assign_peasant_to_workplace(int32_t type, int32_t structure, int32_t player,
                                                int32_t slot) {
    const int32_t row = find_free_peasant(player, false);
    if (row != 0) book_peasant_for_workplace(row, type, structure, slot);
    return row;
}

void ChimpTable::book_peasant_for_workplace(int32_t row, int32_t type, int32_t structure,
                                            int32_t slot) {
    // Each slot has its own place at the door: the slot's access tile is his work tile.
    structure_table.find_access_tile(structure, slot + 1, 0);
    Chimp& c = rows[size_t(row)];
    const Structure& s = structure_table[structure];
    c.work_structure = int16_t(structure);
    c.work_serial = s.serial;
    c.work_x = s.access_x;
    c.work_y = s.access_y;
    // The structure's access tile goes back to the one everybody else uses; the first slot's
    // search found that one already.
    if (slot != 0) structure_table.find_access_tile(structure, 1, 0);
    send_off_to_change(c, type);
}

int32_t ChimpTable::recruit_soldier(int32_t type, int32_t /*structure*/, int32_t player,
                                    int32_t test) {
    recruit_failure = 0;
    if (!valid_player(player)) return 0;
    const RecruitPrice* price = recruit_price(type);
    // The price rows after the knight's (laddermen, engineers, the first miners) cost a gold piece
    // and no goods; the panels never offer them.
    const bool unoffered = type >= CHIMP_LADDERMAN && type <= CHIMP_MINER1;
    if (!price && !unoffered) return 0;
    PlayerRecord& r = players[player];
    const int32_t gold = price ? price->gold : kUnofferedRecruitGold;
    if (r.goods[GOODS_GOLD] < gold) {
        recruit_failure = RECRUIT_NO_GOLD;
        return 0;
    }
    const std::array<int8_t, 3> goods = price ? price->goods : std::array<int8_t, 3>{};
    for (const int8_t kind : goods) {
        if (kind == 0 || r.goods[size_t(kind)] > 0) continue;
        recruit_failure = RECRUIT_NO_GOODS;
        missing_goods = kind;
        return 0;
    }
    if (type == CHIMP_KNIGHT) {
        // A button's test counts the horses without storing them: a click changes nothing
        // the other machines hold.
        int32_t free_horses = 0;
        if (test) {
            free_horses = players.free_stable_horses(player);
        } else {
            players.count_stable_horses();
            free_horses = r.stable_horses_free;
        }
        if (free_horses <= 0) {
            recruit_failure = RECRUIT_NO_HORSE;
            return 0;
        }
    }
    const int32_t row = find_free_peasant(player, true);
    if (row == 0) {
        recruit_failure = RECRUIT_NO_PEASANT;
        return 0;
    }
    if (test) return 1;
    send_off_to_change(rows[size_t(row)], type);
    r.goods[GOODS_GOLD] -= gold;
    for (const int8_t kind : goods)
        if (kind != 0) structure_table.take_goods(player, kind, 1, 0);
    if (type == CHIMP_KNIGHT) {
        const int32_t stable = players.take_stable_horse(player, row);
        rows[size_t(row)].stable = int16_t(stable);
        rows[size_t(row)].stable_serial = structure_table.serial(stable);
    }
    tribe_table.add_recruit_to_player_tribe(player, type, row);
    count_troop_recruited(player);
    return row;
}

int32_t ChimpTable::hire_unit_for_gold(int32_t type, int32_t structure, int32_t player,
                                       int32_t test) {
    recruit_failure = 0;
    const HirePrice* price = hire_price(type);
    if (!price || !valid_player(player)) return 0;
    PlayerRecord& r = players[player];
    if (r.goods[GOODS_GOLD] < price->gold) {
        recruit_failure = RECRUIT_NO_GOLD;
        return 0;
    }
    const int32_t row = find_free_peasant(player, false);
    if (row == 0) {
        recruit_failure = RECRUIT_NO_PEASANT;
        return 0;
    }
    if (test) return 1;
    Chimp& c = rows[size_t(row)];
    send_off_to_change(c, type);
    c.work_structure = int16_t(structure);  // the guild or camp he walks to
    c.load = 0;
    r.goods[GOODS_GOLD] -= price->gold;
    tribe_table.add_recruit_to_player_tribe(player, type, row);
    count_troop_recruited(player);
    return row;
}
