/*
 * Keeps the end-of-game statistics block and moves figures between it and the running tallies in
 * net_session. A new game clears both; after that, deliveries, gold, recruits and peak population
 * are written straight to the block, while kills, structures, fear levels, lords and gifts gather
 * in the session. Collecting overwrites the block's copies of the session figures, and restoring
 * sends them back after a load, gifts excepted. A saved block can be checked as raw bytes without
 * touching the live one.
 */
#include "net/end_game_statistics.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/files/section_file.h"
#include "net/net_session.h"
#include "rules/players.h"

EndGameStatistics end_game_statistics;

namespace {

using SlotWords = std::array<int32_t, kSlotCount>;
using SlotBytes = std::array<int8_t, kSlotCount>;
// Whole arrays are assigned between session and block, so both sides need the same slot count and
// element type.
static_assert(std::is_same_v<SlotWords, EndGameStatistics::Words>);

// The session's tallies and the block's fields that show them, one pair a line.
struct WordTally {
    SlotWords NetSession::*session;
    SlotWords EndGameStatistics::*block;
};
// Clearing, collecting and restoring all walk this table, so a pair added here takes part in all
// three.
constexpr WordTally kWordTallies[] = {
    {&NetSession::kill_score, &EndGameStatistics::kill_score},
    {&NetSession::structures_destroyed, &EndGameStatistics::enemy_structures_destroyed},
    {&NetSession::destroy_score, &EndGameStatistics::structure_points},
    {&NetSession::structures_lost, &EndGameStatistics::own_structures_lost},
    {&NetSession::lord_seen_turn, &EndGameStatistics::lord_alive_turn},
    {&NetSession::lord_death_month, &EndGameStatistics::lord_death_date},
};
struct ByteTally {
    SlotBytes NetSession::*session;
    SlotBytes EndGameStatistics::*block;
};
constexpr ByteTally kByteTallies[] = {
    {&NetSession::best_fear_level, &EndGameStatistics::best_fear_factor},
    {&NetSession::worst_fear_level, &EndGameStatistics::worst_fear_factor},
};

constexpr int32_t kLastMonth = 11;
constexpr int8_t kMostFear = 5;

// Guards the array indexing in the counters: slot 0 and negative numbers are turned away before
// the cast to size_t.
bool is_slot(int32_t player) {
    return player >= 1 && player < kStatisticsSlots;
}

}  // namespace

// Sums row p of the kill table, leaving out column 0 and the player's own units.
int32_t EndGameStatistics::enemy_units_killed(int32_t p) const {
    int32_t n = 0;
    for (int32_t victim = 1; victim < kStatisticsSlots; ++victim)
        if (victim != p) n += kills[size_t(p)][size_t(victim)];
    return n;
}

// Sums column p, starting at killer 0 so that deaths caused by no player count. With kills[0][3] =
// 4, kills[2][3] = 5 and kills[3][3] = 2, slot 3 has lost 9.
int32_t EndGameStatistics::own_units_lost(int32_t p) const {
    int32_t n = 0;
    for (int32_t killer = 0; killer < kStatisticsSlots; ++killer)
        if (killer != p) n += kills[size_t(killer)][size_t(p)];
    return n;
}

void clear_statistics_tallies() {
    NetSession& n = net_session;
    for (auto& row : n.kills)
        row.fill(0);
    for (const WordTally& t : kWordTallies)
        (n.*t.session).fill(0);
    for (const ByteTally& t : kByteTallies)
        (n.*t.session).fill(0);
    n.lords_killed.fill(0);
    n.goods_received.fill(0);
    n.goods_given.fill(0);
}

void reset_end_game_statistics(std::span<const uint8_t, kStatisticsSlots> present,
                               int32_t start_year, int32_t start_month) {
    EndGameStatistics& s = end_game_statistics;
    s = {};
    clear_statistics_tallies();
    for (int32_t p = 1; p < kStatisticsSlots; ++p) {
        const size_t i = size_t(p);
        s.present[i] = present[i] ? 1 : 0;
        if (!s.present[i]) continue;
        const auto& name = net_session.slot_names[i];
        const size_t length = strnlen(name.data(), name.size());
        // At most 89 of the 90 bytes are copied. The block was zeroed above, so the name always
        // keeps a terminating zero, which check_statistics_block demands.
        std::memcpy(s.names[i].data(), name.data(), std::min(length, s.names[i].size() - 1));
    }
    s.start_year = s.end_year = start_year;
    s.start_month = s.end_month = start_month;
}

namespace {

// Returns the whole per-slot array for the goods, which the caller indexes by player, or null for
// goods that count nothing.
EndGameStatistics::Words* delivery_figure(int32_t goods_kind) {
    EndGameStatistics& s = end_game_statistics;
    switch (goods_kind) {
        case GOODS_WOOD:
            return &s.wood_cut;
        case GOODS_STONE:
            return &s.stone_quarried;
        case GOODS_PITCH:
            return &s.pitch_gathered;
        case GOODS_IRON:
            return &s.iron_mined;
        case GOODS_BREAD:
        case GOODS_CHEESE:
        case GOODS_MEAT:
        case GOODS_APPLES:
            return &s.food_produced;
        default:
            // Relies on the weapons and armour standing together in the goods enum, from bows to
            // metal armour.
            return goods_kind >= GOODS_BOWS && goods_kind <= GOODS_METAL_ARMOUR ? &s.weapons_made
                                                                                : nullptr;
    }
}

}  // namespace

void count_delivered_goods(int32_t player, int32_t goods_kind) {
    if (!is_slot(player)) return;
    if (EndGameStatistics::Words* figure = delivery_figure(goods_kind)) ++(*figure)[size_t(player)];
}

// Starts from a copy of the block, so figures raised directly on it carry over, then replaces
// those the session tallies.
EndGameStatistics end_game_statistics_now(int32_t year, int32_t month) {
    EndGameStatistics s = end_game_statistics;
    const NetSession& n = net_session;
    s.kills = n.kills;
    for (const WordTally& t : kWordTallies)
        s.*t.block = n.*t.session;
    for (const ByteTally& t : kByteTallies)
        s.*t.block = n.*t.session;
    // The block has one signed byte per slot for this figure, so a tally of 130 is stored as 127.
    for (size_t p = 0; p < size_t(kStatisticsSlots); ++p)
        s.lords_killed[p] = int8_t(std::clamp(n.lords_killed[p], -128, 127));
    s.goods_received = n.goods_received;
    s.goods_given = n.goods_given;
    s.end_year = year;
    s.end_month = month;
    return s;
}

// Figures are assigned, not added, so collecting at every save counts nothing twice.
void collect_end_game_statistics(int32_t end_year, int32_t end_month) {
    end_game_statistics = end_game_statistics_now(end_year, end_month);
}

// Overwrites the session's tallies, so the loaded block must already be in place.
void restore_statistics_tallies() {
    const EndGameStatistics& s = end_game_statistics;
    NetSession& n = net_session;
    n.kills = s.kills;
    for (const WordTally& t : kWordTallies)
        n.*t.session = s.*t.block;
    for (const ByteTally& t : kByteTallies)
        n.*t.session = s.*t.block;
    for (size_t p = 0; p < size_t(kStatisticsSlots); ++p)
        n.lords_killed[p] = s.lords_killed[p];
}

// Amounts of zero or less are ignored, so the total never falls through spending.
void count_gold_earned(int32_t player, int32_t amount) {
    if (is_slot(player) && amount > 0) end_game_statistics.gold_earned[size_t(player)] += amount;
}

void count_troop_recruited(int32_t player) {
    if (is_slot(player)) ++end_game_statistics.troops_recruited[size_t(player)];
}

void note_population(int32_t player, int32_t population) {
    if (!is_slot(player)) return;
    int16_t& peak = end_game_statistics.peak_population[size_t(player)];
    // The current peak is the lower bound, so the figure only rises: from a peak of 120, a
    // population of 90 leaves 120, 150 gives 150 and 40000 gives 32767.
    peak = int16_t(std::clamp<int32_t>(population, peak, INT16_MAX));
}

bool check_statistics_block(std::span<const uint8_t> bytes, int32_t section, LoadRefusal& r) {
    // The size must match before the copy below, which reads a full block from the bytes.
    if (bytes.size() != sizeof(EndGameStatistics))
        return r.refuse(section, -1, "size", int64_t(bytes.size()),
                        "the end-of-game statistics have the wrong size");
    EndGameStatistics s;
    std::memcpy(&s, bytes.data(), sizeof s);
    for (int32_t p = 0; p < kStatisticsSlots; ++p) {
        const size_t i = size_t(p);
        // A length equal to the field's size means no zero byte was found in it.
        if (strnlen(s.names[i].data(), s.names[i].size()) == s.names[i].size())
            return r.refuse(section, p, "names", 0, "a player's name in the statistics has no end");
        // Best fear runs 0..5 and worst -5..0. Slot 0 is checked like the others, and the first
        // bad value ends the check.
        if (!r.within(section, p, "present", s.present[i], 0, 1,
                      "a player's presence in the statistics is neither 0 nor 1") ||
            !r.within(section, p, "best_fear_factor", s.best_fear_factor[i], 0, kMostFear,
                      "a fear level in the statistics is out of range") ||
            !r.within(section, p, "worst_fear_factor", s.worst_fear_factor[i], -kMostFear, 0,
                      "a fear level in the statistics is out of range"))
            return false;
    }
    constexpr const char* kMonth = "a month in the statistics is not 0..11";
    return r.within(section, -1, "start_month", s.start_month, 0, kLastMonth, kMonth) &&
           r.within(section, -1, "end_month", s.end_month, 0, kLastMonth, kMonth);
}
