// The computer lords' economy: tax and rations by the lord's mood, food requests, one trade per
// market turn, and the switches of his buildings. Every threshold is his personality's.
#include "ai/lord_economy.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "ai/ai_lords.h"
#include "ai/castle_builder.h"
#include "ai/lord_messages.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_record.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

// Personality ints.
enum Setting : size_t {
    // The values are positions in the personality array, so renumbering one makes every lord read
    // a different setting.
    LOW_MOOD_POPULARITY = 6,
    MIDDLING_MOOD_POPULARITY = 7,
    HIGH_MOOD_POPULARITY = 8,
    MIDDLING_LOWEST_TAX = 9,
    HIGH_HIGHEST_TAX = 10,
    // First of eight consecutive entries, 12 to 19; ai_next_farm_kind adds its cursor to this.
    FARM_KINDS = 12,
    PEOPLE_PER_FARM = 20,
    PEOPLE_PER_WOODCUTTER = 21,
    PEOPLE_PER_QUARRY = 22,
    PEOPLE_PER_IRON_MINE = 23,
    PEOPLE_PER_PITCH_DIGGER = 24,
    MOST_QUARRIES = 25,
    MOST_IRON_MINES = 26,
    MOST_WOODCUTTERS = 27,
    MOST_PITCH_DIGGERS = 28,
    MOST_FARMS = 29,
    TURNS_PER_PLAN_STEP = 30,
    BUILD_PAUSE = 31,
    FOOD_KEEP = 32,
    FEWEST_APPLES = 33,
    FEWEST_CHEESE = 34,
    FEWEST_BREAD = 35,
    FEWEST_WHEAT = 36,
    FEWEST_HOPS = 37,
    FOOD_BUYING_AMOUNT = 38,
    FOOD_FOR_TOP_RATION = 42,
    WOOD_KEEP = 43,
    STONE_KEEP = 44,
    MATERIAL_KEEP = 45,
    WEAPON_KEEP = 46,
    ALE_KEEP = 47,
    SELLING_MARGIN = 48,
    BLACKSMITH_PRODUCT = 50,
    FLETCHER_PRODUCT = 51,
    POLETURNER_PRODUCT = 52,
    // Start of a list of goods filling entries 53 to 67; the END value is one past the last.
    ALWAYS_SOLD = 53,
    ALWAYS_SOLD_END = 68,
};

constexpr int32_t kFarmKinds = 8;
// As a workshop's product setting, this leaves the choice to choose_workshop_product.
constexpr int32_t kMarketChoice = -999;
constexpr size_t kArmourySlot = 3;
constexpr size_t kTradePostSlot = 7;
constexpr int32_t kPoorGold = 500;  // below it a besieged lord sells off, and lets wells rest
constexpr int32_t kCrisisWood = 20;
constexpr int32_t kMaxTax = 11, kMaxRations = 4;

enum SellClass : int32_t {
    SELL_MATERIAL = 0,
    SELL_WOOD = 1,
    SELL_FOOD = 2,
    SELL_STONE = 3,
    SELL_WEAPONS = 4,
    SELL_ALE = 5,
    // Hops have a class of their own, but class_keep has no case for it, so they share
    // MATERIAL_KEEP.
    SELL_HOPS = 6,
};

struct SaleItem {
    int32_t goods;
    int32_t sell_class;
};

// The order is a priority: market_sell_turn sells the first goods found above their limit and
// looks no further that turn.
constexpr std::array<SaleItem, 20> kSellingList = {{
    {GOODS_WOOD, SELL_WOOD},
    {GOODS_HOPS, SELL_HOPS},
    {GOODS_STONE, SELL_STONE},
    {GOODS_IRON, SELL_MATERIAL},
    {GOODS_PITCH, SELL_MATERIAL},
    {GOODS_WHEAT, SELL_FOOD},
    {GOODS_BREAD, SELL_FOOD},
    {GOODS_CHEESE, SELL_FOOD},
    {GOODS_MEAT, SELL_FOOD},
    {GOODS_APPLES, SELL_FOOD},
    {GOODS_ALE, SELL_ALE},
    {GOODS_FLOUR, SELL_MATERIAL},
    {GOODS_BOWS, SELL_WEAPONS},
    {GOODS_CROSSBOWS, SELL_WEAPONS},
    {GOODS_SPEARS, SELL_WEAPONS},
    {GOODS_PIKES, SELL_WEAPONS},
    {GOODS_MACES, SELL_WEAPONS},
    {GOODS_SWORDS, SELL_WEAPONS},
    {GOODS_LEATHER_ARMOUR, SELL_WEAPONS},
    {GOODS_METAL_ARMOUR, SELL_WEAPONS},
}};

// Foods first, then materials, then arms; the entries from kFirstArms on are all a besieged
// lord buys, and the first kLastFood + 1 may be bought when the people go hungry.
constexpr std::array<int32_t, 25> kBuyingList = {GOODS_BREAD,
                                                 GOODS_CHEESE,
                                                 GOODS_MEAT,
                                                 GOODS_APPLES,
                                                 GOODS_WHEAT,
                                                 GOODS_WOOD,
                                                 GOODS_STONE,
                                                 GOODS_IRON,
                                                 GOODS_PITCH,
                                                 GOODS_HOPS,
                                                 GOODS_ALE,
                                                 GOODS_FLOUR,
                                                 GOODS_BOWS,
                                                 GOODS_CROSSBOWS,
                                                 GOODS_SPEARS,
                                                 GOODS_PIKES,
                                                 GOODS_MACES,
                                                 GOODS_SWORDS,
                                                 GOODS_LEATHER_ARMOUR,
                                                 GOODS_METAL_ARMOUR,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0};
// Both constants are positions in the list above: 12 is GOODS_BOWS and 3 is GOODS_APPLES. Adding
// or moving an entry before them means changing them too.
constexpr size_t kFirstArms = 12;
constexpr size_t kLastFood = 3;

bool is_lord(int32_t player) {
    return player >= 1 && player < kPlayerRows && players[player].ai_lord != 0;
}

int32_t setting(int32_t player, Setting n) {
    return ai_lords.personality(player)[n];
}

int32_t class_keep(int32_t player, int32_t sell_class) {
    switch (sell_class) {
        case SELL_WOOD:
            return setting(player, WOOD_KEEP);
        case SELL_FOOD:
            return setting(player, FOOD_KEEP);
        case SELL_STONE:
            return setting(player, STONE_KEEP);
        case SELL_WEAPONS:
            return setting(player, WEAPON_KEEP);
        case SELL_ALE:
            return setting(player, ALE_KEEP);
        default:
            return setting(player, MATERIAL_KEEP);
    }
}

bool always_sold(int32_t player, int32_t goods) {
    const LordPersonality& p = ai_lords.personality(player);
    return std::find(p.begin() + ALWAYS_SOLD, p.begin() + ALWAYS_SOLD_END, goods) !=
           p.begin() + ALWAYS_SOLD_END;
}

bool besieged(const PlayerRecord& r) {
    return r.ai_besieged > 0;
}

// A setting of 0 turns the top ration off. With a setting of 20, food of 20 gives ration 4, while
// 19 keeps the ration passed in.
int32_t rations_for_plenty(int32_t player, int32_t rations, int32_t food) {
    const int32_t top = setting(player, FOOD_FOR_TOP_RATION);
    return top != 0 && food >= top ? kMaxRations : rations;
}

int32_t count_of_type(int32_t player, int32_t type) {
    return structure_table.count_structures_of_type(player, type, 0);
}

// Relies on the farm types having consecutive numbers from STRUCT_WHEATFARM to STRUCT_CATTLEFARM.
int32_t count_farms(int32_t player) {
    int32_t n = 0;
    for (int32_t type = STRUCT_WHEATFARM; type <= STRUCT_CATTLEFARM; ++type)
        n += count_of_type(player, type);
    return n;
}

// The stone a quarry's pile holds for the oxen.
int32_t quarry_stone(int32_t quarry) {
    const int32_t pile = structure_table[quarry].linked_structure;
    return structure_table.is_live(pile) ? structure_table[pile].goods[GOODS_STONE] : 0;
}

// Clears the quarry's tethers whose oxen base is gone or serves another quarry now; the count of
// those left.
int32_t release_stale_tethers(int32_t quarry) {
    // A tether counts only if both sides agree. oxen_base_quarry gives 0 for a dead base or a
    // mismatched serial, which can't equal a real quarry row. Clearing the entry gives
    // link_oxen_base room for a new base.
    Structure& q = structure_table[quarry];
    int32_t left = 0;
    for (size_t i = 0; i < kQuarryTethers; ++i) {
        const int32_t base = q.attached[i];
        if (base == 0) continue;
        if (oxen_base_quarry(base) == quarry) {
            ++left;
            continue;
        }
        q.attached[i] = 0;
        q.attached_serial[i] = 0;
    }
    return left;
}

// 1 means switched off. sync_type_setting runs only when the value really changes, so calling this
// every turn with the same answer does nothing.
void set_switch(int32_t player, int32_t type, bool off) {
    uint8_t& word = players[player].type_switches[size_t(type)];
    const uint8_t value = off ? 1 : 0;
    if (word == value) return;
    word = value;
    structure_table.sync_type_setting(player, type);
}

// Counts a turn without the goods; a stock, or no workshop to use it, starts the count again.
void count_shortage(int32_t& turns, int32_t stock, int32_t consumers) {
    if (stock > 0 || consumers == 0)
        turns = 0;
    else
        ++turns;
}

void request_when_short(PlayerRecord& r, int32_t turns, int32_t limit, int32_t goods,
                        int32_t amount) {
    // The limit itself is not enough: with 36, the request comes on turn 37. One already waiting
    // keeps its amount.
    if (turns > limit && r.ai_buy_requests[size_t(goods)] == 0)
        r.ai_buy_requests[size_t(goods)] = amount;
}

// True while the people per building, counting at least one building, reach the setting. With 10
// per building and 25 people, two give 12 and a third is wanted; three give 8 and no more are.
bool wants_by_people(int32_t player, Setting people_per, Setting most, int32_t type) {
    const int32_t per = setting(player, people_per);
    if (!is_lord(player) || per <= 0) return false;
    const int32_t count = count_of_type(player, type);
    // The maximum is tested only once a building stands, so a maximum of 0 still allows the first
    // one.
    if (count > 0 && count >= setting(player, most)) return false;
    return players[player].pop / std::max(count, 1) >= per;
}

}  // namespace

// Derives the mood from popularity, then moves tax and rations to suit it. Both are worked out in
// local copies and clamped at the end, so a case may overshoot without harm.
void AiLords::set_tax_and_rations(int32_t player) {
    if (!is_lord(player)) return;
    PlayerRecord& r = players[player];
    const int32_t popular = r.popular;
    // Between the middling and high limits no branch applies and the old mood stays. With limits
    // of 4000, 6000 and 8000, a popularity of 7000 keeps a high lord high and a middling one
    // middling.
    if (popular <= setting(player, LOW_MOOD_POPULARITY))
        r.ai_mood = AI_MOOD_LOW;
    else if (popular <= setting(player, MIDDLING_MOOD_POPULARITY))
        r.ai_mood = AI_MOOD_MIDDLING;
    else if (popular >= setting(player, HIGH_MOOD_POPULARITY))
        r.ai_mood = AI_MOOD_HIGH;
    const int32_t food = r.food_in_store;
    int32_t tax = r.tax_level, rations = r.food_rations;
    switch (r.ai_mood) {
        case AI_MOOD_LOW:
            tax = 2;
            // Three units of food give ration 2, eight give 3 and nine give 4; an empty store
            // gives none.
            rations = food <= 0 ? 0 : food <= 4 ? 2 : food <= 8 ? 3 : 4;
            break;
        case AI_MOOD_MIDDLING: {
            const int32_t lowest = setting(player, MIDDLING_LOWEST_TAX);
            // Comes down one step a call but goes up to the lowest level at once: with a lowest of
            // 3, a tax of 6 becomes 5 and a tax of 1 becomes 3.
            tax = tax > lowest ? tax - 1 : lowest;
            rations = food <= 0 ? 0 : food > 10 ? 3 : 2;
            // The test keeps an empty store at ration 0 whatever the top-ration setting holds.
            if (food > 0) rations = rations_for_plenty(player, rations, food);
            break;
        }
        case AI_MOOD_HIGH: {
            const int32_t highest = setting(player, HIGH_HIGHEST_TAX);
            if (tax < highest) {
                // Peasants waiting for work let the lord tax harder while they still come.
                const int32_t waiting = r.peasants_waiting_previous;
                // The cap is read only when popularity is falling. With 12 waiting it is 5, so a
                // tax of 6 drops to 5 and a tax of 5 stays. It doesn't limit the rise, which goes
                // on a step at a time up to the personality's highest.
                const int32_t cap = waiting >= 15 ? 6 : waiting >= 10 ? 5 : 4;
                if (r.previous_popular <= popular)
                    ++tax;
                else if (tax > cap)
                    --tax;
            } else {
                tax = highest;
            }
            // A popular lord hands out nothing at 10 food or less; above that it is ration 2, or 4
            // once the top-ration setting is met.
            rations = food > 10 ? rations_for_plenty(player, 2, food) : 0;
            break;
        }
        default:
            break;
    }
    r.tax_level = std::clamp(tax, 0, kMaxTax);
    r.food_rations = std::clamp(rations, 0, kMaxRations);
}

void AiLords::request_food_stocks(int32_t player) {
    if (!is_lord(player)) return;
    struct Want {
        int32_t goods;
        Setting fewest;
    };
    constexpr std::array<Want, 5> kWants = {{{GOODS_APPLES, FEWEST_APPLES},
                                             {GOODS_CHEESE, FEWEST_CHEESE},
                                             {GOODS_BREAD, FEWEST_BREAD},
                                             {GOODS_WHEAT, FEWEST_WHEAT},
                                             {GOODS_HOPS, FEWEST_HOPS}}};
    PlayerRecord& r = players[player];
    for (const Want& w : kWants) {
        const int32_t fewest = setting(player, w.fewest);
        // Apples are wanted even at a level of 0; -1 turns a kind off.
        const bool wanted = w.goods == GOODS_APPLES ? fewest >= 0 : fewest > 0;
        // The request is for the fixed buying amount, not the shortfall: with a minimum of 20, a
        // stock of 19 and one of 0 ask for the same. It replaces whatever was requested before.
        if (wanted && r.goods[size_t(w.goods)] < fewest)
            r.ai_buy_requests[size_t(w.goods)] = setting(player, FOOD_BUYING_AMOUNT);
    }
}

void AiLords::market_turn(int32_t player) {
    if (!is_lord(player)) return;
    PlayerRecord& r = players[player];
    r.ai_has_trade_post = r.key_structures[kTradePostSlot].structure != 0 ? 1 : 0;
    if (r.ai_has_trade_post == 0) return;
    // Flipped only while there is a trade post, so buying and selling take strict turns whatever
    // happened in between.
    r.ai_market_alternation ^= 1;
    if (r.ai_market_alternation != 0)
        market_buy_turn(player);
    else
        market_sell_turn(player);
}

// Works out for each goods how much to keep and sells the excess of the first one over it, so at
// most one sale is made per call.
void AiLords::market_sell_turn(int32_t player) {
    const PlayerRecord& r = players[player];
    const int32_t margin_setting = setting(player, SELLING_MARGIN);
    for (const SaleItem& item : kSellingList) {
        // The margin delays a sale but is then sold as well. With a class keep of 20 and a margin
        // of 5, nothing goes at 25, but at 26 six are sold and 20 remain.
        int32_t keep = class_keep(player, item.sell_class) + margin_setting;
        int32_t margin = margin_setting;
        // For a besieged lord under 500 gold, food keeps a quarter of its level and other goods
        // nothing. The 10000 is simply a level that puts arms out of reach of a sale.
        if (besieged(r) && r.goods[GOODS_GOLD] < kPoorGold) {
            // Arms are kept for the defence; the rest turns into gold.
            if (item.sell_class == SELL_FOOD)
                keep /= 4;
            else
                keep = item.sell_class == SELL_WEAPONS ? 10000 : 0;
            margin = 0;
        } else if (r.popular < setting(player, LOW_MOOD_POPULARITY)) {
            // An unpopular lord sells all his arms and leaves food at its full level. The other
            // goods keep a quarter: 24 becomes 6.
            if (item.sell_class == SELL_WEAPONS)
                keep = 0;
            else if (item.sell_class != SELL_FOOD)
                keep /= 4;
            margin = 0;
        } else {
            // Goods he has asked to buy are kept on top, or the selling turn would give away what
            // the buying turn has just brought in.
            keep += r.ai_buy_requests[size_t(item.goods)];
        }
        // Comes last so that it overrides every case above, even the ban on selling arms in a
        // siege; with both at 0 the whole stock goes.
        if (always_sold(player, item.goods)) keep = margin = 0;
        const int32_t stock = r.goods[size_t(item.goods)];
        if (stock > keep) {
            // Adding the margin back takes the stock down to the keep level without it; in the two
            // emergency cases the margin is already 0.
            sell_goods(player, item.goods, stock - keep + margin);
            return;
        }
    }
}

// Goes through the list in order and stops after the first purchase that succeeds. Requests that
// fail stay set for a later turn.
void AiLords::market_buy_turn(int32_t player) {
    PlayerRecord& r = players[player];
    const bool under_siege = besieged(r);
    for (size_t i = 0; i < kBuyingList.size(); ++i) {
        if (under_siege && i < kFirstArms) continue;
        int32_t goods = kBuyingList[i];
        // In a crisis with under 20 wood, every entry reached stands for wood, so no other request
        // is served until the wood is there.
        if (r.ai_crisis != 0 && r.goods[GOODS_WOOD] < kCrisisWood) goods = GOODS_WOOD;
        const int32_t wanted = r.ai_buy_requests[size_t(goods)];
        if (wanted == 0) continue;
        // Judged by the place in the list and not by the goods, so wood put in for one of the
        // first four entries passes as well. Otherwise a purchase needs a siege or ai_rich at 1.
        const bool hungry = i <= kLastFood && r.popular < setting(player, LOW_MOOD_POPULARITY);
        if (!hungry && !under_siege && r.ai_rich != 1) continue;
        // Short of gold, he asks an ally for twice the amount and goes on, since a later entry may
        // still be affordable.
        if (r.goods[GOODS_GOLD] < players.buy_cost(goods, wanted)) {
            ask_ally_for_goods(player, goods, 2 * wanted);
            continue;
        }
        if (ai_buy_goods(player, goods, wanted)) {
            r.ai_buy_requests[size_t(goods)] = 0;
            return;
        }
    }
}

// The amount isn't checked against the stock here; market_sell_turn derives it from the stock. The
// value goes to the gold, the monthly balance and the income statistics alike.
void AiLords::sell_goods(int32_t player, int32_t goods, int32_t amount) {
    PlayerRecord& r = players[player];
    const int32_t value = players.sell_value(goods, amount);
    r.goods[GOODS_GOLD] += value;
    r.monthly_flag_word += value;
    net_session.trade_income[size_t(player)] += value;
    count_gold_earned(player, value);
    structure_table.take_goods(player, goods, amount, 0);
    // A sale is shown with 1 and a negative amount, a purchase in ai_buy_goods with 0 and a
    // positive one.
    players.start_trade_post_fly(player, 1, -amount, goods);
}

// Doesn't check that the gold suffices; market_buy_turn compares the price first.
bool ai_buy_goods(int32_t player, int32_t goods, int32_t amount) {
    const int32_t cost = players.buy_cost(goods, amount);
    // Storing comes before paying, so a purchase the stores refuse costs nothing and leaves the
    // request standing.
    if (!structure_table.store_goods(player, goods, amount)) return false;
    PlayerRecord& r = players[player];
    r.goods[GOODS_GOLD] -= cost;
    r.monthly_flag_word -= cost;
    players.start_trade_post_fly(player, 0, amount, goods);
    return true;
}

int32_t lord_setting_30(int32_t player) {
    return is_lord(player) ? setting(player, TURNS_PER_PLAN_STEP) : 0;
}

int32_t ai_build_pause(int32_t player) {
    return is_lord(player) ? setting(player, BUILD_PAUSE) : 0;
}

// Counts the turns each material has been missing, decides which building types rest, lets a siege
// overrule that, and then applies the switches. Last, a rich lord asks for the materials whose
// lack has closed his workshops.
void ai_update_structure_switches(int32_t player) {
    if (!is_lord(player)) return;
    PlayerRecord& r = players[player];
    count_shortage(r.ai_turns_without_wood, r.goods[GOODS_WOOD], r.ai_wood_workshops);
    count_shortage(r.ai_turns_without_iron, r.goods[GOODS_IRON], r.ai_iron_workshops);
    count_shortage(r.ai_turns_without_flour, r.goods[GOODS_FLOUR], r.ai_bakeries);
    count_shortage(r.ai_turns_without_hops, r.goods[GOODS_HOPS], r.ai_breweries);
    // Raised on each call and not reset here; past 36 it closes the tanner.
    ++r.ai_no_cows_count;
    // Unlike the counts above, this one runs on even when there is no inn to serve the ale.
    if (r.goods[GOODS_ALE] > 0)
        r.ai_turns_without_ale = 0;
    else
        ++r.ai_turns_without_ale;

    constexpr int32_t kLong = 36, kVeryLong = 72, kFewPeople = 10;
    const bool armoury = r.key_structures[kArmourySlot].structure != 0;
    const bool few = r.pop < kFewPeople;
    const int32_t short_huts = r.ai_woodcutters_understaffed;
    // Wells and water pots rest only if nothing is burning, the understaffed woodcutters' huts are
    // at least as many as the farms, and gold is under 500. Any fire brings them back on the next
    // call.
    const bool wells_rest = !structure_table.player_has_burning_structure(player) &&
                            short_huts >= r.ai_farms && r.goods[GOODS_GOLD] < kPoorGold;
    // Under 10 people, quarries and oxen bases give up their workers if any woodcutter's hut is
    // short of staff or more than two farms stand idle.
    const bool quarries_rest = few && (short_huts != 0 || r.ai_idle_farms > 2);
    // Without an armoury the makers of arms rest at once; with one, they close on the 37th turn
    // without material.
    bool off_wood_workshops = !armoury || r.ai_turns_without_wood > kLong;
    bool off_iron_workshops = !armoury || r.ai_turns_without_iron > kLong;
    bool off_tanner = !armoury || r.ai_no_cows_count > kLong;
    bool off_baker = r.ai_turns_without_flour > kLong;
    bool off_brewer = r.ai_turns_without_hops > kVeryLong;
    bool off_inn = r.ai_turns_without_ale > kVeryLong;
    bool off_quarry = quarries_rest;
    // The huts close only with at least 20 wood in store, so a lord short of wood keeps cutting
    // however few his people are.
    bool off_woodcutter =
        r.goods[GOODS_WOOD] >= 20 && few && short_huts != 0 && r.food_in_store < 8;
    bool off_mines = false, off_farms = false;
    // While the quarries rest the poleturner stays open, even without wood or an armoury.
    bool off_poleturner = quarries_rest ? false : off_wood_workshops;
    if (besieged(r)) {
        // Only the makers of arms work through a siege.
        off_mines = off_woodcutter = off_quarry = off_farms = true;
        off_baker = off_brewer = off_inn = true;
        // This also overrides the shortage and armoury tests, so in a siege the arms workshops
        // stay on even without material.
        off_wood_workshops = off_iron_workshops = off_tanner = off_poleturner = false;
    }
    set_switch(player, STRUCT_FLETCHERS_WORKSHOP, off_wood_workshops);
    set_switch(player, STRUCT_POLETURNERS_WORKSHOP, off_poleturner);
    set_switch(player, STRUCT_BLACKSMITHS_WORKSHOP, off_iron_workshops);
    set_switch(player, STRUCT_ARMOURERS_WORKSHOP, off_iron_workshops);
    set_switch(player, STRUCT_TANNERS_WORKSHOP, off_tanner);
    set_switch(player, STRUCT_BAKERS_WORKSHOP, off_baker);
    set_switch(player, STRUCT_BREWERS_WORKSHOP, off_brewer);
    set_switch(player, STRUCT_INN, off_inn);
    set_switch(player, STRUCT_QUARRY, off_quarry);
    set_switch(player, STRUCT_OXEN_BASE, off_quarry);
    set_switch(player, STRUCT_WOODCUTTERS_HUT, off_woodcutter);
    set_switch(player, STRUCT_IRON_MINE, off_mines);
    set_switch(player, STRUCT_PITCH_DIGGER, off_mines);
    // Needs the types from STRUCT_WHEATFARM to STRUCT_MILL to be numbered without a gap, with
    // nothing foreign among them.
    for (int32_t type = STRUCT_WHEATFARM; type <= STRUCT_MILL; ++type)
        set_switch(player, type, off_farms);
    set_switch(player, STRUCT_HUNTERS_HUT, off_farms);
    // The one decision the siege branch leaves alone, so a fire is still fought then.
    set_switch(player, STRUCT_WELL, wells_rest);
    set_switch(player, STRUCT_WATERPOT, wells_rest);

    if (r.ai_rich != 1) return;
    // The first delivery puts the stock above 0, which resets the count on the next call and opens
    // the workshops again.
    request_when_short(r, r.ai_turns_without_wood, kLong, GOODS_WOOD, 5);
    request_when_short(r, r.ai_turns_without_iron, kLong, GOODS_IRON, 2);
    request_when_short(r, r.ai_turns_without_flour, kLong, GOODS_FLOUR, 2);
    request_when_short(r, r.ai_turns_without_hops, kVeryLong, GOODS_HOPS, 2);
}

// Sets what a blacksmith, fletcher or poleturner makes; any other workshop returns before the
// setting is read.
void ai_choose_workshop_product(int32_t player, int32_t structure) {
    if (!is_lord(player) || !structure_table.is_row(structure)) return;
    Structure& s = structure_table[structure];
    Setting which;
    int32_t first = 0, other = 0;
    switch (s.type) {
        case STRUCT_BLACKSMITHS_WORKSHOP:
            which = BLACKSMITH_PRODUCT, first = GOODS_SWORDS, other = GOODS_MACES;
            break;
        case STRUCT_FLETCHERS_WORKSHOP:
            which = FLETCHER_PRODUCT, first = GOODS_BOWS, other = GOODS_CROSSBOWS;
            break;
        case STRUCT_POLETURNERS_WORKSHOP:
            which = POLETURNER_PRODUCT, first = GOODS_SPEARS, other = GOODS_PIKES;
            break;
        default:
            return;
    }
    const int32_t wanted = setting(player, which);
    int32_t product;
    if (wanted == kMarketChoice)
        product = int32_t(structure_table.choose_workshop_product(player, s.type) & 0xffffffff);
    else
        product = wanted == first ? first : other;
    // Both fields are set, so the current and the next piece of work agree.
    s.product = s.next_product = int16_t(product);
}

bool ai_skip_struct_rule1(int32_t player, int32_t build_kind) {
    constexpr int32_t kHouse = 54, kRoomyCapacity = 12;
    if (!is_lord(player) || build_kind != kHouse) return false;
    const PlayerRecord& r = players[player];
    // True means the house is skipped. At a capacity of 12 or less this never happens; above that,
    // free room, more than 4 people waiting or a popularity under 5000 is enough.
    return r.capacity > kRoomyCapacity && (r.pop < r.capacity || r.waiting_average > 4 ||
                                           r.peasants_waiting_previous > 4 || r.popular < 5000);
}

bool ai_skip_struct_rule2(int32_t player, int32_t build_kind) {
    if (!is_lord(player)) return false;
    const PlayerRecord& r = players[player];
    auto one_of = [build_kind](std::initializer_list<int32_t> kinds) {
        return std::find(kinds.begin(), kinds.end(), build_kind) != kinds.end();
    };
    // The siege is tested first, so with a crisis at the same time its longer list of permitted
    // kinds applies.
    if (besieged(r)) return !one_of({77, 80, 81, 86, 87});
    if (r.ai_crisis >= 1) return !one_of({77, 80});
    return false;
}

// True holds the building back. Kinds outside the two ranges are never held and don't move the
// count.
bool ai_pace_struct_rule1(int32_t player, int32_t build_kind) {
    if (!is_lord(player)) return false;
    if (build_kind != 176 && build_kind != 177 && (build_kind < 301 || build_kind > 311))
        return false;
    PlayerRecord& r = players[player];
    // Returns before counting, so unpopular spells don't bring the next permitted building closer.
    if (r.popular <= 4999) return true;
    // Calls 1 to 99 are held back and the 100th goes through.
    return ++r.ai_pace_rule1_calls % 100 != 0;
}

bool ai_pace_struct_rule2(int32_t player, int32_t build_kind) {
    if (!is_lord(player)) return false;
    const bool paced = (build_kind >= 160 && build_kind <= 171) || build_kind == 175 ||
                       (build_kind >= 313 && build_kind <= 322) ||
                       (build_kind >= 324 && build_kind <= 328);
    if (!paced) return false;
    // Same pacing with a count of its own: one call in 200 goes through.
    return ++players[player].ai_pace_rule2_calls % 200 != 0;
}

bool ai_want_farm(int32_t player) {
    if (!is_lord(player)) return false;
    const int32_t count = count_farms(player);
    // The first farm is wanted whatever the settings say, and this also keeps the division below
    // from dividing by 0.
    if (count < 1) return true;
    return count < setting(player, MOST_FARMS) &&
           players[player].pop / count >= setting(player, PEOPLE_PER_FARM);
}

bool ai_want_woodcutter(int32_t player) {
    if (!is_lord(player)) return false;
    const int32_t trees = castle_block().tree_score_total;
    const int32_t per = setting(player, PEOPLE_PER_WOODCUTTER);
    if (trees <= 0 || per <= 0) return false;
    const int32_t count = count_of_type(player, STRUCT_WOODCUTTERS_HUT);
    const int32_t pop = players[player].pop;
    // The first hut needs the full number of people for one hut, and returning here avoids
    // dividing by 0.
    if (count <= 0) return pop >= per;
    // Thin woods feed only a few huts.
    if (count >= setting(player, MOST_WOODCUTTERS) || (count >= 6 && trees <= 90) ||
        (count >= 3 && trees <= 30))
        return false;
    return pop / count >= per;
}

// Picks the quarry the next base should serve and leaves its row in ai_oxen_quarry. The first
// quarry without a tether wins outright; otherwise it is the one with the most stone per tether.
// When the answer is false, the field keeps its old value.
bool ai_want_oxen_base(int32_t player) {
    constexpr int32_t kMostOxenBases = 10, kStonePerTether = 20;
    if (!is_lord(player) || count_of_type(player, STRUCT_OXEN_BASE) >= kMostOxenBases) return false;
    int32_t best = 0, best_stone = kStonePerTether;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        if (!structure_table.is_finished_of(row, player, STRUCT_QUARRY)) continue;
        // Must run before the count is used, or bases long gone would hide a quarry that has none.
        // It makes this query change the quarry rows as it goes.
        const int32_t tethers = release_stale_tethers(row);
        if (tethers == 0) {
            players[player].ai_oxen_quarry = row;
            return true;
        }
        const int32_t per_tether = quarry_stone(row) / tethers;
        // Must beat 20: a pile of 90 with three tethers gives 30 and qualifies, while 40 with two
        // gives just 20 and doesn't. Ties go to the lower row.
        if (per_tether > best_stone) best_stone = per_tether, best = row;
    }
    if (best == 0) return false;
    players[player].ai_oxen_quarry = best;
    return true;
}

bool ai_want_quarry(int32_t player) {
    return wants_by_people(player, PEOPLE_PER_QUARRY, MOST_QUARRIES, STRUCT_QUARRY);
}

bool ai_want_iron_mine(int32_t player) {
    if (!is_lord(player) || setting(player, PEOPLE_PER_IRON_MINE) <= 0) return false;
    const int32_t count = count_of_type(player, STRUCT_IRON_MINE);
    // The maximum holds from the first mine on, so 0 means none at all, whereas ai_want_quarry
    // still allows one.
    return count < setting(player, MOST_IRON_MINES) &&
           players[player].pop / std::max(count, 1) >= setting(player, PEOPLE_PER_IRON_MINE);
}

bool ai_want_pitch_digger(int32_t player) {
    if (!is_lord(player) || setting(player, PEOPLE_PER_PITCH_DIGGER) <= 0) return false;
    const int32_t count = count_of_type(player, STRUCT_PITCH_DIGGER);
    // Same rule as for iron mines: a maximum of 0 rules out even the first digger.
    return count < setting(player, MOST_PITCH_DIGGERS) &&
           players[player].pop / std::max(count, 1) >= setting(player, PEOPLE_PER_PITCH_DIGGER);
}

int32_t ai_next_farm_kind(int32_t player) {
    if (!is_lord(player)) return 0;
    // Clamped to 0 to 7, so the read stays within the eight farm entries and off the settings that
    // follow them.
    const int32_t cursor = std::clamp(players[player].ai_farm_cursor, 0, kFarmKinds - 1);
    return ai_lords.personality(player)[FARM_KINDS + size_t(cursor)];
}

// Steps to the next farm kind, separately from reading it, so ai_next_farm_kind gives the same
// answer until this is called.
void ai_advance_farm_kind(int32_t player) {
    if (!is_lord(player)) return;
    int32_t& cursor = players[player].ai_farm_cursor;
    cursor = std::clamp(cursor, 0, kFarmKinds - 1) + 1;
    // A 0 ends a shorter list: with two kinds set, the cursor goes 0, 1, 0. The bound is tested
    // first, since entry 8 would already be PEOPLE_PER_FARM.
    if (cursor >= kFarmKinds || ai_lords.personality(player)[FARM_KINDS + size_t(cursor)] == 0)
        cursor = 0;
}
