// Scenario records in whole games: a Just-build game on a generated map, given the records a map
// maker would give it, played turn by turn through the harness. A goal decides the game at the
// first short step of the calendar at which it holds, and never while it does not; an event
// changes what it names once its short step comes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tools/harness/harness.h"
#include "tools/harness/report.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

const std::vector<harness::ScriptLine> kNoChores;
constexpr int32_t kShortStep = 50;  // the scenario's records are walked every 50 turns

::testing::AssertionResult start_on(const char* map) {
    harness::StartOptions options;
    options.kind = harness::GameKind::just_build;
    if (!harness::start_game(map, options))
        return ::testing::AssertionFailure() << map << " does not start";
    scenario.event_count = 0;
    return ::testing::AssertionSuccess();
}

// A record dated at the game's current month.
ScenarioEvent& record(int32_t kind) {
    ScenarioEvent& e = scenario.events[size_t(scenario.event_count++)];
    e.init_event();
    e.event.kind = kind;
    e.month = players.game_state.game_month;
    e.year = players.game_state.game_year;
    e.done = e.warned = 0;
    return e;
}

// The turn at which the local player's game was decided, or -1 when it was not by `last`.
int32_t decided_by(int32_t last) {
    while (game_session.turn < last) {
        harness::run_turn(kNoChores);
        if (harness::report_value(1, harness::ReportKey::result) != 0) return game_session.turn;
    }
    return -1;
}

void remove_chimps_of(int32_t player) {
    for (int32_t row = 1; row < kChimpRows; ++row)
        if (chimp_table[row].status != CHIMP_STATUS_FREE && chimp_table[row].player == player)
            chimp_table.remove_chimp(row);
}

// One win or lose record with one goal, in a game arranged as the case says: decided at the
// first short step, or still played at turn 400. "No units left" does not lose a player who
// has an army, nor "no wolves" win while a wolf lives.
TEST(HarnessScenario, EachGoalDecidesTheGameAtTheShortStepItHolds) {
    struct Case {
        const char* what;
        int32_t kind;
        size_t goal;
        int16_t value;
        std::function<void()> arrange;
        int32_t result;  // 0 still playing at turn 400, 1 won, 2 lost
    };
    const auto gold = [](int32_t n) { return [n] { players[1].goods[GOODS_GOLD] = n; }; };
    const auto army = [] {
        for (int32_t i = 0; i < 5; ++i)
            chimp_table.create_chimp(1, 1, (100 + 2 * i) * 8, 120 * 8, 8, CHIMP_SPEARMAN);
    };
    const auto wolf = [] { chimp_table.create_chimp(0, 0, 60 * 8, 60 * 8, 8, CHIMP_WOLF); };
    const Case cases[] = {
        {"gold reached", SCN_EVENT_WIN, GOAL_GOLD, 100, gold(500), 1},
        {"gold short", SCN_EVENT_WIN, GOAL_GOLD, 5000, gold(500), 0},
        {"no units, with an army", SCN_EVENT_LOSE, GOAL_NO_UNITS, 0, army, 0},
        {"no units left", SCN_EVENT_LOSE, GOAL_NO_UNITS, 0, [] { remove_chimps_of(1); }, 2},
        {"no wolves, one alive", SCN_EVENT_WIN, GOAL_NO_WOLVES, 0, wolf, 0},
        {"no wolves", SCN_EVENT_WIN, GOAL_NO_WOLVES, 0, [] {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start_on("Islet"));
        c.arrange();
        record(c.kind).event.goals[c.goal] = {c.value, 0, 1};
        const int32_t at = decided_by(400);
        if (c.result == 0) {
            EXPECT_EQ(at, -1);
            continue;
        }
        EXPECT_EQ(harness::report_value(1, harness::ReportKey::result), c.result);
        EXPECT_GT(at, 0);
        EXPECT_LE(at, kShortStep + 1);
    }
}

int32_t live_of(int32_t player, int32_t type) {
    int32_t n = 0;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        n += c.status == CHIMP_STATUS_ALIVE && c.player == player && c.type == type ? 1 : 0;
    }
    return n;
}

int32_t wolf_packs(int16_t Tribe::*word) {
    int32_t n = 0;
    for (int32_t row = 1; row < kTribeRows; ++row)
        if (const Tribe* t = tribe_table.in_use(row); t && t->kind == TRIBE_KIND_WOLVES)
            n += (t->*word) != 0 ? 1 : 0;
    return n;
}

int32_t disease_flies() {
    int32_t n = 0;
    for (const Fly& f : fly_table.rows)
        n += f.type == FLY_DISEASE ? 1 : 0;
    return n;
}

// A finished building of the player's, placed as the map's maker places it: beside the keep of
// his start position.
int32_t build_beside_keep(int32_t player, int32_t type, int32_t dx, int32_t dy) {
    const KeyStructureSlot& keep = players[player].key_structures[0];
    const int32_t kind = structure_type_to_build_kind(type);
    world_map.skip_site_check = 1;
    world_map.place_structure(player, keep.x + dx, keep.y + dy, kind,
                              footprint_size_of_build_kind(kind), 0);
    const int32_t row = world_map.last_placed_structure;
    if (row > 0) structure_table[row].state = STRUCT_STATE_FINISHED;
    return row;
}

int32_t report(int32_t slot, harness::ReportKey key) {
    return harness::report_value(slot, key);
}

// One event record due at the game's first month, on a map that has what the event needs: the
// game plays past the first short step, and the event has changed what it names, in the game's
// own tables and, where the outcome report shows it, there.
TEST(HarnessScenario, EachEventChangesWhatItNamesOnceItsStepComes) {
    using harness::ReportKey;
    struct Case {
        const char* what;
        const char* map;
        std::vector<std::pair<int32_t, int32_t>> records;  // kind, amount
        // Arranges the map; returns the figure the event changes as it stands before.
        std::function<int32_t()> arrange;
        // The figure after, given the one before.
        std::function<::testing::AssertionResult(int32_t)> check;
    };
    const auto compare = [](const char* name, int32_t got, bool ok, int32_t before) {
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << name << " " << got << " (before " << before << ")";
    };
    const Case cases[] = {
        {"a takeover moves the other castles to the local player",
         "Highlands",
         {{SCN_EVENT_TAKEOVER, 0}},
         [] {
             EXPECT_GT(report(2, ReportKey::structures), 0);
             return report(1, ReportKey::structures) + report(2, ReportKey::structures) +
                    report(3, ReportKey::structures);
         },
         [&](int32_t all) {
             const int32_t mine = report(1, ReportKey::structures);
             if (report(2, ReportKey::structures) != 0 || report(3, ReportKey::structures) != 0)
                 return ::testing::AssertionFailure() << "the others still hold structures";
             return compare("structures", mine, mine >= all, all);
         }},
        {"flagged wolf packs are released",
         "Highlands",
         {{SCN_EVENT_FLAG_WOLF_PACKS, 0}, {SCN_EVENT_RELEASE_WOLF_PACKS, 2}},
         [] {
             for (int32_t i = 0; i < 2; ++i)
                 EXPECT_NE(tribe_table.spawn_animal_pack(221, 190 + 8 * i, 215, 8), 0);
             return wolf_packs(&Tribe::released);
         },
         [&](int32_t released) {
             const int32_t now = wolf_packs(&Tribe::released);
             if (wolf_packs(&Tribe::release_request) != 0)
                 return ::testing::AssertionFailure() << "a pack still waits for its release";
             return compare("released packs", now, now == released + 2, released);
         }},
        {"wolves come in from the map's edge",
         "Highlands",
         {{SCN_EVENT_WOLVES, 2}},
         [] { return live_of(0, CHIMP_WOLF); },
         [&](int32_t wolves) {
             const int32_t now = live_of(0, CHIMP_WOLF);
             return compare("wolves", now, now > wolves, wolves);
         }},
        {"bread is stolen from the granary",
         "Highlands",
         {{SCN_EVENT_BREAD_STOLEN, 50}},
         [] {
             EXPECT_NE(build_beside_keep(1, STRUCT_GRANARY, 8, 0), 0);
             structure_table.store_goods(1, GOODS_BREAD, 80);
             players[1].food_in_store = 80;
             return report(1, ReportKey::food);
         },
         [&](int32_t food) {
             const int32_t now = report(1, ReportKey::food);
             return compare("food", now, now > 0 && now <= food / 2 + 5, food);
         }},
        {"archers arrive for the player",
         "Highlands",
         {{SCN_EVENT_ARCHERS, 12}},
         [] { return live_of(1, CHIMP_ARCHER); },
         [&](int32_t archers) {
             const int32_t now = live_of(1, CHIMP_ARCHER);
             return compare("archers", now, now == archers + 12, archers);
         }},
        {"the scripted archers come on their date to their tile",
         "Riverlands",
         {{SCN_EVENT_SCRIPTED_ARCHERS, 0}},
         [] {
             players.game_state.game_month = 11;
             players.game_state.game_year = 1085;
             EXPECT_TRUE(map_rows.is_tile_in_play_area(133, 278));
             return live_of(1, CHIMP_ARCHER);
         },
         [&](int32_t archers) {
             const int32_t now = live_of(1, CHIMP_ARCHER);
             return compare("archers", now, now == archers + 20, archers);
         }},
        {"the plague's swarms strike the castle",
         "Highlands",
         {{SCN_EVENT_PLAGUE, 2}},
         [] {
             players[1].popular = 8000;
             return disease_flies();
         },
         [&](int32_t flies) {
             const int32_t now = disease_flies();
             if (players[1].popular >= 8000)
                 return ::testing::AssertionFailure() << "the plague cost no popularity";
             return compare("disease flies", now, now > flies, flies);
         }},
        {"the fair's performers come to the campground",
         "Highlands",
         {{SCN_EVENT_FAIR, 0}},
         [] {
             EXPECT_NE(players[1].key_structures[kCampgroundSlot].structure, 0);
             return live_of(1, CHIMP_JUGGLER) + live_of(1, CHIMP_FIREEATER);
         },
         [&](int32_t performers) {
             const int32_t now = live_of(1, CHIMP_JUGGLER) + live_of(1, CHIMP_FIREEATER);
             return compare("performers", now, now == performers + 5, performers);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start_on(c.map));
        harness::run_turn(kNoChores);  // the map's buildings stand finished
        const int32_t before = c.arrange();
        for (const auto& [kind, amount] : c.records)
            record(kind).amount = amount;
        while (game_session.turn < kShortStep + 2)
            harness::run_turn(kNoChores);
        EXPECT_TRUE(c.check(before));
        EXPECT_EQ(report(1, ReportKey::result), 0) << "no event decides the game";
    }
}

// On a generated map the trader walks in from the map-edge point its signpost reaches, to the
// player's trading post, and goes in to trade. (The game is taken to the end of his first wait,
// five of the six staggered cycles.)
TEST(HarnessScenario, TheTraderWalksInFromTheEdgeToTheTradingPost) {
    ASSERT_TRUE(start_on("Highlands"));
    const int32_t ex = players.trader_entry_x(), ey = players.trader_entry_y();
    ASSERT_TRUE(map_rows.is_tile_in_play_area(ex, ey)) << ex << "," << ey;
    EXPECT_FALSE(map_rows.is_tile_in_play_area(ex - 2, ey - 2) &&
                 map_rows.is_tile_in_play_area(ex + 2, ey + 2) &&
                 map_rows.is_tile_in_play_area(ex - 2, ey + 2) &&
                 map_rows.is_tile_in_play_area(ex + 2, ey - 2))
        << "the entry lies at the map's edge";
    const int32_t post = build_beside_keep(1, STRUCT_TRADEPOST, 9, 0);
    ASSERT_NE(post, 0);
    constexpr size_t kTradePostSlot = 7;
    KeyStructureSlot& slot = players[1].key_structures[kTradePostSlot];
    if (slot.structure == 0) slot.structure = post;
    players.game_state.trader_words[4] = 5;  // the counted wait, one cycle short
    int32_t trader = 0;
    bool came_from_edge = false;
    // He walks from the map's northern edge to the castle in the south (some 4,100 turns).
    constexpr int32_t kBy = 5000;
    while (game_session.turn < kBy && players.trader_state() != 2) {
        harness::run_turn(kNoChores);
        if (trader != 0) continue;
        for (int32_t row = 1; row < kChimpRows; ++row)
            if (chimp_table[row].status != CHIMP_STATUS_FREE &&
                chimp_table[row].type == CHIMP_TRADER) {
                trader = row;
                came_from_edge = chimp_table[row].tile_x == ex && chimp_table[row].tile_y == ey;
            }
    }
    ASSERT_NE(trader, 0) << "no trader came";
    EXPECT_TRUE(came_from_edge);
    ASSERT_EQ(players.trader_state(), 2) << "the trader did not reach the post by turn " << kBy;
    EXPECT_EQ(players.trader_post(), post);
    const Structure& s = structure_table[post];
    const Chimp& t = chimp_table[trader];
    EXPECT_LE(std::abs(t.tile_x - s.access_x) + std::abs(t.tile_y - s.access_y), 1);
}

}  // namespace
