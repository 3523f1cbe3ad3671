/*
 * Checks the two map lists, the set-up list and the map select list, together with the troop
 * budget of a siege row. The first group of tests writes made-up rows straight into the file
 * manager's name table; the second writes real map files and lists those. Either way the lists are
 * built from that table into the global map_list, whose sorted array turns a shown row into a
 * table entry. A test therefore fills the table, sets list_kind for the map select list and
 * rebuilds, and only then sorts, scrolls or selects.
 */
#include "frontend/map_lists.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files/file_manager.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "tests/frontend/front_end_fixture.h"
#include "tests/support/game_fixture.h"
#include "ui/ui_saved_state.h"

namespace {

// One map of the file manager's name table, as its cached header bytes describe it.
struct ListedMap {
    const char* name;
    int8_t multiplayer;
    int8_t positions;
    int8_t scenario_kind = 3;  // list kind 0
    int8_t level = 0;
    int8_t mark = 0;  // byte 3 for the map select view, byte 2 for the set-up list
    int32_t date = 0;
};

// Fills the name table without touching the disk, so a test controls each header byte the lists
// read.
class MapListTest : public GameTest {
protected:
    void list(const std::vector<ListedMap>& maps) {
        FileManager& f = file_manager;
        f.map_list_count = int32_t(maps.size());
        for (size_t i = 0; i < maps.size(); ++i) {
            const ListedMap& m = maps[i];
            std::strcpy(f.map_list_names[i], m.name);
            MapListRow& row = f.map_list_rows[i];
            // Clears whatever an earlier call left in the row, so header bytes not set below are
            // zero.
            row = {};
            row.setup[MAP_SETUP_IS_MULTIPLAYER] = m.multiplayer;
            row.setup[MAP_SETUP_PLAYER_COUNT] = m.positions;
            row.setup[MAP_SETUP_SCENARIO_TYPE] = m.scenario_kind;
            row.setup[MAP_SETUP_MAP_KIND] = m.level;
            row.setup[MAP_SETUP_SCENARIO_OPTION] = m.mark;
            row.setup[MAP_SETUP_MULTIPLAYER_OPTION] = m.mark;
            f.map_list_dates[i] = m.date;
        }
    }
    // Reads the names in displayed order: sorted gives the table entry for each row, and the name
    // is looked up by that entry.
    static std::vector<std::string> shown() {
        std::vector<std::string> names;
        for (int32_t r = 0; r < map_list.count; ++r)
            names.push_back(map_list.entry_name(map_list.sorted[size_t(r)]));
        return names;
    }
    // Start counts are stored by table entry, like the names, so they too must be reached through
    // sorted to come out in displayed order.
    static std::vector<int32_t> shown_counts() {
        std::vector<int32_t> counts;
        for (int32_t r = 0; r < map_list.count; ++r)
            counts.push_back(map_list.start_counts[size_t(map_list.sorted[size_t(r)])]);
        return counts;
    }
};

using Names = std::vector<std::string>;

TEST_F(MapListTest, EachListTakesOnlyItsOwnMapsInFolderOrder) {
    list({
        {"Alder", 1, 4},
        {"Beck", 1, 1},  // a set-up map with one position is no set-up map
        {"Cairn", 0, 0, 3},
        {"Dale", 0, 0, 2},     // list kind 1
        {"Eyot", 0, 0, 3, 2},  // level 2 is not listed
        {"Fell", 1, 2},
        {"Glen", 0, 0, 3, 1},
    });
    rebuild_setup_map_list(3);
    EXPECT_EQ(shown(), (Names{"Alder", "Fell"}));
    // map_ready is indexed by table entry, not by list row: Fell is the second row shown but entry
    // 5 of the table.
    EXPECT_EQ(net_session.map_ready[0], 1);   // 4 positions for 3 players
    EXPECT_EQ(net_session.map_ready[5], -1);  // 2 positions for 3 players

    map_list.list_kind = 0;
    rebuild_map_select_list();
    EXPECT_EQ(shown(), (Names{"Cairn", "Glen"}));
    map_list.list_kind = 1;
    rebuild_map_select_list();
    EXPECT_EQ(shown(), (Names{"Dale"}));
}

TEST_F(MapListTest, TheRememberedMapIsSelectedAgainWithinTheVisibleRows) {
    std::vector<ListedMap> maps;
    std::vector<std::string> names;
    for (int32_t i = 0; i < 20; ++i)
        names.push_back("Map" + std::to_string(100 + i));
    // The c_str() pointers are taken only once names is complete; a later push_back could move the
    // strings and leave the earlier pointers dangling.
    for (const std::string& n : names)
        maps.push_back({n.c_str(), 0, 0});
    list(maps);
    map_list.list_kind = 0;
    std::strcpy(map_list.remembered_name.data(), "MAP117");
    rebuild_map_select_list();
    // The selection is counted from first_row, so entry 17 is 5 + 12. With 13 rows visible that is
    // the last row: the list scrolls just far enough to show it. The remembered MAP117 matches
    // Map117, so case does not matter.
    EXPECT_EQ(map_list.first_row, 5);
    EXPECT_EQ(map_list.selected, 12);
    EXPECT_STREQ(map_list.entry_name(map_list.selected_entry()), "Map117");
    // The remembered name is used up by the rebuild, which is why it has to be written again
    // before the next one.
    EXPECT_EQ(map_list.remembered_name[0], 0);

    std::strcpy(map_list.remembered_name.data(), "Map103");
    rebuild_map_select_list();
    // Entry 3 is visible from the top of the list, so the earlier scroll of 5 does not remain.
    EXPECT_EQ(map_list.first_row, 0);
    EXPECT_EQ(map_list.selected, 3);
}

TEST_F(MapListTest, MapSelectSortsKeepEqualKeysInTheirOrder) {
    list({{"A", 0, 0, 3, 0, 0, 300},
          {"B", 0, 0, 3, 0, 1, 100},
          {"C", 0, 0, 3, 0, 0, 300},
          {"D", 0, 0, 3, 0, 1, 200}});
    map_list.list_kind = 0;
    rebuild_map_select_list();
    on_map_list_sort_button(1);  // newest first
    EXPECT_EQ(shown(), (Names{"A", "C", "D", "B"}));
    // Changing direction is a new stable sort, not a reversal: A and C share the date 300 and stay
    // in that order, where a plain reversal would give B, D, C, A.
    on_map_list_sort_button(1);  // oldest first
    EXPECT_EQ(shown(), (Names{"B", "D", "A", "C"}));
    on_map_list_sort_button(0);  // the listing order back, then reversed
    EXPECT_EQ(shown(), (Names{"A", "B", "C", "D"}));
    on_map_list_sort_button(0);
    EXPECT_EQ(shown(), (Names{"D", "C", "B", "A"}));
    // This sort starts from the order on screen, D, C, B, A. Mark 0 therefore gives C before A and
    // mark 1 gives D before B; starting from the table order would give A, C, B, D.
    on_map_list_sort_button(2);  // marks ascending, then descending
    EXPECT_EQ(shown(), (Names{"C", "A", "D", "B"}));
    on_map_list_sort_button(2);
    EXPECT_EQ(shown(), (Names{"D", "B", "C", "A"}));
}

TEST_F(MapListTest, StartPositionHeadingBringsEachCountToTheTopInTurn) {
    list({{"Two", 1, 2}, {"Eight", 1, 8}, {"Four", 1, 4}, {"Six", 1, 6}, {"Three", 1, 3}});
    rebuild_setup_map_list(1);
    std::vector<int32_t> tops;
    // The maps have five different counts, so the sixth press shows the step from the lowest, 2,
    // round to 8 again.
    for (int32_t press = 0; press < 6; ++press) {
        sort_map_list(1);
        tops.push_back(shown_counts()[0]);
    }
    // No 7- or 5-position maps: those presses skip on to the next count.
    EXPECT_EQ(tops, (std::vector<int32_t>{8, 6, 4, 3, 2, 8}));
    // A re-sort with the stored state gives the order of the last press.
    const Names before = shown();
    sort_map_list(-5);
    EXPECT_EQ(shown(), before);

    // Column 0 is the table order, not an alphabetical one. The first press after another column
    // restores it, the second reverses it.
    sort_map_list(0);
    EXPECT_EQ(shown(), (Names{"Two", "Eight", "Four", "Six", "Three"}));
    sort_map_list(0);
    EXPECT_EQ(shown(), (Names{"Three", "Six", "Four", "Eight", "Two"}));
}

TEST_F(MapListTest, DoubleClickStartsButSlowClicksOnlySelect) {
    list({{"A", 0, 0}, {"B", 0, 0}});
    map_list.list_kind = 0;
    rebuild_map_select_list();
    EXPECT_FALSE(select_map_row(1, 10000, true));
    // 400 ms between clicks on one row makes a double click, while the 600 ms further down is too
    // slow.
    EXPECT_TRUE(select_map_row(1, 10400, true));
    EXPECT_FALSE(select_map_row(0, 20000, true));
    EXPECT_FALSE(select_map_row(0, 20600, true));
    EXPECT_FALSE(select_map_row(1, 20700, true));  // another row is no double click
    EXPECT_FALSE(select_map_row(5, 20800, true));  // beyond the list: ignored
    // The click on row 1 selected it although it returned false, and the click beyond the list
    // left that selection alone.
    EXPECT_EQ(map_list.selected, 1);
}

TEST_F(MapListTest, ScrollingStopsAtTheEndsAndSelectingAnEntryScrollsToIt) {
    std::vector<std::string> names;
    std::vector<ListedMap> maps;
    for (int32_t i = 0; i < 11; ++i)
        names.push_back("M" + std::to_string(10 + i));
    for (const std::string& n : names)
        maps.push_back({n.c_str(), 1, 4});
    list(maps);
    rebuild_setup_map_list(2);
    EXPECT_FALSE(scroll_map_list(-1, kSetupMapRows));
    // Eleven maps allow three steps down, after which the last map is in view and a further step
    // is refused.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(scroll_map_list(1, kSetupMapRows));
    EXPECT_FALSE(scroll_map_list(1, kSetupMapRows));
    EXPECT_EQ(map_list.first_row, 3);
    // Entry 1 lies above the window, which starts at 3, so the list scrolls up until that entry is
    // its first row: 1 + 0.
    EXPECT_TRUE(select_map_entry(1, kSetupMapRows));
    EXPECT_EQ(map_list.first_row, 1);
    EXPECT_EQ(map_list.selected, 0);
    // The search ignores case and returns a table entry, or -1 when no map has the name.
    EXPECT_EQ(find_listed_map("m20"), 10);
    EXPECT_EQ(find_listed_map("Nowhere"), -1);
}

TEST_F(MapListTest, DatesReadFromTheirPackedFields) {
    // 17 March 2024, 09:41: years since 1980 in bits 25-31, month 21-24, day 16-20, hour 11-15,
    // minute 5-10.
    const int32_t packed = (44 << 25) | (3 << 21) | (17 << 16) | (9 << 11) | (41 << 5);
    // The year field 44 means 1980 + 44 = 2024, of which the last two digits are printed; day and
    // month are stored counting from 1.
    EXPECT_EQ(format_map_date(packed), "17/03/24 09:41");
    EXPECT_EQ(list_kind_of_scenario_kind(0), 2);
    EXPECT_EQ(list_kind_of_scenario_kind(3), 0);
    EXPECT_EQ(list_kind_of_scenario_kind(9), -1);
}

TEST_F(MapListTest, SiegeTroopBudgetScalesEveryDifficultyFromItsOwnRow) {
    SiegeTroopBudget& b = siege_troop_budget;
    b = {};
    b.working.counts[0] = 10;  // weight 5
    b.working.counts[5] = 4;   // weight 30
    b.working.points = 100;
    // Row 1 is the 100 % row from which the others are scaled, so it starts with the same troops
    // as the working set.
    b.rows[1].counts = b.working.counts;
    b.rows[1].points = 100;  // budget: 100 + 50 + 120
    compute_difficulty_troops(1);
    EXPECT_EQ(b.rows[1].counts[0], 10);
    EXPECT_EQ(b.rows[0].counts[0], 16);  // 167% of 10
    EXPECT_EQ(b.rows[0].counts[5], 6);
    // The whole budget is scaled first and the scaled troops are then paid from it, so value lost
    // by rounding troops down returns as points: 270 * 167 / 100 = 450, less 80 + 180, leaves 190.
    EXPECT_EQ(b.rows[0].points, 270 * 167 / 100 - (16 * 5 + 6 * 30));
    EXPECT_EQ(b.rows[3].counts[0], 5);
    // At half, the budget is 135 and the troops cost 25 + 60, leaving 50 points.
    EXPECT_EQ(b.rows[3].points, 270 * 50 / 100 - (5 * 5 + 2 * 30));
    // Copies the row of the chosen difficulty into the working set, where the 4 troops of kind 5
    // have become 2.
    apply_difficulty_troops(3);
    EXPECT_EQ(b.working.counts[5], 2);
    clear_difficulty_troop_rows();
    EXPECT_EQ(b.rows[2].counts[5], 0);
    EXPECT_EQ(b.rows[2].points, 0);
}

}  // namespace

// Maps on disk, listed as at start-up: a map that cannot be played is still named, with why.
class MapListingTest : public FrontEndGameTest {
protected:
    static std::vector<std::string> shown() {
        std::vector<std::string> names;
        for (int32_t r = 0; r < map_list.count; ++r)
            names.push_back(map_list.entry_name(map_list.sorted[size_t(r)]));
        return names;
    }
    // The name table entry of a listed file, or -1.
    static int32_t entry_named(const char* name) {
        // Searches the table rather than a list, so a file is found whether or not the current
        // list shows it.
        for (int32_t e = 0; e < file_manager.map_list_count; ++e)
            if (std::strcmp(file_manager.map_list_names[e], name) == 0) return e;
        return -1;
    }
};

TEST_F(MapListingTest, MapsThatCannotBePlayedAreListedWithTheirReason) {
    write_generated("Islet", "Whole");
    write_generated("Islet", "Halved");
    std::string halved = written_path();
    // Where a backslash is an ordinary path character, parent_path() could not split off the
    // folder without this.
    std::replace(halved.begin(), halved.end(), '\\', '/');
    const std::filesystem::path folder = std::filesystem::path(halved).parent_path();
    // Cut past its header: the header alone reads well.
    std::filesystem::resize_file(halved, std::filesystem::file_size(halved) / 2);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // folder is listed.
    std::ofstream(folder / "Garbage.map") << "not a map at all, only words in a file";
    std::ofstream(folder / "Empty.map").flush();
    file_manager.build_map_list(0);

    struct Case {
        const char* name;
        const char* refusal;
    };
    const Case cases[] = {
        {"Whole", ""},
        {"Halved", section_error_text(SectionError::truncated)},
        {"Garbage", section_error_text(SectionError::bad_directory)},
        {"Empty", section_error_text(SectionError::truncated)},
    };
    rebuild_setup_map_list(2);
    const Names setup_list = shown();
    map_list.list_kind = 0;
    rebuild_map_select_list();
    const Names select_list = shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t entry = entry_named(c.name);
        ASSERT_GE(entry, 0);
        EXPECT_STREQ(map_list.refusal(entry), c.refusal);
        EXPECT_NE(std::find(setup_list.begin(), setup_list.end(), c.name), setup_list.end());
        // A playable map keeps to its own list; one that cannot be played is named in each.
        const bool in_select =
            std::find(select_list.begin(), select_list.end(), c.name) != select_list.end();
        EXPECT_EQ(in_select, c.refusal[0] != 0);
    }
    // Not offered for a set-up game: no room for anybody.
    rebuild_setup_map_list(2);
    // Islet has two start positions, enough for two players, so Whole is ready; a refused map gets
    // the same -1 as one with too few positions.
    for (const Case& c : cases)
        EXPECT_EQ(net_session.map_ready[size_t(entry_named(c.name))], c.refusal[0] ? -1 : 1)
            << c.name;
}

// A siege scenario's row, chosen in the map select view: its troop budget starts from seven
// tenths of the map's own starting troops, scaled to the chosen difficulty, and keeps what it
// holds when another siege is chosen. Counts no editor could write leave it empty.
TEST_F(MapListingTest, ASiegeRowStartsItsTroopBudgetFromTheMapsOwnTroops) {
    write_generated("Islet", "Keep");
    // Set after the map is generated and before it is written again, so the files count as
    // single-player sieges and appear in the map select list.
    map_header.map_is_multiplayer = 0;
    scenario_saved_state.scenario_type = SCN_TYPE_SIEGE;
    const auto write_siege = [this](const char* name, int32_t archers, int32_t spearmen) {
        scenario.starting_troops = {};
        scenario.starting_troops[0] = archers;
        scenario.starting_troops[2] = spearmen;
        write_current(name);
    };
    write_siege("Keep", 10, 20);
    write_siege("Wall", 30, 0);
    write_siege("Broken", 10, 100000);
    // Cleared so that the troops checked after a choice can only have come from the file.
    scenario.starting_troops = {};
    // A failed ASSERT_TRUE leaves only this lambda; the test itself carries on with its next
    // check.
    const auto choose = [](const char* name) {
        ASSERT_TRUE(select_map_entry(find_listed_map(name), 13)) << name;
        select_map_row(map_list.selected, 0, true);
    };
    map_list.list_kind = 2;
    rebuild_map_select_list();
    SiegeTroopBudget& b = siege_troop_budget;
    b = {};
    players.game_state.difficulty = 2;  // 75 %
    choose("Keep");
    EXPECT_EQ(scenario.starting_troops[2], 20) << "the map's troops are read into the scenario";
    // Seven tenths of 10 and 20 give 7 and 14 in the 100 % row. The working set then takes 75 % of
    // those, rounded down: 5.25 becomes 5 and 10.5 becomes 10.
    EXPECT_EQ(b.rows[1].counts[0], 7);
    EXPECT_EQ(b.rows[1].counts[2], 14);
    EXPECT_EQ(b.rows[0].counts[0], 11);  // 167 % of 7
    EXPECT_EQ(b.working.counts[0], 5);
    EXPECT_EQ(b.working.counts[2], 10);
    EXPECT_EQ(b.working.points, 0) << "the scenario keeps no troop points";
    // Read afresh, Wall's 30 archers would give 21 and then 15, so the 5 shows that the held
    // budget was not replaced.
    choose("Wall");
    EXPECT_EQ(b.working.counts[0], 5) << "a budget that holds troops is kept";

    // An empty budget makes the next choice start from the map's troops again; otherwise the old
    // troops would be kept.
    b = {};
    choose("Broken");
    // The impossible spearmen count rejects the whole set: the 10 archers, acceptable by
    // themselves, are not taken either.
    EXPECT_TRUE(std::ranges::all_of(b.working.counts, [](int32_t n) { return n == 0; }));
}
