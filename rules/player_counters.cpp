// The per-tick counts: chimps, structures and behaviours add to them during a tick, the reset
// clears them before the next, and the statistics derive the player figures from them.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "chimps/chimp_table.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"

namespace {

constexpr int32_t kFirstPlayer = 1;
constexpr int32_t kLastPlayer = 8;
constexpr int32_t kPowerPointsMax = 7000;
constexpr int32_t kGoldPaidPerTick = 10;
constexpr int32_t kDefaultAleRate = 30;

// A byte range inside a PlayerRecord, counted from the record's start. One span may cover several
// neighbouring fields, so moving, resizing or inserting fields there changes what is cleared.
struct Span {
    size_t offset;
    size_t bytes;
};

// What the tick's counters occupy in a player's record. The words without a name here belong to
// the computer lords and to behaviours still to come; they are per-tick counts all the same.
constexpr Span kPerTickCounts[] = {
    {offsetof(PlayerRecord, vacancies), 4},
    {offsetof(PlayerRecord, capacity), 4},
    {offsetof(PlayerRecord, peasants_total), 4},
    {offsetof(PlayerRecord, total_chimps), 4},
    {offsetof(PlayerRecord, peasants_idle), 4},
    {offsetof(PlayerRecord, peasants_waiting), 4},
    {offsetof(PlayerRecord, peasants_arriving), 4},
    {offsetof(PlayerRecord, non_population), 4},
    {offsetof(PlayerRecord, chickens), 4},
    {offsetof(PlayerRecord, children), 4},
    {offsetof(PlayerRecord, mothers), 4},
    {offsetof(PlayerRecord, structure_tally), 4},
    {offsetof(PlayerRecord, troops), 4},
    {offsetof(PlayerRecord, troops_pending), 4},
    {offsetof(PlayerRecord, siege_engines), 4},
    {offsetof(PlayerRecord, ale_coverage), 4},
    {offsetof(PlayerRecord, inns), 4},
    {offsetof(PlayerRecord, special_civilians), 4},
    {offsetof(PlayerRecord, blessed), 4},
    {offsetof(PlayerRecord, unblessed), 4},
    {offsetof(PlayerRecord, priests_tick_count), 4},
    {offsetof(PlayerRecord, disease_protection), 4},       // the healers of the tick
    {offsetof(PlayerRecord, granary_food), 24},            // through food_kinds_in_store
    {offsetof(PlayerRecord, ai_woodcutters_staffed), 12},  // through ai_far_woodcutter
    {offsetof(PlayerRecord, ai_wood_workshops), 16},       // through ai_breweries
    {offsetof(PlayerRecord, religion_percent), 4},
    {offsetof(PlayerRecord, intake_done), 4},
    {offsetof(PlayerRecord, entertained), 4},
    {offsetof(PlayerRecord, ai_woodcutters_understaffed), 8},  // and ai_idle_farms
    {offsetof(PlayerRecord, ai_farms), 4},
    {offsetof(PlayerRecord, ai_pitch_diggers), 12},    // through ai_quarries
    {offsetof(PlayerRecord, ai_bakeries_staffed), 8},  // and ai_breweries_staffed
    {offsetof(PlayerRecord, climber_tally), 4},
    {offsetof(PlayerRecord, tunneller_tally), 4},
    {offsetof(PlayerRecord, ladderman_gather_count), 4},  // and monk_gather_count
    {offsetof(PlayerRecord, drawbridges_up), 2},
    {offsetof(PlayerRecord, free_engineer_count), 4},
    {offsetof(PlayerRecord, siege_crew_count), 4},
    // The lords' structure list and its count are listed again by the handlers every tick; the
    // rotating cursor and the tower-engine slots after them are kept.
    {offsetof(PlayerRecord, ai_structure_list), sizeof(PlayerRecord::ai_structure_list)},
    {offsetof(PlayerRecord, ai_structure_count), 4},
    {offsetof(PlayerRecord, group_fill), 80},
    {offsetof(PlayerRecord, troops_by_type), sizeof(PlayerRecord::troops_by_type)},
};

// Works on raw bytes, so offset plus size must stay inside the record.
void clear_span(PlayerRecord& r, Span s) {
    std::memset(reinterpret_cast<uint8_t*>(&r) + s.offset, 0, s.bytes);
}

// Stops at zero and leaves a negative value as it is.
template <typename T>
void count_down(T& timer) {
    if (timer > 0) --timer;
}

// The row range is tested before the table is indexed, and row 0 counts as no chimp. The serial
// must match too, so a reference is not taken for another chimp that now has the same row.
bool chimp_still_there(RowSerial ref) {
    return ref.row > 0 && ref.row < kChimpRows && chimp_table[ref.row].serial == ref.serial;
}

}  // namespace

// Starts as a function that does nothing, because update_statistics calls it without a null test.
// A replacement must therefore be callable too.
void (*local_gold_paid)() = [] {};

// Must run after update_statistics has read the tick's counts, since they are gone afterwards.
void Players::reset_tick_counters() {
    GameStateArea& g = game_state;
    g.tick_tally_408 = 0;
    g.deer_tick_count = 0;
    g.rabbit_tick_count = 0;
    g.wolf_tick_count = 0;
    g.bear_tick_count = 0;
    g.beast_tick_count = 0;
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        PlayerRecord& r = records[size_t(p)];
        count_down(r.keep_marker_cooldown);
        count_down(r.camp_marker_cooldown);
        count_down(r.intake_pause);
        // These four copies must come before the spans are cleared, because the spans zero all
        // four sources.
        r.peasants_waiting_previous = r.peasants_waiting;
        r.troops_previous = r.troops;
        r.siege_engines_previous = r.siege_engines;
        r.religion_percent_previous = int16_t(r.religion_percent);
        for (const Span& s : kPerTickCounts)
            clear_span(r, s);
        // These two begin a tick at 1, where the counts begin at 0. Setting them after the loop
        // keeps the 1 whatever the spans cover.
        r.ai_granaries_stocked = 1;
        r.ai_armouries_stocked = 1;
        // Keeps one unit of the empty kind in store, so a test for stock also passes when no goods
        // are asked for.
        r.goods[GOODS_NONE] = 1;
        // Replaces only a rate of zero or less; a positive one is kept.
        if (r.ale_rate <= 0) r.ale_rate = kDefaultAleRate;
    }
}

// Relies on month_flag and fifty_tick_flag as advance_calendar last left them, and on counts that
// are complete for the tick.
void Players::update_statistics() {
    GameStateArea& g = game_state;
    const bool editor = game_session.game_mode == GAME_MODE_MAP_EDITOR;
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        PlayerRecord& r = records[size_t(p)];
        // With 60 chimps, 5 outside the population, 4 special civilians and 20 troops this gives
        // 31. A lord and a lady who are both still there bring it to 29.
        int32_t pop = r.total_chimps - r.non_population - r.special_civilians - r.troops;
        for (const RowSerial ref : {r.lord_chimp, r.lady_chimp, r.jester_chimp})
            if (chimp_still_there(ref)) --pop;
        r.pop = pop;
        note_population(p, pop);
        r.workers = r.peasants_total - r.peasants_waiting;
        // Testing blessed first also avoids dividing by zero when nobody was counted. 30 blessed
        // and 10 unblessed give 75; the division drops the fraction.
        r.religion_percent = r.blessed <= 0 ? 0 : 100 * r.blessed / (r.blessed + r.unblessed);
        if (g.fifty_tick_flag) {
            // The mask keeps the index within the eight samples, and after 7 the cursor returns to
            // 0, overwriting the oldest.
            const int32_t cursor = r.waiting_history_cursor & 7;
            r.waiting_history[size_t(cursor)] = r.peasants_waiting;
            r.waiting_history_cursor = (cursor + 1) & 7;
            int32_t sum = 0;
            for (const int32_t v : r.waiting_history)
                sum += v;
            // Divides by eight even before eight samples are in, so the ring's starting values
            // weigh on the early averages.
            r.waiting_average = sum / 8;
        }
        if (g.month_flag) {
            // The players' histories lie end to end in one array, with player 1 at the front.
            int16_t* months = &g.population_history[size_t(kHistoryMonths * (p - 1))];
            const int32_t recorded = g.history_months;
            if (recorded >= 0 && recorded < kHistoryMonths) {
                months[recorded] = int16_t(pop);
            } else {
                // Once the history is full, the oldest month drops out and the new one goes last.
                // The ranges overlap, hence memmove.
                std::memmove(months, months + 1, sizeof(int16_t) * (kHistoryMonths - 1));
                months[kHistoryMonths - 1] = int16_t(pop);
            }
        }
        int32_t& best = net_session.best_population[size_t(p)];
        best = std::max(best, pop);
        // The editor gets the counts, histories and best population, but no power points or gold.
        if (editor) continue;
        if (r.power_points < kPowerPointsMax) ++r.power_points;
        if (r.pending_gold > 0) {
            // Pending gold of 25 is paid as 10, 10 and 5 over three calls.
            const int32_t paid = std::min(kGoldPaidPerTick, r.pending_gold);
            r.pending_gold -= paid;
            r.goods[GOODS_GOLD] += paid;
            if (p == net_session.local_slot) local_gold_paid();
        }
    }
    // Raised only after the loop, so that all players write the same month's place. It goes on
    // growing past kHistoryMonths, which is what selects the shifting branch above.
    if (g.month_flag) ++g.history_months;
    count_food_kinds();
}
