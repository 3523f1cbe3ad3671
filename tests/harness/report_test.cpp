// The harness's outcome report and a script's expect lines: what reads, what is refused and
// why, and the report and the checks over a skirmish started as the set-up view starts it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "rules/players.h"
#include "tools/harness/harness.h"
#include "tools/harness/report.h"

namespace {

using harness::Comparison;
using harness::Expectation;
using harness::ReportKey;

// One text holds both kinds of line, and the parser sorts them into two lists, skipping the
// comment line and the remark after the first expectation.
TEST(HarnessExpect, ExpectLinesReadBesideChoresWithTheirScriptLine) {
    const std::string text =
        "10 1 SET_TAX 4\n"
        "expect 900 2 barracks >= 1  # the lord recruits\n"
        "# a comment\n"
        "expect 20 1 result == won\n"
        "30 1 SET_RATIONS 3\n";
    std::vector<harness::ScriptLine> chores;
    std::vector<Expectation> expects;
    std::string error;
    ASSERT_TRUE(harness::parse_script(text, chores, expects, error)) << error;
    ASSERT_EQ(chores.size(), 2u);
    ASSERT_EQ(expects.size(), 2u);
    EXPECT_EQ(expects[0].line, 2);
    EXPECT_EQ(expects[0].turn, 900);
    EXPECT_EQ(expects[0].slot, 2);
    EXPECT_EQ(expects[0].key, ReportKey::barracks);
    EXPECT_EQ(expects[0].comparison, Comparison::ge);
    EXPECT_EQ(expects[0].value, 1);
    // Expectations need not follow the chores' order of turns; result reads its words.
    EXPECT_EQ(expects[1].turn, 20);
    EXPECT_EQ(expects[1].key, ReportKey::result);
    // The word won is stored as the number 1, so results compare like the other keys.
    EXPECT_EQ(expects[1].value, 1);
    // Callers that only play the chores get the same chores.
    std::vector<harness::ScriptLine> only_chores;
    // The overload without a list of expectations still accepts a text that has them, and leaves
    // them out.
    ASSERT_TRUE(harness::parse_script(text, only_chores, error)) << error;
    EXPECT_EQ(only_chores.size(), 2u);
}

// Each text has one flaw, and the message must open with the line number and the reason for that
// flaw.
TEST(HarnessExpect, RefusesAnExpectThatDoesNotReadAndSaysWhy) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // One field too few and one too many share a message, turn 0 is refused like a word, and slots
    // 0 and 9 sit just outside the range. The value 1x starts with a digit, so reading only its
    // leading number would wrongly take it as won.
    const Case cases[] = {
        {"expect 10 1 pop >=\n", "line 1: an expect wants a turn, a slot"},
        {"expect 10 1 pop >= 5 6\n", "line 1: an expect wants a turn, a slot"},
        {"expect 0 1 pop >= 5\n", "line 1: bad expect turn"},
        {"expect x 1 pop >= 5\n", "line 1: bad expect turn"},
        {"expect 10 0 pop >= 5\n", "line 1: expect slot must be 1..8"},
        {"expect 10 9 pop >= 5\n", "line 1: expect slot must be 1..8"},
        {"expect 10 1 castles >= 5\n", "line 1: 'castles' is no report key"},
        {"expect 10 1 pop => 5\n", "line 1: '=>' is no comparison"},
        {"expect 10 1 pop >= many\n", "line 1: bad value 'many' for pop"},
        {"expect 10 1 result == draw\n", "line 1: bad value 'draw' for result"},
        {"expect 10 1 result == 1x\n", "line 1: bad value '1x' for result"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that a message left by one cannot satisfy the next.
        std::vector<harness::ScriptLine> chores;
        std::vector<Expectation> expects;
        std::string error;
        EXPECT_FALSE(harness::parse_script(c.text, chores, expects, error)) << c.text;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; the rest of the message is free to change.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.text << " gave: " << error;
    }
}

// Runs 30 turns without chores, then reads the same game three ways: by single values, by the
// printed lines and by checked expectations.
TEST(HarnessReport, ASkirmishReportsEachPlayingSlotAndChecksItsOutcomes) {
    harness::StartOptions options;
    options.kind = harness::GameKind::setup;
    options.players = 2;
    ASSERT_TRUE(harness::start_game("Riverlands", options));
    for (int32_t t = 0; t < 30; ++t)
        harness::run_turn({});
    for (int32_t slot : {1, 2}) {
        EXPECT_TRUE(harness::slot_in_report(slot)) << slot;
        EXPECT_EQ(harness::report_value(slot, ReportKey::keep), 1) << slot;
        // The keep, its campground and the stores it starts with stand finished.
        EXPECT_GT(harness::report_value(slot, ReportKey::structures), 1) << slot;
        // Popularity is kept in hundredths and reported whole, the division dropping the rest:
        // 5050 would read as 50.
        EXPECT_EQ(harness::report_value(slot, ReportKey::popularity), players[slot].popular / 100);
        EXPECT_EQ(harness::report_value(slot, ReportKey::result), 0) << slot;
    }
    EXPECT_FALSE(harness::slot_in_report(3));
    // Slot 9 is past the last playable one and reads as 0, where both playing slots give 1 for
    // this key.
    EXPECT_EQ(harness::report_value(9, ReportKey::keep), 0);

    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    harness::print_report(out);
    // A stream just written must be repositioned before it is read, and the reading has to begin
    // at the first line.
    std::rewind(out);
    char line[1024] = {};
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    EXPECT_EQ(std::string(line).rfind("report turn=30 slot=1 keep=1 pop=", 0), 0u) << line;
    // The spaces on both sides make the match cover a whole field, so a longer key or a value with
    // more digits does not pass.
    EXPECT_NE(std::string(line).find(" result=playing "), std::string::npos) << line;
    EXPECT_NE(std::string(line).find(" units_killed=0 "), std::string::npos) << line;
    EXPECT_NE(std::string(line).find(" weapons_made=0 power=30 bridges=0 bridges_raised=0 trees="),
              std::string::npos)
        << line;
    // The newline in the expected text pins these fields to the end of the line.
    EXPECT_NE(std::string(line).find(
                  " workshops=0 siege_tents=0 siege_engines=0 tunnels=0 moat_sites=0 moat_dug=0"
                  " moat_diggers=0\n"),
              std::string::npos)
        << line;
    // Only the two playing slots print, in slot order, so the read after this one must meet the
    // end of the file.
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    EXPECT_EQ(std::string(line).rfind("report turn=30 slot=2 ", 0), 0u) << line;
    EXPECT_EQ(std::fgets(line, sizeof line, out), nullptr) << "a third line: " << line;
    std::fclose(out);

    std::string failure;
    // The third entry would be false, as slot 1 has its keep, but it is set for turn 31 and so
    // does not count in a check at turn 30.
    const std::vector<Expectation> holds = {{1, 30, 1, ReportKey::keep, Comparison::eq, 1},
                                            {2, 30, 2, ReportKey::result, Comparison::eq, 0},
                                            {3, 31, 1, ReportKey::keep, Comparison::eq, 0}};
    EXPECT_TRUE(harness::check_expectations(holds, 30, failure)) << failure;
    const std::vector<Expectation> unmet = {{7, 30, 2, ReportKey::structures, Comparison::lt, 1},
                                            {8, 30, 1, ReportKey::keep, Comparison::eq, 0}};
    EXPECT_FALSE(harness::check_expectations(unmet, 30, failure));
    // The prefix stops before the number of structures, which is left open.
    EXPECT_EQ(
        failure.rfind("line 7: expect 30 2 structures < 1 is unmet: slot 2 has structures=", 0), 0u)
        << failure;
    destroy_global_objects();
}

}  // namespace
