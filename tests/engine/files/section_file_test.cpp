/*
 * Tests the loading, checking and writing of section files through the shared section_file object.
 * Input comes either from write_file itself or from build_section_file, whose bytes a test may
 * damage first; file_manager then holds the path the next read or write uses. Tests put marker
 * values into the rows' memory and into globals such as map_header beforehand, so that what a load
 * wrote, reset or left alone can be told apart.
 */
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/section_table.h"
#include "engine/files/engine_saved_state.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "net/net_saved_state.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/rules_saved_state.h"
#include "tests/engine/files/section_file_fixture.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"

namespace {

// A small list of its own: rows of 16 bytes with ids 1..n, the odd ones packed.
struct SmallList {
    std::vector<std::array<uint8_t, 16>> places;
    std::vector<SectionRow> rows;
    // rows keeps raw pointers into places, which is sized once here and must not grow. The id goes
    // in the upper 16 bits and the packing flag in bit 0: index 1 gives 2 << 16 | 1, section 2,
    // packed, while index 0 gives section 1, raw.
    explicit SmallList(int32_t n) : places(size_t(n)) {
        for (int32_t i = 0; i < n; ++i) {
            rows.push_back(
                {places[size_t(i)].data(), 0, 16, uint32_t(i + 1) << 16 | uint32_t(i & 1)});
        }
        rows.push_back({nullptr, 0, 0, 0});
    }
    // Makes an entry for each row but the closing null one. Byte j of row i is i * 16 + j + salt,
    // cut to eight bits: row 2, byte 1 with salt 0 is 33. Different salts tell two files apart.
    std::vector<FileEntry> entries(uint8_t salt) const {
        std::vector<FileEntry> e;
        for (size_t i = 0; i + 1 < rows.size(); ++i) {
            Bytes raw(16);
            for (size_t j = 0; j < 16; ++j)
                raw[j] = uint8_t(i * 16 + j + salt);
            e.push_back({rows[i].id(), rows[i].packed(), raw});
        }
        return e;
    }
    void fill(uint8_t v) {
        for (auto& p : places)
            p.fill(v);
    }
};

Bytes int_block(std::initializer_list<int32_t> values) {
    Bytes b;
    for (int32_t v : values)
        put32(b, v);
    return b;
}

// Header blocks as the writer makes them, with recognisable values.
std::vector<Bytes> full_header_blocks() {
    Bytes thumbnail(kThumbnailPackedSize, 0);
    Bytes description(kDescriptionSize, 0);
    std::memcpy(description.data(), "A quiet valley", 14);
    // The packed description starts 8 bytes into the block, after the two integers; the damage
    // test counts on that.
    Bytes block2 = int_block({1, 40});
    Bytes packed = packed_block(description);
    block2.insert(block2.end(), packed.begin(), packed.end());
    Bytes block5 = int_block({3, 4, 0});
    Bytes name(kMapNameSize, 0);
    std::memcpy(name.data(), "Valley", 6);
    block5.insert(block5.end(), name.begin(), name.end());
    put32(block5, 9);
    Bytes block6 = int_block({1, 1, 10, 2});
    for (int i = 0; i < 16; ++i)
        put32(block6, i);
    return {packed_block(thumbnail),          block2, int_block({77, 88}),
            int_block({1, 1, 2, 3, 4, 5, 3}), block5, block6};
}

// Runs init() on section_file once the clean game is set up. The path use_file leaves behind stays
// in force for later reads until the next set_path.
class SectionFileTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        section_file.init();
    }
    // Writes the bytes as the current file.
    void use_file(const Bytes& bytes, const char* name = "test.map") {
        write_bytes(name, bytes);
        file_manager.set_path(FILE_TYPE_NONE, name);
    }
};

// Fills a row so that misplaced bytes show. i * 7 alone would repeat every 256 bytes; adding i >>
// 8 shifts each such stretch by one. The destination must not be null, so callers stop before the
// closing row.
void fill_pattern(const SectionRow& row, uint32_t seed) {
    auto* p = static_cast<uint8_t*>(row.destination);
    // Big tables are mostly empty in a real game; small ones are filled throughout.
    size_t step = row.size > 100000 ? 97 : 1;
    std::memset(p, 0, size_t(row.size));
    for (size_t i = 0; i < size_t(row.size); i += step)
        p[i] = uint8_t(seed + i * 7 + (i >> 8));
}

}  // namespace

// Pins the table that saves are made from: a row added, dropped or resized shows up here. The two
// sums leave 25174505 - 24400088 = 774417 bytes stored raw.
TEST(SectionTable, RowsAndSizes) {
    int64_t total = 0, packed = 0;
    std::vector<int32_t> ids;
    for (const SectionRow& row : map_save_sections) {
        if (!row.destination) break;
        EXPECT_EQ(row.skip, 0);
        total += row.size;
        if (row.packed()) packed += row.size;
        ids.push_back(row.id());
    }
    EXPECT_EQ(ids.size(), 130u);
    EXPECT_EQ(total, 25174505);
    EXPECT_EQ(packed, 24400088);
    EXPECT_EQ(ids.front(), 1001);
    EXPECT_EQ(ids[29], 1015);
    EXPECT_EQ(ids.back(), 1146);
    EXPECT_EQ(map_save_sections.back().destination, nullptr);
}

TEST_F(SectionFileTest, EverySectionAndHeaderFieldRoundTrips) {
    std::span<const SectionRow> list(map_save_sections);
    for (size_t i = 0; i < kMapSaveSectionCount; ++i)
        fill_pattern(list[i], uint32_t(i * 13 + 1));
    MapHeaderValues& m = map_header;
    // The first 512 bytes are the palette, two bytes an entry, so entry k below 128 holds 2k and
    // 2k + 1. The pixels after it use only entries 0 to 6.
    for (size_t i = 0; i < minimap_thumbnail.packed.size(); ++i) {
        minimap_thumbnail.packed[i] = uint8_t(i < 512 ? i : i % 7);
    }
    m.map_has_built_in_title = 1;
    m.map_title_number = 44;
    std::strcpy(m.map_description.data(), "Rivers meet below the keep.");
    net_saved_state.save_turn = 1234;
    net_saved_state.save_checksum = -99;
    m.map_is_multiplayer = 1;
    m.map_player_options = {5, 4, 3, 2, 1};
    m.map_player_count = 6;
    scenario_saved_state.list_category = 2;
    scenario_saved_state.scenario_type = 3;
    m.map_kind = 1;
    std::strcpy(m.map_name.data(), "Two Rivers");
    m.scenario_option = 8;
    m.king_of_the_hill = 1;
    m.template_flag = 1;
    net_saved_state.setup_option = 20;
    m.multiplayer_option = 3;
    for (int i = 0; i < 16; ++i)
        m.map_preset_slots[size_t(i)] = i * 2;

    file_manager.set_path(FILE_TYPE_NONE, "all.sav");
    ASSERT_EQ(section_file.write_file(list), SectionError::none);
    EXPECT_EQ(section_file.directory.count, 130);
    EXPECT_EQ(section_file.directory.version, 172);

    // What a load must give back: every section as written (play time included), but the
    // music's phase and hold, which the load drops.
    std::vector<Bytes> expected;
    // Copied after write_file, not before, so that the play time it sets is part of what is
    // expected.
    for (size_t i = 0; i < kMapSaveSectionCount; ++i) {
        auto* p = static_cast<uint8_t*>(list[i].destination);
        expected.emplace_back(p, p + list[i].size);
        if (list[i].id() != 1079) continue;
        MusicDirectorState music;
        std::memcpy(&music, p, sizeof music);
        music.music_phase = music.music_hold = 0;
        std::memcpy(expected.back().data(), &music, sizeof music);
    }
    const MapHeaderValues written = m;
    const NetSavedState net_written = net_saved_state;
    // Memory still holds exactly what was saved, so without this a load that did nothing would
    // pass. The same goes for the header values and file_version below.
    for (size_t i = 0; i < kMapSaveSectionCount; ++i) {
        std::memset(list[i].destination, 0x5A, size_t(list[i].size));
    }
    std::memset(static_cast<void*>(&m), 0x11, sizeof m);
    net_saved_state.save_turn = net_saved_state.save_checksum = net_saved_state.setup_option = 0;
    scenario_saved_state.list_category = scenario_saved_state.scenario_type = 0;
    section_file.file_version = 0;

    ASSERT_EQ(section_file.read_all(list), SectionError::none);
    EXPECT_EQ(section_file.file_version, 172);
    for (size_t i = 0; i < kMapSaveSectionCount; ++i) {
        EXPECT_EQ(std::memcmp(list[i].destination, expected[i].data(), expected[i].size()), 0)
            << "section " << list[i].id();
    }
    EXPECT_EQ(m.map_title_number, 44);
    EXPECT_EQ(m.map_has_built_in_title, 0);  // not a built-in map by name
    EXPECT_STREQ(m.map_description.data(), written.map_description.data());
    EXPECT_EQ(net_saved_state.save_turn, 1234);
    EXPECT_EQ(net_saved_state.save_checksum, -99);
    EXPECT_EQ(m.map_is_multiplayer, 1);
    EXPECT_EQ(m.map_player_options, written.map_player_options);
    EXPECT_EQ(m.map_player_count, 6);
    EXPECT_EQ(scenario_saved_state.list_category, 2);
    EXPECT_EQ(scenario_saved_state.scenario_type, 3);
    EXPECT_EQ(m.map_kind, 1);
    EXPECT_STREQ(m.map_name.data(), "Two Rivers");
    EXPECT_EQ(m.scenario_option, 8);
    EXPECT_EQ(m.king_of_the_hill, 1);
    EXPECT_EQ(m.template_flag, 1);
    EXPECT_EQ(net_saved_state.setup_option, net_written.setup_option);
    EXPECT_EQ(m.multiplayer_option, 3);
    EXPECT_EQ(m.map_preset_slots, written.map_preset_slots);

    // The preview reads the same header, with the thumbnail turned into its picture.
    ASSERT_EQ(section_file.read_header(1), SectionError::none);
    EXPECT_EQ(m.preview_title_number, 44);
    EXPECT_STREQ(m.preview_description.data(), "Rivers meet below the keep.");
    EXPECT_EQ(m.preview_map_kind, 1);
    EXPECT_EQ(m.preview_scenario_option, 8);
    EXPECT_EQ(m.preview_preset_slots, written.map_preset_slots);
    EXPECT_EQ(net_saved_state.preview_setup_option, 20);
    // Pixel p shows palette entry (512 + p) % 7, whose bytes were 2k and 2k + 1.
    for (size_t p : {0u, 5u, 39999u}) {
        // For p = 0, 512 % 7 = 1, so bytes 2 and 3 give 0x0302; for p = 39999, 40511 % 7 = 2 gives
        // 0x0504.
        uint32_t k = uint32_t((512 + p) % 7);
        EXPECT_EQ(minimap_thumbnail.picture[p], uint16_t((2 * k) | (2 * k + 1) << 8)) << p;
    }
}

TEST_F(SectionFileTest, OldDirectoryLoadsLikeTheNewOne) {
    // A 2036-byte directory has exactly 100 slots, so this list fills it. Both files hold the same
    // entries and only the column positions differ: offsets start at 32 + 16 * 100 = 1632 instead
    // of 2432. A reader using the wrong width would take one column for another.
    SmallList list(100);
    auto entries = list.entries(3);
    use_file(build_section_file(entries, false, {}, 3036).bytes, "new.map");
    list.fill(0);
    ASSERT_EQ(section_file.read_all(list.rows), SectionError::none);
    auto from_new = list.places;
    use_file(build_section_file(entries, false, {}, 2036).bytes, "old.map");
    list.fill(0);
    ASSERT_EQ(section_file.read_all(list.rows), SectionError::none);
    EXPECT_EQ(list.places, from_new);
    EXPECT_EQ(section_file.directory.count, 100);
    // 99 * 16 + 3 = 1587, which is 51 as a byte. Index 99 is odd, so the last slot also holds a
    // packed section.
    EXPECT_EQ(list.places[99][0], uint8_t(99 * 16 + 3));
}

TEST_F(SectionFileTest, FileWithoutMarkerHasNoHeader) {
    SmallList list(3);
    map_header.king_of_the_hill = 5;
    use_file(build_section_file(list.entries(0), false).bytes);
    ASSERT_EQ(section_file.read_all(list.rows), SectionError::none);
    EXPECT_EQ(list.places[2][1], 33);
    EXPECT_EQ(map_header.king_of_the_hill, 0);  // reset before loading, not read
}

// An older file's section shorter than its row: the row's tail holds the values the load starts
// from, never the previous game's bytes.
TEST_F(SectionFileTest, AShortSectionLeavesTheResetValuesInItsTail) {
    // The 9s play the previous game: the first four colours must come from the file, the last four
    // from the reset, and none may stay 9.
    players_saved_state.player_colours.fill(9);
    Bytes four(16, 0);
    for (int32_t i = 0; i < 4; ++i)
        four[size_t(4 * i)] = uint8_t(7 - i);
    // A file of an older version, which holds only this section of the table.
    BuiltFile file = build_section_file({{1078, false, four}}, false);
    // Offset 12 is the version, which the builder sets to 172. At 172 a file without section 1001
    // is refused with missing_section, so the lower number is what lets this one-section file
    // load.
    set32(file.bytes, file.field(12), 171);
    use_file(file.bytes);
    ASSERT_EQ(section_file.read_all(map_save_sections), SectionError::none);
    EXPECT_EQ(players_saved_state.player_colours, (std::array<int32_t, 8>{7, 6, 5, 4, 2, 6, 5, 7}));
}

// The load check sees a short section's tail as the row holds it, whether the blocks a read
// stages in are new or kept from the read before (which held a whole section there).
TEST_F(SectionFileTest, TheCheckSeesAShortSectionsTailFromItsRow) {
    static Bytes seen;
    section_file.load_check = [](std::span<const StagedSection> sections, LoadRefusal&) {
        seen.assign(sections[0].bytes.begin(), sections[0].bytes.end());
        return true;
    };
    // The first read stages section 1 whole, as 1 to 16. The second file's section 1 has only four
    // bytes, 2 to 5, so the check must see those followed by twelve 0x5A from the row. A kept
    // block that was not refreshed would show 5 to 16 there instead.
    for (bool keep : {false, true}) {
        SectionFile::keep_staging_blocks(keep);
        SmallList list(2);
        use_file(build_section_file(list.entries(1), false).bytes);
        ASSERT_EQ(section_file.read_all(list.rows), SectionError::none);
        list.fill(0x5A);
        auto entries = list.entries(2);
        entries[0].raw.resize(4);
        use_file(build_section_file(entries, false).bytes);
        ASSERT_EQ(section_file.read_all(list.rows), SectionError::none);
        Bytes expected(16, 0x5A);
        std::copy(entries[0].raw.begin(), entries[0].raw.end(), expected.begin());
        EXPECT_EQ(seen, expected) << "kept blocks " << keep;
        EXPECT_EQ(Bytes(list.places[0].begin(), list.places[0].end()), expected);
    }
    // The setting belongs to the class, not to this test's objects, so it is put back for the
    // tests that follow.
    SectionFile::keep_staging_blocks(false);
}

// The progress moves while the sections expand, not in one burst after the load.
TEST_F(SectionFileTest, ProgressArrivesAsSectionsExpand) {
    static std::vector<int32_t> calls;
    static std::vector<uint8_t> seen;
    // Statics outlive one run of the test, so they are emptied here. watched is assigned, not
    // initialised, for the same reason: an initialiser runs once and would leave it pointing at a
    // dead list on a repeat.
    calls.clear();
    seen.clear();
    SmallList list(3);
    list.fill(0);
    static SmallList* watched;
    watched = &list;
    use_file(build_section_file(list.entries(1), false).bytes);
    section_file.progress_callback = [](int32_t p) {
        calls.push_back(p);
        seen.push_back(watched->places[0][0]);  // nothing reaches the game before the commit
    };
    ASSERT_EQ(section_file.read_all(list.rows), SectionError::none);
    // 525, for the second of three sections, lies halfway between 50 and 1000. Even at the call
    // with 1000 the row's first byte is still 0; it is 1 once read_all has returned.
    EXPECT_EQ(calls, (std::vector<int32_t>{50, 50, 525, 1000}));
    EXPECT_EQ(seen, (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(list.places[0][0], 1);
}

TEST_F(SectionFileTest, LongSection1095IsPassedOver) {
    // The file holds 8 bytes for 1095 but the row takes 4. For an ordinary section that refuses
    // the whole file; here the load succeeds, leaves the 7 alone and goes on to section 5.
    int32_t value1095 = 7;
    std::array<uint8_t, 8> other{};
    std::vector<SectionRow> rows = {
        {&value1095, 0, 4, 1095u << 16}, {other.data(), 0, 8, 5u << 16 | 1}, {nullptr, 0, 0, 0}};
    use_file(build_section_file({{1095, false, Bytes(8, 9)}, {5, true, Bytes(8, 4)}}).bytes);
    ASSERT_EQ(section_file.read_all(rows), SectionError::none);
    EXPECT_EQ(value1095, 7);
    EXPECT_EQ(other[7], 4);
}

TEST_F(SectionFileTest, ShortHeadersLoadOnlyWhatTheyHold) {
    SmallList list(1);
    MapHeaderValues& m = map_header;
    // None of these is a reset value, which splits the fields in two. When their block is absent,
    // king_of_the_hill, template_flag and multiplayer_option go to 0 and the preset slots to -1,
    // while map_kind, map_player_count and scenario_option keep what is set here.
    m.map_kind = 6;
    m.map_player_count = 5;
    m.scenario_option = 4;
    m.template_flag = 1;
    m.king_of_the_hill = 1;
    m.multiplayer_option = 2;
    auto blocks = full_header_blocks();
    blocks.resize(3);  // the header ends after block 3
    use_file(build_section_file(list.entries(0), true, blocks).bytes);
    ASSERT_EQ(section_file.read_all(list.rows), SectionError::none);
    EXPECT_EQ(net_saved_state.save_turn, 77);
    EXPECT_EQ(m.king_of_the_hill, 0);
    EXPECT_EQ(m.template_flag, 0);
    EXPECT_EQ(m.multiplayer_option, 0);
    EXPECT_EQ(m.map_preset_slots[0], -1);
    EXPECT_EQ(m.map_kind, 6);
    EXPECT_EQ(m.map_player_count, 5);
    EXPECT_EQ(m.scenario_option, 4);
    EXPECT_STREQ(m.map_description.data(), "A quiet valley");

    // A block 5 shorter than 93 bytes carries no scenario option.
    blocks = full_header_blocks();
    // Cuts the block to 66 bytes. The name, which starts at 12, is still read, scenario_option
    // keeps the earlier 4, and template_flag shows that block 6 behind it is still found.
    blocks[4].resize(12 + 50 + 4);
    use_file(build_section_file(list.entries(0), true, blocks).bytes);
    ASSERT_EQ(section_file.read_all(list.rows), SectionError::none);
    EXPECT_EQ(m.scenario_option, 4);
    EXPECT_STREQ(m.map_name.data(), "Valley");
    EXPECT_EQ(m.template_flag, 1);
}

TEST_F(SectionFileTest, ReadHeaderOfMissingFileLeavesResetPreviews) {
    MapHeaderValues& m = map_header;
    // Leftovers of an earlier preview. read_header clears them even when the file cannot be
    // opened, so they are not taken for the new file's. A cleared preset slot is -1, not 0.
    m.preview_map_kind = 3;
    m.preview_king_of_the_hill = 1;
    m.preview_preset_slots.fill(4);
    std::strcpy(m.preview_description.data(), "old");
    file_manager.set_path(FILE_TYPE_NONE, "missing.map");
    EXPECT_EQ(section_file.read_header(1), SectionError::cannot_open);
    EXPECT_EQ(m.preview_map_kind, 0);
    EXPECT_EQ(m.preview_king_of_the_hill, 0);
    EXPECT_EQ(m.preview_preset_slots[15], -1);
    EXPECT_EQ(m.preview_description[0], 0);
}

TEST_F(SectionFileTest, BuiltInMapsAreKnownByName) {
    SmallList list(1);
    auto blocks = full_header_blocks();  // block 2 stores flag 1 and title 40
    std::filesystem::create_directory("maps");
    use_file(build_section_file(list.entries(0), true, blocks).bytes, "maps/A New Land.map");
    // The same file, now named with a backslash: both the opening and the built-in check have to
    // work on this form.
    file_manager.set_path(FILE_TYPE_NONE, "maps\\A New Land.map");
    ASSERT_EQ(section_file.read_all(list.rows), SectionError::none);
    EXPECT_EQ(map_header.map_has_built_in_title, 1);
    // For the loaded map, the number found by the file's name replaces the stored 40. The preview
    // keeps the stored number and reports the built-in title through a flag in screen_manager.
    EXPECT_EQ(map_header.map_title_number, 112);
    ASSERT_EQ(section_file.read_header(0), SectionError::none);
    EXPECT_EQ(screen_manager.preview_has_built_in_title, 1);
    EXPECT_EQ(map_header.preview_title_number, 40);  // as stored

    use_file(build_section_file(list.entries(0), true, blocks).bytes, "maps/Other.map");
    file_manager.set_path(FILE_TYPE_NONE, "maps\\Other.map");
    ASSERT_EQ(section_file.read_all(list.rows), SectionError::none);
    // Block 2 of this file also stores flag 1, so the 0 shows that the name decides, not the
    // stored flag.
    EXPECT_EQ(map_header.map_has_built_in_title, 0);
    EXPECT_EQ(map_header.map_title_number, 40);
    ASSERT_EQ(section_file.read_header(0), SectionError::none);
    EXPECT_EQ(screen_manager.preview_has_built_in_title, 0);
}

TEST_F(SectionFileTest, PlayTimeGoesOnAfterALoad) {
    auto play_time_row = std::span(map_save_sections).subspan(112, 1);
    ASSERT_EQ(play_time_row[0].id(), 1126);
    // Five seconds have been played when the save is made. The minute that passes before the load
    // must not count: play_start_time has to move to now - 5000, where leaving it would give
    // 65000. play_time is zeroed so that the 5000 can only come from the file.
    game_session.play_start_time = platform::clock_ms() - 5000;
    file_manager.set_path(FILE_TYPE_NONE, "time.sav");
    ASSERT_EQ(section_file.write_file(play_time_row), SectionError::none);
    advance_ms(60000);
    screen_saved_words.play_time = 0;
    ASSERT_EQ(section_file.read_all(play_time_row), SectionError::none);
    EXPECT_EQ(screen_saved_words.play_time, 5000);
    EXPECT_EQ(platform::clock_ms() - game_session.play_start_time, 5000u);
}

// The music director's words come back with a saved game, but a battle's phase and the view's
// hold describe music that the load has faded out: those two are dropped.
TEST_F(SectionFileTest, ASavedBattlesMusicPhaseAndHoldAreDroppedAfterTheLoad) {
    const auto at = std::find_if(map_save_sections.begin(), map_save_sections.end(),
                                 [](const SectionRow& r) { return r.id() == 1079; });
    ASSERT_NE(at, map_save_sections.end());
    const std::span<const SectionRow> music_row(&*at, 1);
    MusicDirectorState& music = engine_saved_state.music_director_state;
    // The fields expected back are nonzero here and music is cleared before the load, so their
    // values must come from the file. Hold is set as well, since a saved 0 would prove nothing
    // about its being dropped.
    music = {MUSIC_PHASE_BATTLE, 1, 2, 3, 1, 4, 1, 1};
    file_manager.set_path(FILE_TYPE_NONE, "battle.sav");
    ASSERT_EQ(section_file.write_file(music_row), SectionError::none);
    music = {};
    ASSERT_EQ(section_file.read_all(music_row), SectionError::none);
    EXPECT_EQ(music.music_phase, 0);
    EXPECT_EQ(music.music_hold, 0);
    EXPECT_EQ(music.battle_mood, 2);
    EXPECT_EQ(music.battle_step, 3);
    EXPECT_EQ(music.battle_kind, 1);
    EXPECT_EQ(music.mood_turn, 4);
    EXPECT_EQ(music.battle_ended, 1);
}

// A long save in a network game keeps the session alive every tenth section, not after each.
TEST_F(SectionFileTest, TheWriterCallsTheHeartbeatEveryTenthSection) {
    static int32_t calls;
    calls = 0;
    // The hooks outlive this test, so the old one is put back below. The write is checked with
    // EXPECT, not ASSERT, since a fatal failure would leave the test before that line.
    const auto kept = section_file_hooks.section_written;
    section_file_hooks.section_written = [] { ++calls; };
    SmallList list(25);
    file_manager.set_path(FILE_TYPE_NONE, "beats.sav");
    EXPECT_EQ(section_file.write_file(list.rows), SectionError::none);
    section_file_hooks.section_written = kept;
    // 25 sections give 3 calls, where counting full tens would give 2.
    EXPECT_EQ(calls, 3);
}

TEST_F(SectionFileTest, ReadOneSectionLoadsOnlyThatId) {
    SmallList list(4);
    use_file(build_section_file(list.entries(1)).bytes);
    // 0xEE marks the rows the load must not touch. Id 3 is index 2, whose first byte is 2 * 16 + 1
    // = 33; its neighbours on both sides keep the mark.
    list.fill(0xEE);
    ASSERT_EQ(section_file.read_one_section(list.rows, 3), SectionError::none);
    EXPECT_EQ(list.places[2][0], uint8_t(2 * 16 + 1));
    EXPECT_EQ(list.places[1][0], 0xEE);
    EXPECT_EQ(list.places[3][0], 0xEE);
}

TEST_F(SectionFileTest, NamedFilesLoadWhatFitsAndReport) {
    SmallList list(3);
    // Unlike read_all, read_sections_from is not all or nothing: sections that fit are loaded, the
    // oversized one is left out, and the result 0 with error_text tells of it. The name is found
    // whatever its case.
    auto entries = list.entries(0);
    entries.push_back({42, false, Bytes(4, 1)});  // not in the list
    entries[1].raw = Bytes(20, 2);                // packed, larger than its row
    use_file(build_section_file(entries, false).bytes, "rat1.aiv");
    EXPECT_EQ(section_file.read_sections_from(list.rows, "RAT1.AIV"), 0);
    // cmp goes with a packed section and raw with an unpacked one; the number matches the id of
    // the section refused.
    EXPECT_STREQ(section_file.error_text, "Err:cmp 2");
    EXPECT_EQ(list.places[0][5], 5);
    EXPECT_EQ(list.places[1][0], 0);  // refused
    EXPECT_EQ(list.places[2][5], 37);

    entries = list.entries(0);
    entries[0].raw = Bytes(17, 2);
    use_file(build_section_file(entries, false).bytes, "rat2.aiv");
    EXPECT_EQ(section_file.read_sections_from(list.rows, "rat2.aiv"), 0);
    EXPECT_STREQ(section_file.error_text, "Err:raw 1");

    use_file(build_section_file(list.entries(0), false).bytes, "rat3.aiv");
    EXPECT_EQ(section_file.read_sections_from(list.rows, "rat3.aiv"), 1);
    EXPECT_EQ(section_file.read_sections_from(list.rows, "none.aiv"), 0);
}

// Each case damages a fresh copy of one good file. Offsets are worked out from good rather than
// from the copy, so a field already changed cannot shift them. check_file and read_all get the
// same bytes and must agree, but for a fault that shows only once a section is expanded.
TEST_F(SectionFileTest, DamagedFilesAreRefusedWholeAndLoadNothing) {
    SmallList list(3);
    const BuiltFile good = build_section_file(list.entries(1), true, full_header_blocks());
    struct Case {
        const char* what;
        SectionError error;
        std::function<void(Bytes&)> damage;
        bool seen_only_when_expanded = false;  // a listing's check passes it
    };
    const size_t data_at = good.data_at();
    auto header_length_at = [&](int block) {  // offset of block n's length field
        // Block 1's length follows the 4-byte marker; each step skips a length and its bytes.
        // Asked for block 7, past the six there are, it lands on the closing zero, which the
        // seventh-block case turns into a length.
        size_t at = 4;
        for (int b = 1; b < block; ++b) {
            int32_t length;
            std::memcpy(&length, good.bytes.data() + at, 4);
            at += 4 + size_t(length);
        }
        return at;
    };
    // Section 1 is 16 raw bytes, so the packed section 2 starts at data_at + 16 and opens with its
    // own claim of the unpacked size.
    const std::vector<Case> cases = {
        {"data larger than a reader takes", SectionError::data_too_large,
         [&](Bytes& b) { set32(b, good.field(4), 7000000); }},
        {"negative data size", SectionError::bad_directory,
         [&](Bytes& b) { set32(b, good.field(4), -1); }},
        {"offset outside the data", SectionError::bad_directory,
         [&](Bytes& b) { set32(b, good.offset_at(2), 1000); }},
        {"stored size outside the data", SectionError::bad_directory,
         [&](Bytes& b) { set32(b, good.stored_size_at(1), 1000); }},
        {"raw size outside the data", SectionError::bad_directory,
         [&](Bytes& b) { set32(b, good.raw_size_at(0), 1000); }},
        {"negative offset", SectionError::bad_directory,
         [&](Bytes& b) { set32(b, good.offset_at(0), -4); }},
        {"count above 150", SectionError::bad_directory,
         [&](Bytes& b) { set32(b, good.field(8), 151); }},
        {"unknown directory size", SectionError::bad_directory,
         [&](Bytes& b) { set32(b, good.field(0), 3000); }},
        {"block 2 above 100,000 bytes", SectionError::bad_header,
         [&](Bytes& b) { set32(b, header_length_at(2), 100001); }},
        {"name longer than its buffer", SectionError::bad_header,
         [&](Bytes& b) { set32(b, header_length_at(5), 1100); }},
        {"seventh header block", SectionError::bad_header,
         [&](Bytes& b) { set32(b, header_length_at(7), 4); }},
        {"packed raw size above its row", SectionError::section_too_large,
         [&](Bytes& b) {
             // Directory and block agree on 17 here, so it is the row's limit of 16 that refuses
             // the file. The next case raises the block's claim alone, and that is reported as
             // damage instead.
             set32(b, good.raw_size_at(1), 17);
             set32(b, data_at + 16, 17);  // the block's own claim (second section)
         }},
        {"packed block claims more than its row", SectionError::damaged_section,
         [&](Bytes& b) { set32(b, data_at + 16, 17); }},
        {"checksum mismatch", SectionError::damaged_section,
         [&](Bytes& b) { b[data_at + 16 + 8] ^= 1; }, true},
        {"description damaged", SectionError::bad_header,
         [&](Bytes& b) { b[header_length_at(2) + 4 + 8 + 8] ^= 1; }},
        {"made by a newer version", SectionError::newer_version,
         [&](Bytes& b) { set32(b, good.field(12), 173); }},
        {"no sections", SectionError::missing_section,
         [&](Bytes& b) { set32(b, good.field(8), 0); }},
        {"the last section dropped", SectionError::missing_section,
         [&](Bytes& b) { set32(b, good.field(8), 2); }},
        {"raw section stored at another size", SectionError::damaged_section,
         [&](Bytes& b) { set32(b, good.stored_size_at(0), 8); }},
        {"packed section flagged raw", SectionError::damaged_section,
         [&](Bytes& b) { set32(b, good.field(1832 + 4 * 1), 0); }},
        {"raw section of no bytes", SectionError::damaged_section,
         [&](Bytes& b) {
             // Both sizes are zeroed so that they agree. A raw section may be shorter than its
             // row, as in the tests above, but not empty.
             set32(b, good.raw_size_at(2), 0);
             set32(b, good.stored_size_at(2), 0);
         }},
        {"data cut short", SectionError::truncated, [&](Bytes& b) { b.pop_back(); }},
        {"directory cut short", SectionError::truncated,
         [&](Bytes& b) { b.resize(good.directory_at + 100); }},
        {"header cut short", SectionError::truncated, [&](Bytes& b) { b.resize(30); }},
        {"empty file", SectionError::truncated, [&](Bytes& b) { b.clear(); }},
    };
    for (const Case& c : cases) {
        Bytes bytes = good.bytes;
        c.damage(bytes);
        use_file(bytes);
        // The file itself would set king_of_the_hill to 1 and save_turn to 77. A refused file must
        // leave header values as well as sections alone, so even the reset before loading has to
        // wait until the file has passed.
        list.fill(0xC3);
        map_header.king_of_the_hill = 9;
        net_saved_state.save_turn = 5;
        // The check a listing makes finds the same fault without expanding, and loads nothing.
        EXPECT_EQ(section_file.check_file(list.rows),
                  c.seen_only_when_expanded ? SectionError::none : c.error)
            << c.what;
        EXPECT_EQ(section_file.read_all(list.rows), c.error) << c.what;
        for (const auto& place : list.places)
            EXPECT_EQ(place[0], 0xC3) << c.what;
        EXPECT_EQ(map_header.king_of_the_hill, 9) << c.what;
        EXPECT_EQ(net_saved_state.save_turn, 5) << c.what;
    }
    // The undamaged file loads.
    use_file(good.bytes);
    EXPECT_EQ(section_file.check_file(list.rows), SectionError::none);
    EXPECT_EQ(section_file.read_all(list.rows), SectionError::none);
    EXPECT_EQ(map_header.king_of_the_hill, 1);
}

// The whole saved state in memory, as one number.
uint64_t saved_state_digest() {
    // Each step xors in a byte and multiplies by an odd number, which keeps different values of h
    // different, so a single changed byte always changes the digest. It covers only what the rows
    // of map_save_sections point at.
    uint64_t h = 1469598103934665603ull;
    for (const SectionRow& row : map_save_sections) {
        if (!row.destination) break;
        const auto* p = static_cast<const uint8_t*>(row.destination);
        for (int32_t i = 0; i < row.size; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    return h;
}

TEST_F(SectionFileTest, DamagedSavesAreRefusedNamingTheSectionAndTheGameStaysAsItWas) {
    std::span<const SectionRow> list(map_save_sections);
    for (size_t i = 0; i < kMapSaveSectionCount; ++i)
        fill_pattern(list[i], uint32_t(i * 13 + 1));
    file_manager.set_path(FILE_TYPE_NONE, "real.sav");
    ASSERT_EQ(section_file.write_file(list), SectionError::none);
    const Bytes save = read_bytes("real.sav");
    // The directory follows the marker and the header blocks, each its length and its bytes.
    size_t at = 4;
    // The zero length is stepped over before the break, which leaves at on the directory's first
    // byte.
    for (int32_t length = 0;; at += size_t(length)) {
        std::memcpy(&length, save.data() + at, 4);
        at += 4;
        if (length == 0) break;
    }
    auto field = [&](size_t offset) { return at + offset; };
    // Finds a section's slot by its id. The id column starts at 32 + 2 * 4 * 150 = 1232, after the
    // raw and stored sizes; the same slot then serves the columns at 32, 632 and 1832.
    auto entry_of = [&](int32_t id) {
        for (int32_t i = 0; i < 128; ++i) {
            int32_t stored_id;
            std::memcpy(&stored_id, save.data() + field(1232 + 4 * size_t(i)), 4);
            if (stored_id == id) return size_t(i);
        }
        ADD_FAILURE() << "no section " << id;
        return size_t(0);
    };
    struct Case {
        const char* what;
        SectionError error;
        int32_t section;  // the section the refusal names
        std::function<void(Bytes&)> damage;
    };
    // A section is dropped by renaming its id to 9999, which the table lacks; its sizes and data
    // stay valid, so its absence is the only fault. With a count of 0 the first row, 1001, is the
    // one named. A newer version is no section's fault and names 0.
    const std::vector<Case> cases = {
        {"no sections", SectionError::missing_section, 1001,
         [&](Bytes& b) { set32(b, field(8), 0); }},
        {"the chimps' section dropped", SectionError::missing_section, 1015,
         [&](Bytes& b) { set32(b, field(1232 + 4 * entry_of(1015)), 9999); }},
        {"made by a newer version", SectionError::newer_version, 0,
         [&](Bytes& b) { set32(b, field(12), 173); }},
        {"the tile layer's packing flag flipped", SectionError::damaged_section, 1001,
         [&](Bytes& b) { set32(b, field(1832 + 4 * entry_of(1001)), 0); }},
        {"a raw section of no bytes", SectionError::damaged_section, 1061,
         [&](Bytes& b) {
             set32(b, field(32 + 4 * entry_of(1061)), 0);
             set32(b, field(632 + 4 * entry_of(1061)), 0);
         }},
    };
    // Memory must differ from the save, or a load that went through would not change the digest.
    // The two seeds differ by 8i - 2, never a multiple of 256, so each row gets another pattern.
    for (size_t i = 0; i < kMapSaveSectionCount; ++i)
        fill_pattern(list[i], uint32_t(i * 5 + 3));
    const uint64_t before = saved_state_digest();
    for (const Case& c : cases) {
        Bytes bytes = save;
        c.damage(bytes);
        use_file(bytes, "damaged.sav");
        EXPECT_EQ(section_file.read_all(list), c.error) << c.what;
        EXPECT_EQ(section_file.check_file(list), c.error) << c.what;
        EXPECT_EQ(section_file.last_error_section, c.section) << c.what;
        if (c.section != 0) {
            EXPECT_NE(section_file.error_detail(c.error).find(std::to_string(c.section)),
                      std::string::npos)
                << c.what;
        }
        EXPECT_EQ(saved_state_digest(), before) << c.what;
    }
    EXPECT_STREQ(section_error_text(SectionError::newer_version),
                 "the file was made by a newer version");

    // A section this game added later may be absent, and one it does not know is passed over:
    // both as in a file from before the section was added.
    Bytes older = save;
    // The version stays 172, so it is not an older number that excuses the absence of 1138; 1015
    // dropped the same way is refused above. The changed digest at the end shows that the load
    // took place.
    set32(older, field(1232 + 4 * entry_of(1138)), 9999);
    use_file(older, "older.sav");
    EXPECT_EQ(section_file.check_file(list), SectionError::none);
    EXPECT_EQ(section_file.read_all(list), SectionError::none);
    EXPECT_NE(saved_state_digest(), before);
}

TEST_F(SectionFileTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
    SmallList list(2);
    // The later contents are 2s, so the saved 1s show whether the old file was touched when the
    // write failed.
    list.fill(1);
    file_manager.set_path(FILE_TYPE_NONE, "keep.sav");
    ASSERT_EQ(section_file.write_file(list.rows), SectionError::none);
    Bytes before = read_bytes("keep.sav");
    std::filesystem::create_directory("keep.sav.writing");  // the temporary cannot be made
    list.fill(2);
    EXPECT_EQ(section_file.write_file(list.rows), SectionError::cannot_write);
    EXPECT_EQ(read_bytes("keep.sav"), before);
    file_manager.set_path(FILE_TYPE_NONE, "no such folder\\x.sav");
    EXPECT_EQ(section_file.write_file(list.rows), SectionError::cannot_write);
}

TEST_F(SectionFileTest, ProgressOfASingleSection) {
    static std::vector<int32_t> calls;
    calls.clear();
    SmallList list(1);
    use_file(build_section_file(list.entries(0), false).bytes);
    section_file.progress_callback = [](int32_t p) { calls.push_back(p); };
    ASSERT_EQ(section_file.read_all(list.rows), SectionError::none);
    EXPECT_EQ(calls, (std::vector<int32_t>{50, 1000}));
    // read_all clears the callback itself, so a caller sets it anew before each load it wants to
    // follow.
    EXPECT_EQ(section_file.progress_callback, nullptr);
    ASSERT_EQ(section_file.read_all(list.rows), SectionError::none);
    EXPECT_EQ(calls.size(), 2u);  // a callback serves one call only
}

TEST_F(SectionFileTest, BusySavesOutgrowTheWorkBufferAndStillLoad) {
    // Noise packs into more than it holds; two such sections take more than 6,000,000 bytes.
    static std::array<uint8_t, 3100000> first, second;
    // A fixed seed gives the same noise in each run. Two rows of 3,100,000 bytes come to 6,200,000
    // before packing adds its share: over the work buffer, yet under the 7,000,000 that the damage
    // test sees refused.
    std::mt19937 rng(9);
    for (auto& b : first)
        b = uint8_t(rng());
    for (auto& b : second)
        b = uint8_t(rng());
    const auto first_copy = first;
    std::vector<SectionRow> rows = {{first.data(), 0, int32_t(first.size()), 1u << 16 | 1},
                                    {second.data(), 0, int32_t(second.size()), 2u << 16 | 1},
                                    {nullptr, 0, 0, 0}};
    file_manager.set_path(FILE_TYPE_NONE, "busy.sav");
    ASSERT_EQ(section_file.write_file(rows), SectionError::none);
    EXPECT_GT(section_file.directory.data_size, kWorkBufferSize);
    first.fill(0);
    ASSERT_EQ(section_file.read_all(rows), SectionError::none);
    EXPECT_TRUE(first == first_copy);
}

TEST_F(SectionFileTest, FuzzSeedsAreWholeFiles) {
    // The seeds must reach the deep paths of the readers, so they have to be valid files.
    // The tests run in a folder of their own, so the corpus is found from the source folder.
    const auto corpus =
        std::filesystem::path(OMBREVIA_SOURCE_DIR) / "tests/fuzz/corpus/section_reader";
    std::array<uint8_t, 64> a{};
    std::array<uint8_t, 4> b{};
    std::array<uint8_t, 300> c{};
    int32_t v1095 = 0;
    const std::array<SectionRow, 5> rows = {{{a.data(), 0, 64, 1u << 16 | 1},
                                             {b.data(), 0, 4, 2u << 16},
                                             {c.data(), 0, 300, 3u << 16 | 1},
                                             {&v1095, 0, 4, 1095u << 16, 1},
                                             {nullptr, 0, 0, 0}}};
    for (const char* seed : {"full_header", "no_header", "old_directory"}) {
        // read_bytes gives nothing for a seed that is not there, and an empty file is refused as
        // truncated, so a missing seed fails the test too.
        use_file(read_bytes((corpus / seed).string()));
        EXPECT_EQ(section_file.read_all(rows), SectionError::none) << seed;
        EXPECT_EQ(a[63], 63 % 5) << seed;
        EXPECT_EQ(b[3], 4) << seed;
    }
    // The path still points at old_directory, so the order of the seeds matters: the empty
    // description expected here needs a file without a header.
    ASSERT_EQ(section_file.read_header(1), SectionError::none);
    EXPECT_STREQ(map_header.preview_description.data(), "");  // no header in the last seed
}
