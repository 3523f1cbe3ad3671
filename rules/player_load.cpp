/*
 * Checks the raw bytes of the players' sections before their values are put to use. Each checker
 * copies the words it cares about out of the byte span, compares them with their ranges and stops
 * at the first bad one, handing the reason to the LoadRefusal and returning false. The three
 * checkers write nothing to the game's own state and do not depend on each other's order. Bytes
 * that a short section lacks are not held against it.
 */
#include "rules/player_load.h"

#include <cstddef>
#include <cstring>

#include "rules/player_update.h"
#include "rules/players.h"
#include "world/map_rows.h"

namespace {

// Must agree with the ring of eight that update_statistics averages.
constexpr int32_t kWaitingSamples = 8;
constexpr int32_t kMaxMarketPrice = 1000;

// Copies the bytes because the offset need not be aligned for T. A word that runs past the end
// reads as zero.
template <typename T>
T word_at(std::span<const uint8_t> bytes, size_t offset) {
    T v{};
    if (offset + sizeof(T) <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof(T));
    return v;
}

}  // namespace

// Only whole records are looked at; an empty section passes, and so does a partial record at the
// end.
bool check_player_records(std::span<const uint8_t> bytes, int32_t section, LoadRefusal& refusal) {
    // A short section keeps the reset values in the records it does not reach.
    for (size_t row = 0; (row + 1) * sizeof(PlayerRecord) <= bytes.size(); ++row) {
        const size_t base = row * sizeof(PlayerRecord);
        RowCheck k(refusal, section, int32_t(row));
        PlayerRecord r;
        std::memcpy(&r, bytes.data() + base, sizeof r);
        // The tests are joined with ||, so the first failure ends the row. Popularity is held in
        // hundredths of a percent, hence 10000 for 100 percent.
        if (!k.within("waiting_history_cursor", r.waiting_history_cursor, 0, kWaitingSamples - 1,
                      "a player's waiting-history cursor is not 0 to 7") ||
            !k.within("tax_level", r.tax_level, 0, 11, "a player's tax level is not 0 to 11") ||
            !k.within("food_rations", r.food_rations, 0, 4,
                      "a player's ration level is not 0 to 4") ||
            !k.within("popular", r.popular, 0, 10000,
                      "a player's popularity is not between 0 and 100 percent") ||
            !k.within("food_cursor", r.food_cursor, 0, 3,
                      "a player's next food kind is not one of the four"))
            return false;
    }
    return true;
}

bool check_game_state_words(std::span<const uint8_t> bytes, int32_t section, LoadRefusal& refusal) {
    // A word the section does not reach keeps its reset value.
    const auto word_ok = [&](size_t at, const char* what, int64_t lo, int64_t hi, const char* why) {
        // The length is tested first, so word_at's zero for a missing word is never judged here.
        return at + sizeof(int32_t) > bytes.size() ||
               refusal.within(section, -1, what, word_at<int32_t>(bytes, at), lo, hi, why);
    };
    // The upper bound admits every non-negative count, as the count keeps rising after the history
    // is full.
    if (!word_ok(offsetof(GameStateArea, history_months), "history_months", 0, INT32_MAX,
                 "the count of recorded months is negative"))
        return false;
    // Prices are multiplied by lots and stocks; the fixed tables stop well below this.
    for (const size_t table :
         {offsetof(GameStateArea, default_market_prices), offsetof(GameStateArea, market_prices)})
        for (size_t i = 0; i < 2 * size_t(GOODS_KIND_COUNT); ++i)
            if (!word_ok(table + i * sizeof(int32_t), "market_prices", 0, kMaxMarketPrice,
                         "a market price is not 0 to 1,000"))
                return false;
    // The signposts' points and their map-edge points are where arrivals, animals and the
    // trader are put on the map: each an (x, y) pair on it.
    const auto points_ok = [&](size_t at, size_t pairs, size_t stride, const char* what) {
        for (size_t i = 0; i < pairs; ++i) {
            // The stride counts 32-bit words. With a stride of 4, pair 2 has its x 32 bytes after
            // the start and its y 4 bytes later.
            const size_t x = at + i * stride * sizeof(int32_t);
            if (!word_ok(x, what, 0, kMapWidth - 1, "a signpost's point is off the map") ||
                !word_ok(x + sizeof(int32_t), what, 0, kMapRows - 1,
                         "a signpost's point is off the map"))
                return false;
        }
        return true;
    };
    // Four words belong to each signpost entry, and only the first two are checked as a point.
    constexpr size_t kSignpostPoints = sizeof(GameStateArea::signpost_points) / sizeof(int32_t) / 4;
    constexpr size_t kEdgePairs = sizeof(GameStateArea::edge_points) / sizeof(int32_t) / 2;
    const size_t trader = offsetof(GameStateArea, trader_words);
    const size_t entry = offsetof(GameStateArea, edge_points);
    // The edge points are checked from the second pair on; the first pair is the trader's entry
    // tile, checked below under its own name.
    if (!points_ok(offsetof(GameStateArea, signpost_points), kSignpostPoints, 4,
                   "signpost_points") ||
        !points_ok(entry + 2 * sizeof(int32_t), kEdgePairs - 1, 2, "edge_points"))
        return false;
    return word_ok(trader + 5 * sizeof(int32_t), "trader_state", 0, 2,
                   "the trader's state is not 0 to 2") &&
           word_ok(trader + 6 * sizeof(int32_t), "trader_cursor", 0, 8,
                   "the trader's last player is not 0 to 8") &&
           word_ok(entry, "trader_entry_x", 0, kMapWidth - 1,
                   "the trader's entry tile is off the map") &&
           word_ok(entry + sizeof(int32_t), "trader_entry_y", 0, kMapRows - 1,
                   "the trader's entry tile is off the map");
}

// A section too short for the word passes.
bool check_update_step(std::span<const uint8_t> bytes, int32_t section, LoadRefusal& refusal) {
    if (bytes.size() < sizeof(int32_t)) return true;
    return refusal.within(section, -1, "update_step", word_at<int32_t>(bytes, 0), 0,
                          kUpdateSteps - 1, "the player update's step is not 0 to 199");
}
