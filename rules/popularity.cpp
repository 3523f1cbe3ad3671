// Popularity is recomputed every step (200 ticks) from the factors a lord controls or suffers:
// food, crowding, tax, entertainment, religion, ale, fear and the timed events. The step figures
// that feed it, and the tax and bribes settled each month, live here too.
#include <algorithm>
#include <array>

#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "net/end_game_statistics.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

// Keeps a running popularity score from 0 to 10000 for each lord: every step adds the signed
// effects of his factors to the score the last step left. update_popularity drives this,
// recounting the churches and then letting add_factors sum the effects through a Tally, which also
// notes the worst one. It reads crowding as compute_crowding last left it, so that figure has to
// be refreshed first. Money takes a separate path: tax_income_or_bribe gathers tax or bribes in
// accumulators, and settle_month turns them into gold. The public lookups and previews use the
// same tables and formulas as the step itself.
constexpr int32_t kFirstPlayer = 1;
constexpr int32_t kLastPlayer = 8;
constexpr int32_t kMostPopular = 10000;
constexpr int32_t kSiegeScenario = 0;
constexpr int32_t kSiegeLosingSlot = 2;
constexpr int32_t kFewPeople = 3;  // at most this many keep a town's popularity up
constexpr int32_t kFewPeoplePopularity = 7500;
constexpr int32_t kRemarkHysteresis = 500;
constexpr int32_t kFallingSpeech = 4;
constexpr int32_t kRisingSpeech = 6;
constexpr int32_t kNoTaxLevel = 3;
constexpr int32_t kStepAleRate = 36;
constexpr int32_t kMonthsOfSteps = 4;
constexpr int32_t kSettlementDivisor = 10;
constexpr int32_t kPeoplePerInn = 30;
constexpr int32_t kCrowdedWithoutHousing = 150;  // percent, when nobody is housed at all
constexpr int32_t kWorkRatePerFear = 10;         // percent of work speed per fear level
constexpr int32_t kSlowestWork = 50;
constexpr int32_t kFastestWork = 150;

// Only one of these is stored at a time, in worst_factor. The other effects are tallied without a
// factor and so can't be named the worst.
enum WorstFactor : int32_t {
    FACTOR_NONE = 0,
    FACTOR_FOOD = 1,
    FACTOR_CROWDING = 2,
    FACTOR_TAX = 4,
    FACTOR_FEAR = 8,
};

// The order is shared by kTimedEffect, timed_effects and timed_effect_values, which are all
// indexed by it; a new effect needs its place in each.
enum TimedEffect : size_t {
    EFFECT_PLAGUE = 0,
    EFFECT_WOLVES,
    EFFECT_BANDITS,
    EFFECT_FIRE,
    EFFECT_MARRIAGE,
    EFFECT_JESTER,
};

// Indexed by ration level; level 2 leaves popularity alone.
constexpr std::array<int32_t, 5> kRationEffect = {-200, -100, 0, 100, 200};
constexpr int32_t kNobodyToFeed = 200;
constexpr int32_t kNoFoodInStore = -200;
constexpr std::array<int32_t, 5> kVarietyEffect = {0, 0, 25, 50, 75};
// Indexed by tax level: 0 to 2 are bribes, 3 is no tax and still pleases a little, 4 to 11 are
// rising taxes.
constexpr std::array<int32_t, 12> kTaxEffect = {175,  125,  75,   25,   -50,  -100,
                                                -150, -200, -300, -400, -500, -600};
constexpr int32_t kBribeWithoutGold = 25;
constexpr int32_t kEntertainmentEffect = 400;
constexpr int32_t kFearStep = 25;
constexpr int32_t kMiddleChurchEffect = 25;
constexpr int32_t kLargeChurchEffect = 50;
constexpr int32_t kReligionPointDivisor = 25;
// Wolves, bandits, fire, marriage and the jester, while each runs.
constexpr std::array<int16_t, 6> kTimedEffect = {0, -75, -125, -50, 200, 50};

// A value's band: the first row whose bound is not below it, else the last row's value.
struct Band {
    int32_t up_to;
    int32_t value;
};
// The rows must rise by bound, since the first match wins. With kCrowdingBands, 110 passes the row
// for 100 and stops at the one for 120, giving -50.
template <size_t N>
int32_t banded(const std::array<Band, N>& bands, int32_t v) {
    for (const Band& b : bands)
        if (v <= b.up_to) return b.value;
    return bands.back().value;
}
constexpr std::array<Band, 6> kCrowdingBands = {
    {{100, 0}, {120, -50}, {140, -100}, {160, -150}, {180, -200}, {INT32_MAX, -250}}};
constexpr std::array<Band, 5> kReligionBands = {
    {{24, 0}, {49, 50}, {74, 100}, {94, 150}, {INT32_MAX, 200}}};
constexpr std::array<Band, 5> kAleBands = {{{24, 0}, {49, 50}, {74, 100}, {99, 150}, {100, 200}}};
// A healer's cures raise the relief, which eases the plague's toll in steps of five.
constexpr std::array<Band, 7> kPlagueBands = {
    {{0, -150}, {5, -125}, {10, -100}, {15, -75}, {20, -50}, {25, -25}, {INT32_MAX, 0}}};

bool multiplayer_rules() {
    return net_session.net_mode != NET_MODE_SINGLE;
}

// Both tests are needed: the siege type is 0, so a scenario type that merely holds zero in another
// game mode would otherwise match.
bool siege_scenario() {
    return game_session.game_mode == GAME_MODE_MAP_PLAY &&
           scenario_saved_state.scenario_type == kSiegeScenario;
}

int32_t gold_of(const PlayerRecord& r) {
    return r.goods[GOODS_GOLD];
}

// The set-up's economy handicap favours the humans at settings 1 and 2 and the computer lords at
// 4 and 5; the others pay as in single player.
int32_t handicap_percent(int32_t player) {
    // Outside multiplayer the handicap setting is not consulted at all.
    if (!multiplayer_rules()) return 100;
    const int32_t handicap = game_setup.handicap;
    // A slot with a player id counts as human before the computer test is made; a slot that is
    // neither pays the plain 100 percent.
    if (net_session.slot_player_ids[size_t(player)] != kNoPlayerId)
        return handicap == 1 ? 150 : handicap == 2 ? 120 : 100;
    if (net_session.is_computer_slot(player))
        return handicap == 4 ? 150 : handicap == 5 ? 250 : 100;
    return 100;
}

// Levels outside a table take its nearest end instead of reading past it. The size must be at
// least 1.
int32_t clamped_index(int32_t v, size_t size) {
    return std::clamp(v, 0, int32_t(size) - 1);
}

// An empty town is tested before an empty store, so a lord with neither people nor food gets 200,
// not -200. The variety bonus is added in all three cases.
int32_t food_effect(const PlayerRecord& r) {
    int32_t v = Players::ration_popularity(r.food_rations);
    if (r.pop <= 0)
        v = kNobodyToFeed;
    else if (r.food_kinds_in_store <= 0)
        v = kNoFoodInStore;
    return v + Players::variety_popularity(r.food_variety);
}

int32_t tax_effect(const PlayerRecord& r) {
    // A bribe level without gold to back it pleases no more than no tax does: level 0 drops from
    // 175 to 25. bribe_amount makes the same test and charges nothing.
    if (r.tax_level < kNoTaxLevel && gold_of(r) <= 0) return kBribeWithoutGold;
    return Players::tax_popularity(r.tax_level);
}

// The church bonuses depend on having at least one of that size, not on how many. With 60 percent
// coverage and one church of each larger size the effect is 100 + 25 + 50 = 175.
int32_t religion_effect(const PlayerRecord& r) {
    int32_t v = Players::religion_popularity(r.religion_percent);
    if (r.churches_medium > 0) v += kMiddleChurchEffect;
    if (r.churches_large > 0) v += kLargeChurchEffect;
    return std::max(v, 0);
}

int16_t plague_effect(PlayerRecord& r) {
    int16_t& countdown = r.timed_effects[EFFECT_PLAGUE];
    if (countdown <= 0) {
        // Relief is cleared once the plague has run out, so the next one starts at its full toll.
        r.plague_relief = 0;
        return 0;
    }
    --countdown;
    // Once relief is above zero it grows by itself each step. A relief of 4 becomes 5 and costs
    // 125; the next step makes it 6 and costs 100.
    if (r.plague_relief != 0) ++r.plague_relief;
    return int16_t(banded(kPlagueBands, r.plague_relief));
}

// Adds each factor to the popularity and keeps the one that pulled it down the most.
class Tally {
public:
    explicit Tally(PlayerRecord& r) : r_(r) {}
    int32_t add(int32_t value, int32_t factor = FACTOR_NONE) {
        r_.popular += value;
        // The worst starts at 0, so only a negative effect can be named. The strict comparison
        // lets the earlier factor win a tie: food and tax both at -100 report food.
        if (factor != FACTOR_NONE && value < worst_) {
            worst_ = value;
            worst_factor_ = factor;
        }
        return value;
    }
    int32_t worst_factor() const { return worst_factor_; }

private:
    PlayerRecord& r_;
    int32_t worst_ = 0;
    int32_t worst_factor_ = FACTOR_NONE;
};

// The effects are added to the popularity already held, and the clamp comes only after the last
// one, so the order of adding can't change the final score. The plague and timed countdowns also
// run down here, so a second call in one step would shorten them.
void add_factors(PlayerRecord& r, int32_t ale_percent) {
    Tally t(r);
    r.food_effect = t.add(food_effect(r), FACTOR_FOOD);
    r.crowding_effect = t.add(Players::crowding_popularity(r.crowding), FACTOR_CROWDING);
    r.tax_effect = t.add(tax_effect(r), FACTOR_TAX);
    r.unused_effect = 0;
    r.entertainment_effect = t.add(r.entertained != 0 ? kEntertainmentEffect : 0);
    r.religion_effect = t.add(religion_effect(r));
    r.religion_points += r.religion_effect / kReligionPointDivisor;
    r.ale_percent = ale_percent;
    r.ale_effect = t.add(Players::ale_popularity(ale_percent));
    r.fear_effect = t.add(r.fear_factor * kFearStep, FACTOR_FEAR);
    r.timed_effect_values[EFFECT_PLAGUE] = int16_t(t.add(plague_effect(r)));
    // The plague is handled above because its toll depends on relief; these five have fixed
    // values.
    for (size_t e = EFFECT_WOLVES; e <= EFFECT_JESTER; ++e) {
        int16_t& countdown = r.timed_effects[e];
        // The value is taken before the countdown drops, so a countdown of 1 still counts for this
        // step and a countdown of n lasts n steps.
        const int16_t value = countdown > 0 ? kTimedEffect[e] : int16_t(0);
        if (countdown > 0) --countdown;
        r.timed_effect_values[e] = int16_t(t.add(value));
    }
    r.worst_factor = t.worst_factor();
    r.popular = std::clamp(r.popular, 0, kMostPopular);
}

void speak_to_local(int32_t player, int32_t line) {
    // A remark that meets speech already playing is dropped, not queued.
    if (player != net_session.local_slot || sound_system.is_speech_playing()) return;
    fx_manager.play_speech_line(line);
}

// The advisor speaks of a change only once it has run more than the hysteresis past his last
// remark, and never twice the same way in a row.
void remark_on_change(int32_t player, PlayerRecord& r) {
    if (r.pop <= kFewPeople) return;
    const int32_t now = r.popular;
    // With the last remark at 6000, a fall to 5400 is remarked on, since 6000 exceeds 5900, while
    // a fall to 5600 is not. The flag and the remembered score are kept for every lord, even when
    // nothing is heard.
    if (r.previous_popular > now && r.last_remark_popular > now + kRemarkHysteresis &&
        r.popularity_falling == 0) {
        r.popularity_falling = 1;
        r.last_remark_popular = int16_t(now);
        speak_to_local(player, kFallingSpeech);
    } else if (r.previous_popular < now && r.last_remark_popular < now - kRemarkHysteresis &&
               r.popularity_falling == 1) {
        r.popularity_falling = 0;
        r.last_remark_popular = int16_t(now);
        speak_to_local(player, kRisingSpeech);
    }
}

// The accumulators hold tenths of gold; the remainder of the division is dropped when they are
// reset, so 245 pays 24.
void settle_month(int32_t player, PlayerRecord& r) {
    const int32_t bribe = r.bribe_accumulator / kSettlementDivisor;
    const int32_t tax = r.tax_accumulator / kSettlementDivisor;
    int32_t& gold = r.goods[GOODS_GOLD];
    gold += tax;
    net_session.tax_collected[size_t(player)] += tax;
    count_gold_earned(player, tax);
    // Tax is added first so that this month's income can help pay the bribe. A shortfall leaves
    // the gold at 0 and is not carried over.
    gold = std::max(gold - bribe, 0);
    r.bribe_last_month = bribe;
    r.tax_last_month = tax;
    r.bribe_accumulator = r.tax_accumulator = 0;
    r.gold_month_before = r.gold_month_end;
    r.gold_month_end = int16_t(gold);
    r.monthly_flag_word = 0;
}

}  // namespace

int32_t Players::ration_popularity(int32_t level) {
    return kRationEffect[size_t(clamped_index(level, kRationEffect.size()))];
}

int32_t Players::variety_popularity(int32_t kinds) {
    // One kind of food earns nothing; the bonus starts at two kinds and stops growing at four.
    return kinds > 0 ? kVarietyEffect[size_t(clamped_index(kinds, kVarietyEffect.size()))] : 0;
}

int32_t Players::tax_popularity(int32_t level) {
    return kTaxEffect[size_t(clamped_index(level, kTaxEffect.size()))];
}

int32_t Players::crowding_popularity(int32_t crowding) {
    return banded(kCrowdingBands, crowding);
}

int32_t Players::religion_popularity(int32_t coverage) {
    return banded(kReligionBands, coverage);
}

int32_t Players::ale_popularity(int32_t coverage) {
    return banded(kAleBands, coverage);
}

void Players::compute_crowding() {
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        PlayerRecord& r = records[size_t(p)];
        // Crowding stays 0 until the people outnumber the housing. With 60 people in room for 50
        // it is 120 percent, which costs 50 popularity. Testing capacity before dividing avoids a
        // division by zero.
        if (r.pop <= r.capacity || r.pop <= 0)
            r.crowding = 0;
        else
            r.crowding = r.capacity <= 0 ? kCrowdedWithoutHousing : r.pop * 100 / r.capacity;
    }
}

// Fear trades work against mood: a fear factor of 3 slows work to 70 percent while add_factors
// grants 75 popularity, and -3 does the reverse with 130 percent and -75.
void Players::compute_work_rates() {
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        PlayerRecord& r = records[size_t(p)];
        r.work_rate =
            std::clamp(100 - kWorkRatePerFear * r.fear_factor, kSlowestWork, kFastestWork);
    }
}

void Players::set_ale_rates() {
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p)
        if (is_active_player(p)) records[size_t(p)].ale_rate = kStepAleRate;
}

void Players::count_churches() {
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        PlayerRecord& r = records[size_t(p)];
        // All tallies are cleared before the scan because it adds to them; a repeated call
        // therefore gives the same counts.
        r.churches_small = r.churches_medium = r.churches_large = 0;
    }
    for (int32_t row = 1; row < kStructureRows; ++row) {
        const Structure& s = structure_table[row];
        if (s.state == STRUCT_STATE_FREE || s.state == STRUCT_STATE_REMOVING) continue;
        // The owner indexes records, so structures outside the eight player slots are passed over.
        if (s.owner < kFirstPlayer || s.owner > kLastPlayer) continue;
        PlayerRecord& r = records[size_t(s.owner)];
        if (s.type == STRUCT_CHURCH1) ++r.churches_small;
        if (s.type == STRUCT_CHURCH2) ++r.churches_medium;
        if (s.type == STRUCT_CHURCH3) ++r.churches_large;
    }
}

int32_t Players::ale_coverage_percent(int32_t player) const {
    const PlayerRecord& r = records[size_t(player)];
    if (r.ale_coverage <= 0 || r.pop <= 0) return 0;
    // Multiplying before dividing keeps the fraction: a coverage of 2 among 80 people gives 6000 /
    // 80 = 75 percent, worth 150 popularity.
    return std::min(r.ale_coverage * kPeoplePerInn * 100 / r.pop, 100);
}

// The result is in tenths of gold per step. Level 4 with 40 people gives 3 * 40 / 2 = 60 at 100
// percent, or 90 at 150. Callers use it only for levels above 3.
int32_t Players::tax_amount(int32_t player, int32_t level, int32_t population) const {
    return (level - 1) * population / 2 * handicap_percent(player) / 100;
}

// Bribes grow as the level falls: 40 people cost 60 at level 2 and 100 at level 0. The handicap
// doesn't touch them.
int32_t Players::bribe_amount(int32_t player, int32_t level, int32_t population) const {
    if (gold_of(records[size_t(player)]) <= 0) return 0;
    return (5 - level) * population / 2;
}

int32_t Players::tax_income_preview(int32_t player, int32_t level, int32_t population) const {
    if (level <= kNoTaxLevel) return 0;
    // Four steps at the current level and population are assumed: 60 a step becomes 240, or 24
    // gold. The real sum differs if either changes during the month.
    return tax_amount(player, level, population) * kMonthsOfSteps / kSettlementDivisor;
}

int32_t Players::bribe_cost_preview(int32_t player, int32_t level, int32_t population) const {
    if (level >= kNoTaxLevel) return 0;
    return bribe_amount(player, level, population) * kMonthsOfSteps / kSettlementDivisor;
}

// Each call adds one step's amount, and the previews count on four calls to a month. Level 3 adds
// nothing.
void Players::tax_income_or_bribe() {
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        if (!is_active_player(p)) continue;
        PlayerRecord& r = records[size_t(p)];
        if (r.tax_level < kNoTaxLevel)
            r.bribe_accumulator += bribe_amount(p, r.tax_level, r.pop);
        else if (r.tax_level > kNoTaxLevel)
            r.tax_accumulator += tax_amount(p, r.tax_level, r.pop);
        // Settling comes after this step's amount is added, so the closing month includes it.
        if (game_state.month_flag) settle_month(p, r);
    }
}

void Players::update_popularity() {
    if (!game_state.step_flag) return;
    count_churches();
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        if (!is_active_player(p)) continue;
        PlayerRecord& r = records[size_t(p)];
        if (siege_scenario()) {
            // The defender of a siege is not ruled by his people's mood.
            r.popular = net_session.local_slot != kSiegeLosingSlot ? kMostPopular : 0;
            continue;
        }
        // The near-empty town skips the tally altogether, so its timed effects don't count down in
        // this step.
        if (r.pop <= kFewPeople && r.popular < kMostPopular / 2) {
            r.popular = kFewPeoplePopularity;
            continue;
        }
        // The old score must be saved before add_factors changes it, because remark_on_change
        // compares the two to tell a rise from a fall.
        r.previous_popular = r.popular;
        // Counts the steps in a row with an empty store; any food resets it.
        r.last_food = r.food_kinds_in_store <= 0 ? r.last_food + 1 : 0;
        add_factors(r, ale_coverage_percent(p));
        remark_on_change(p, r);
    }
}

// The new level works from the next step on; what has already gathered in the accumulators stays
// and is settled with the month.
void Players::set_player_tax_level(int32_t player, int32_t level) {
    if (player < kFirstPlayer || player > kLastPlayer) return;
    records[size_t(player)].tax_level = level;
}

void Players::set_player_ration_level(int32_t player, int32_t level) {
    if (player < kFirstPlayer || player > kLastPlayer) return;
    // The level is stored as given; ration_popularity clamps it when it is looked up.
    records[size_t(player)].food_rations = level;
}
