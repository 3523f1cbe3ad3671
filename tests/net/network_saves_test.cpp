/*
 * Follows a network save from the chore that orders it to the chore that resumes the game, along
 * with autosaves, the check of the save list and loading. A save chore freezes the game and writes
 * the file; the game then stands until the other humans report, or until the host drops the silent
 * ones or ends the game. Tests put chores in with arrive or issue_chore, run them with
 * run_due_chores, move the clock with advance_ms and let run_game_tick or watch_stalls act on
 * net_session. The name encoder, which makes the file names of machines that don't host, is tested
 * alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/section_file.h"
#include "net/game_setup.h"
#include "net/net_saved_state.h"
#include "net/network_saves.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "tests/net/network_game_fixture.h"

namespace {

// The saved game of these tests: one word, and the turn and checksum in the header.
int32_t saved_word = 0;
// One row for the four bytes of saved_word, closed by a row with a null address and no size.
const SectionRow kSaveRows[] = {{&saved_word, 0, 4, 1001u << 16}, {nullptr, 0, 0, 0}};

// A sent chore cut down to its type and two numbers so that lists compare directly. Types whose
// payload isn't read keep zeros.
struct Issued {
    int32_t type;
    int32_t a0, a1;
    bool operator==(const Issued&) const = default;
};

class NetworkSavesTest : public NetworkGameTest {
protected:
    void SetUp() override {
        NetworkGameTest::SetUp();
        // Must come after the base SetUp, which resets network_game_hooks and would wipe the rows.
        network_game_hooks.game_sections = kSaveRows;
        // Stamps the turn and checksum into the header of each file written. The save list test
        // depends on this to give its file turn 7 and checksum 9.
        section_file_hooks.before_write = [](SectionHeader& h, std::span<const uint8_t>&) {
            h.save_turn = net_saved_state.save_turn;
            h.save_checksum = net_saved_state.save_checksum;
        };
    }
    void TearDown() override {
        section_file_hooks = {};
        NetworkGameTest::TearDown();
    }
    static void name_the_save(const char* name) {
        // Clearing the field first keeps the tail of a longer earlier name from staying behind a
        // shorter one.
        game_setup.save_name.fill(0);
        std::strcpy(game_setup.save_name.data(), name);
    }
    // A save chore from a peer, due now.
    void save_from(int32_t peer, const std::string& name, int32_t turn = 1000, int32_t sum = 77) {
        // The payload is the turn at offset 0, the checksum at 4, the autosave flag at 8, and then
        // the name in 16-bit units. Stamping the chore with the current turn makes it due for
        // run_due_chores at once.
        Bytes p;
        put_i32(p, turn);
        put_i32(p, sum);
        p.push_back(0);
        const Bytes n = name_field(name, kSaveNameBytes, true);
        p.insert(p.end(), n.begin(), n.end());
        arrive(peer, chore_packet(CHORE_SAVE_GAME, game_session.turn, p));
        net_session.run_due_chores();
    }
    // The chores sent with their first two words as the leave chores carry them.
    std::vector<Issued> issued() {
        std::vector<Issued> out;
        for (const SentChore& c : take_sent()) {
            Issued i{c.type, 0, 0};
            // A drop carries its numbers as single bytes at 0 and 2, while the two types below
            // carry 32-bit words, and only the first word of an end-game chore is read.
            if (c.type == CHORE_DROP_PLAYER) i = {c.type, c.payload[0], c.payload[2]};
            if (c.type == CHORE_END_GAME || c.type == CHORE_SAVE_FILE_STATUS)
                i = {c.type, get_i32(c.payload, 0),
                     c.type == CHORE_END_GAME ? 0 : get_i32(c.payload, 4)};
            out.push_back(i);
        }
        return out;
    }
    static std::string saves(const std::string& name) { return user_file(false, name); }
};

}  // namespace

TEST(NameEncoderTest, NamesEncodeSixBitsACharacterWithoutPadding) {
    const std::u16string autosave = u"autosave";
    const std::u16string longest(33, u'x');
    struct Case {
        Bytes bytes;
        std::string encoded;
    };
    // Splits each 16-bit unit into two bytes, low byte first, as the encoder gets a save name.
    const auto units = [](const std::u16string& s) {
        Bytes b;
        for (char16_t c : s) {
            b.push_back(uint8_t(c));
            b.push_back(uint8_t(c >> 8));
        }
        return b;
    };
    // For 0xFC 0xFF the bits 111111 001111 1111 give 63 and 15, so '$' and 'P', and the last four
    // bits are dropped. A third byte 0xFE completes them to 63 and leaves 62, '+'. "autosave" is
    // 16 bytes or 128 bits, which gives 21 whole characters.
    const Case cases[] = {
        {{}, ""},
        {{0xFC}, "$"},  // the two carried bits are dropped
        {{0xFC, 0xFF}, "$P"},
        {{0xFC, 0xFF, 0xFE}, "$P$+"},  // 63 is '$', 62 '+'
        {units(autosave), "YQB1AHQAbwBzAGEAdgBlA"},
    };
    for (const Case& c : cases) {
        // The encoder carries leftover bits from byte to byte, so every case starts with a fresh,
        // reset one.
        NameEncoder e;
        e.reset();
        char out[kEncodedNameBytes] = {};
        const int32_t n = name_encode_bytes(e, c.bytes.data(), int32_t(c.bytes.size()), out);
        EXPECT_EQ(std::string(out), c.encoded);
        EXPECT_EQ(n, int32_t(c.encoded.size()));
    }
    EXPECT_EQ(cases[4].encoded.size(), 21u);
    // The longest save name, 66 bytes, gives 88 characters.
    NameEncoder e;
    // 33 characters make 66 bytes, and 528 bits divide by 6 without a remainder.
    e.reset();
    char out[kEncodedNameBytes] = {};
    EXPECT_EQ(name_encode_bytes(e, units(longest).data(), 66, out), 88);
}

TEST_F(NetworkSavesTest, AGameWithOneHumanResumesAtTheNextTick) {
    // Turning both other humans into computer players leaves no one whose report is needed, so the
    // first tick after the save can resume.
    net_session.slot_player_ids[2] = net_session.slot_player_ids[3] = kNoPlayerId;
    net_session.computer_slots[2] = net_session.computer_slots[3] = 1;
    name_the_save("Burg");
    net_session.chore_args = {1000, 77, 0, 0, 0, 0};
    ASSERT_TRUE(net_session.issue_chore(CHORE_SAVE_GAME));
    net_session.run_due_chores();
    EXPECT_EQ(net_session.save_freeze, 1);
    EXPECT_TRUE(std::filesystem::exists(saves("Burg.msv")));  // the host keeps the typed name
    // Throws away the save chore itself, so that the check below sees only what the tick sent.
    take_sent();
    run_game_tick();
    EXPECT_EQ(issued(), (std::vector<Issued>{{CHORE_RESUME_AFTER_SAVE, 0, 0}}));
    EXPECT_EQ(net_session.save_freeze, 0);
}

TEST_F(NetworkSavesTest, AJoinersSaveWaitsForEveryReportAndDropsNoOne) {
    save_from(kPeer, "Keep");
    // Only 22 and 33 are waited for: the other slots, this machine's slot 1 among them, start as
    // done.
    EXPECT_EQ(net_session.save_done, (std::array<int32_t, 9>{1, 1, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(std::filesystem::exists(saves("Keep.msv")));
    take_sent();
    run_game_tick();
    advance_ms(30000);
    arrive(kPeer, chore_packet(CHORE_SAVE_DONE, 0, {}));
    run_game_tick();
    advance_ms(30000);  // 60 s since the save, 30 s since the last report
    run_game_tick();
    // 33 still owes a report, so there is no resume yet, and he isn't dropped either.
    EXPECT_TRUE(issued().empty());
    arrive(kThird, chore_packet(CHORE_SAVE_DONE, 0, {}));
    run_game_tick();
    EXPECT_EQ(issued(), (std::vector<Issued>{{CHORE_RESUME_AFTER_SAVE, 0, 0}}));
    EXPECT_EQ(net_session.save_freeze, 0);
}

TEST_F(NetworkSavesTest, TheHostDropsASilentSlotOrEndsTheGameWhenNoneReports) {
    struct Case {
        const char* what;
        bool peer_reports;
        uint32_t wait_ms;
        std::vector<Issued> chores;
    };
    // The limit is strict: at exactly 45000 ms the host still waits, one millisecond later it
    // acts. If 22 has reported, only slot 3 is dropped and the game resumes; if nobody has, the
    // game ends instead of dropping both.
    const Case cases[] = {
        {"one silent, 45 s", true, 45000, {}},
        {"one silent, past 45 s",
         true,
         45001,
         {{CHORE_DROP_PLAYER, 3, 63}, {CHORE_RESUME_AFTER_SAVE, 0, 0}}},
        {"no report, 45 s", false, 45000, {}},
        {"no report, past 45 s", false, 45001, {{CHORE_END_GAME, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh session, folder and set of counters, so timers and reports don't
        // carry over.
        SetUp();
        name_the_save("Burg");
        net_session.chore_args = {1000, 77, 0, 0, 0, 0};
        net_session.issue_chore(CHORE_SAVE_GAME);
        net_session.run_due_chores();
        if (c.peer_reports) arrive(kPeer, chore_packet(CHORE_SAVE_DONE, 0, {}));
        take_sent();
        advance_ms(c.wait_ms);
        run_game_tick();
        run_game_tick();  // once decided, nothing more is sent
        EXPECT_EQ(issued(), c.chores);
        const bool ended = !c.chores.empty() && c.chores[0].type == CHORE_END_GAME;
        EXPECT_EQ(games_left, ended ? 1 : 0);
        TearDown();
    }
    // The loop's last TearDown has already run, so this gives the framework's own TearDown
    // something to take down.
    SetUp();
}

TEST_F(NetworkSavesTest, TheHostAutosavesEveryFewMinutesAndNeverWithAutosaveOff) {
    struct Case {
        const char* what;
        int32_t minutes;
        bool host, frozen;
        uint32_t after_ms;
        bool saves;
    };
    // Minutes become milliseconds by 60000, and the time must be exceeded: 600000 ms is too early,
    // 600001 is enough. Zero minutes means off, not always due, and a frozen game or a machine
    // that isn't the host sends nothing.
    const Case cases[] = {
        {"off", 0, true, false, 25 * 60000, false},
        {"10 minutes, not yet", 10, true, false, 10 * 60000, false},
        {"10 minutes, past", 10, true, false, 10 * 60000 + 1, true},
        {"frozen for a save", 10, true, true, 11 * 60000, false},
        {"not the host", 10, false, false, 11 * 60000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        net_session.is_host = c.host;
        net_session.save_freeze = c.frozen;
        net_session.autosave_minutes = c.minutes;
        net_session.autosave_timer = platform::clock_ms();
        advance_ms(c.after_ms);
        net_session.autosave_tick();
        // Without the restart this second call would send another save, and the count of one below
        // would fail.
        net_session.autosave_tick();  // the timer restarted
        const std::vector<SentChore> sent = take_sent();
        ASSERT_EQ(sent.size(), c.saves ? 1u : 0u);
        if (c.saves) {
            EXPECT_EQ(sent[0].type, CHORE_SAVE_GAME);
            // The flag comes after the two 32-bit words for turn and checksum, hence offset 8.
            EXPECT_EQ(sent[0].payload[8], 1);  // the autosave flag
            EXPECT_STREQ(game_setup.save_name.data(), "autosave");
        }
        TearDown();
    }
    SetUp();
}

TEST_F(NetworkSavesTest, AMachineOtherThanTheHostSavesUnderTheEncodedNameAndReports) {
    join(kPeer);
    save_from(kPeer, "Burg");
    // "Burg" in 16-bit units is 8 bytes or 64 bits, which gives the 10 characters of this name.
    EXPECT_TRUE(std::filesystem::exists(saves("QgB1AHIAZw.msv")));
    EXPECT_FALSE(std::filesystem::exists(saves("Burg.msv")));
    // Running the save only marks the report as due; watch_stalls sends it.
    EXPECT_EQ(net_session.save_report_pending, 1);
    take_sent();
    net_session.watch_stalls();
    EXPECT_EQ(issued().front(), (Issued{CHORE_SAVE_DONE, 0, 0}));
}

TEST_F(NetworkSavesTest, ASaveThatCannotBeWrittenKeepsTheOldFileTellsWhyAndStillReports) {
    join(kPeer);
    const std::string file = saves("QgB1AHIAZw.msv");
    // Three known bytes stand for the earlier save, so any partial overwrite would show.
    write_bytes(file, {1, 2, 3});
    // The saves folder takes no new file of that name.
    std::filesystem::create_directory(file + ".writing");
    // A save is written to the ".writing" name first, and the folder now in that place makes it
    // fail before the old file is touched.
    save_from(kPeer, "Burg");
    EXPECT_EQ(read_bytes(file), (Bytes{1, 2, 3}));
    ASSERT_GE(chat_shown(), 1);
    const std::string notice = newest_chat_text();
    EXPECT_NE(notice.find("QgB1AHIAZw.msv"), std::string::npos) << notice;
    // The failure stays local: this machine freezes and reports like the others, otherwise the
    // host would wait for it in vain.
    EXPECT_EQ(net_session.save_freeze, 1);
    take_sent();
    net_session.watch_stalls();
    EXPECT_EQ(issued().front(), (Issued{CHORE_SAVE_DONE, 0, 0}));

    // On the host a name from another machine never leaves the saves folder.
    join(kLocal);
    // The host uses the name as typed, without the encoding that would remove dots and slashes, so
    // a name that climbs out of the folder has to be refused here.
    save_from(kPeer, "../x");
    EXPECT_FALSE(std::filesystem::exists(saves("../x.msv")));
    EXPECT_EQ(net_session.save_freeze, 1);  // the game stands still alike everywhere
}

TEST_F(NetworkSavesTest, TheSaveListIsCheckedAgainstEachMachinesOwnSave) {
    join(kPeer);
    net_saved_state.save_turn = 7;
    net_saved_state.save_checksum = 9;
    // Puts this machine's own copy of "Burg" under its encoded name, with the turn and checksum
    // set above in its header.
    ASSERT_TRUE(file_manager.set_path(FILE_TYPE_SAVES, "QgB1AHIAZw.msv"));
    ASSERT_EQ(section_file.write_file(kSaveRows), SectionError::none);
    struct Case {
        const char* name;
        int32_t turn, checksum;
        bool reported;
    };
    // A match is silent. A different checksum and a save this machine doesn't have are both
    // reported.
    const Case cases[] = {
        {"Burg", 7, 9, false},
        {"Burg", 7, 8, true},
        {"Other", 7, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list check has a name field of 2000 bytes, so the entry, turn and checksum start at
        // offset 2000.
        Bytes p = name_field(c.name, 2000, true);
        put_i32(p, 4);  // the entry
        put_i32(p, c.turn);
        put_i32(p, c.checksum);
        take_sent();
        arrive(kPeer, chore_packet(CHORE_CHECK_SAVE_FILE, 0, p));
        const std::vector<Issued> status = {{CHORE_SAVE_FILE_STATUS, 0, 4}};
        EXPECT_EQ(issued(), c.reported ? status : std::vector<Issued>());
    }
    // The host marks the entry; an entry outside its list changes nothing.
    join(kLocal);
    // With five entries, 4 is the last valid one, while 5 and -1 lie just outside on either side.
    save_list_count = 5;
    save_list_loadable.fill(1);
    for (const int32_t entry : {4, 5, -1}) {
        Bytes p;
        put_i32(p, 0);
        put_i32(p, entry);
        arrive(kPeer, chore_packet(CHORE_SAVE_FILE_STATUS, 0, p));
    }
    EXPECT_EQ(save_list_loadable[4], 0);
    // Counts over the whole array, so a mark made anywhere but at entry 4 would show.
    EXPECT_EQ(std::count(save_list_loadable.begin(), save_list_loadable.end(), 0), 1);
}

TEST_F(NetworkSavesTest, OnlyTheHostLoadsAGameAndEveryMachineLoadsItsOwnFile) {
    // Static because the hook below captures nothing and couldn't reach a local string. It is
    // cleared since it outlives a single run of the test.
    static std::string loaded;
    loaded.clear();
    network_game_hooks.load_game = [](const char* path) {
        loaded = path;
        return true;
    };
    join(kPeer);
    const Bytes name = name_field("Burg", kSaveNameBytes, true);
    // 33 isn't the host, so his load must not reach the hook.
    arrive(kThird, chore_packet(CHORE_LOAD_GAME, 0, name));
    EXPECT_TRUE(loaded.empty());
    take_sent();
    arrive(kPeer, chore_packet(CHORE_LOAD_GAME, 0, name));
    EXPECT_NE(loaded.find("QgB1AHIAZw.msv"), std::string::npos) << loaded;
    // The load keeps who sat where beforehand: 22 in slot 2 and this machine in slot 1.
    EXPECT_EQ(net_session.ids_before_load[2], kPeer);
    EXPECT_EQ(net_session.slot_before_load, 1);
    EXPECT_EQ(issued().front().type, CHORE_LOAD_SLOT_MAP);
}
