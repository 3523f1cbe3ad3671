// The castle layout inventory: which files a machine holds, which layouts the machines of a game
// share, and which lords the set-up may offer for computer players.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_lords.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "net/chore.h"
#include "net/net_session.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scripted_peers.h"
#include "tests/support/setup_packets.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int32_t kHost = 11, kJoiner = 22, kLate = 33;

class CastleLayoutsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        net_session.reset_session_state();
    }
    void TearDown() override {
        wire.reset();
        GameTest::TearDown();
    }
    // Lords with files on this machine: each listed lord holds `n` layouts.
    static void local_lords(std::initializer_list<int32_t> lords, int32_t n = 3) {
        ai_castle_builder.lord_layout_counts.fill(0);
        for (int32_t lord : lords)
            ai_castle_builder.lord_layout_counts[size_t(lord - 1)] = n;
    }
    static std::vector<int32_t> offered() {
        const SelectableLords& s = ai_castle_builder.selectable_lords;
        return {s.lords.begin(), s.lords.begin() + s.count};
    }
    // A network set-up of host (slot 1), joiner (2) and a late joiner (3), this machine `local`.
    void network(int32_t local) {
        wire = std::make_unique<ScriptedPeers>(
            std::initializer_list<ScriptedPeer>{{kHost, 1}, {kJoiner, 2}, {kLate, 3}}, local,
            kHost);
        wire->seat();
    }

    std::unique_ptr<ScriptedPeers> wire;
};

TEST_F(CastleLayoutsTest, TheScanSumsEachFileAndCountsItsLord) {
    WorkingFolder folder("layouts");
    std::filesystem::create_directories(folder / "aiv");
    for (const char* name : {"rat1.aiv", "rat3.aiv", "abbot8.aiv"})
        std::ofstream(folder / (std::string("aiv/") + name)) << name;
    AiCastleBuilder& b = ai_castle_builder;
    b.scan_layout_files();
    EXPECT_EQ(b.layout_byte_sums[0], FileManager::file_byte_sum("aiv\\rat1.aiv"));
    EXPECT_NE(b.layout_byte_sums[0], -1);
    EXPECT_EQ(b.layout_byte_sums[1], -1);  // rat2 is missing
    EXPECT_NE(b.layout_byte_sums[2], -1);
    EXPECT_NE(b.layout_byte_sums[127], -1);
    EXPECT_EQ(b.lord_layout_counts[0], 2);
    EXPECT_EQ(b.lord_layout_counts[1], 0);
    EXPECT_EQ(b.lord_layout_counts[15], 1);
    EXPECT_EQ(b.lords_with_layouts, 2);
    EXPECT_EQ(offered(), (std::vector<int32_t>{1, 16}));
}

// Start-up sums the files on a thread as the window opens and scans a few steps later: the scan
// then finds what a plain scan finds.
TEST_F(CastleLayoutsTest, AScanOfSumsReadAheadIsThePlainScan) {
    WorkingFolder folder("layouts ahead");
    std::filesystem::create_directories(folder / "aiv");
    for (const char* name : {"snake2.aiv", "snake5.aiv", "quessa1.aiv", "abbot8.aiv"})
        std::ofstream(folder / (std::string("aiv/") + name)) << name << std::string(70000, 'x');
    AiCastleBuilder& b = ai_castle_builder;
    b.scan_layout_files();
    const auto sums = b.layout_byte_sums;
    const auto counts = b.lord_layout_counts;
    const std::vector<int32_t> lords = offered();
    b.layout_byte_sums.fill(0);
    b.lord_layout_counts.fill(0);
    b.selectable_lords = {};
    AiCastleBuilder::start_summing_layout_files();
    b.scan_layout_files();
    EXPECT_EQ(b.layout_byte_sums, sums);
    EXPECT_EQ(b.lord_layout_counts, counts);
    EXPECT_EQ(offered(), lords);
    EXPECT_EQ(lords, (std::vector<int32_t>{2, 13, 16}));
    // What was read ahead is used once: the next scan reads the files as they are now.
    std::filesystem::remove(folder / "aiv/abbot8.aiv");
    b.scan_layout_files();
    EXPECT_EQ(offered(), (std::vector<int32_t>{2, 13}));
}

TEST_F(CastleLayoutsTest, ALayoutIsAgreedOnlyWhenEveryHumansMachineHoldsTheSameFile) {
    network(kHost);
    AiCastleBuilder& b = ai_castle_builder;
    for (auto& row : b.reported_byte_sums)
        row.fill(-1);
    // Humans in slots 1 and 3 (slot 2's machine left); a computer lord's row is never read.
    net_session.slot_player_ids[2] = kNoPlayerId;
    const struct {
        int32_t layout, slot1, slot2, slot3;
        int32_t agreed;
    } cases[] = {
        {0, 500, 500, 500, 1},  // the same file everywhere
        {1, 500, 500, 501, 0},  // a copy that differs
        {2, -1, -1, -1, 0},     // missing everywhere
        {3, 700, 9, 700, 1},    // the slot without a human does not count
        {4, 700, 700, -1, 0},   // missing on one machine
        {5, -1, 700, 700, 0},   // missing on the first
    };
    for (const auto& c : cases) {
        b.reported_byte_sums[1][size_t(c.layout)] = c.slot1;
        b.reported_byte_sums[2][size_t(c.layout)] = c.slot2;
        b.reported_byte_sums[3][size_t(c.layout)] = c.slot3;
    }
    b.agree_layouts();
    for (const auto& c : cases)
        EXPECT_EQ(b.layout_agreed[size_t(c.layout)], c.agreed) << "layout " << c.layout;

    // Without a human nothing is agreed; a game set up without a network agrees every layout.
    net_session.slot_player_ids.fill(kNoPlayerId);
    b.agree_layouts();
    EXPECT_EQ(b.layout_agreed[0], 0);
    net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
    b.agree_layouts();
    EXPECT_EQ(b.layout_agreed[2], 1);
    EXPECT_EQ(b.layout_agreed[127], 1);
}

TEST_F(CastleLayoutsTest, WithoutANetworkEveryLordWithALocalFileIsOffered) {
    local_lords({2, 5, 16});
    net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
    net_session.slot_layout_counts[2].fill(0);  // nobody else is asked
    ai_castle_builder.list_selectable_lords();
    EXPECT_EQ(offered(), (std::vector<int32_t>{2, 5, 16}));
}

// On the host a lord is offered when every human who told his counts has a file of him; a
// computer player of a lord no longer offered leaves his slot, and every machine hears it.
TEST_F(CastleLayoutsTest, TheHostOffersOnlyLordsEveryHumanHasAndDropsTheOthers) {
    network(kHost);
    NetSession& n = net_session;
    local_lords({1, 2, 3, 4});
    n.slot_layout_counts[2].fill(0);
    n.slot_layout_counts[2][0] = 1, n.slot_layout_counts[2][2] = 8, n.slot_layout_counts[2][3] = 1;
    n.slot_layout_counts[3].fill(-1);  // the late joiner has not told his yet
    n.slot_player_ids[3] = kLate;
    n.computer_slots[4] = 2;  // a lord the joiner lacks
    n.computer_slots[5] = 3;
    n.setup_changed = 0;
    ai_castle_builder.list_selectable_lords();
    EXPECT_EQ(offered(), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(n.computer_slots[4], 0);
    EXPECT_EQ(n.computer_slots[5], 3);
    EXPECT_EQ(n.setup_changed, 1);
    int32_t removals = 0;
    for (const auto& s : wire->sent)
        removals += setup_packets::type_of(s.bytes) == CHORE_REMOVE_COMPUTER_PLAYER ? 1 : 0;
    EXPECT_EQ(removals, 1);

    // A joiner keeps the host's list: it does not judge the others' files.
    wire.reset();
    network(kJoiner);
    local_lords({7});
    ai_castle_builder.selectable_lords = {2, {1, 3}};
    ai_castle_builder.list_selectable_lords();
    EXPECT_EQ(offered(), (std::vector<int32_t>{1, 3}));
}

// ---- The layout file ----

TEST(CastleLayoutCodes, EachCodeMapsToItsBuildKind) {
    const struct {
        int32_t code, kind;
    } cases[] = {
        {0, 0},       {1, 0},     {2, 0},     {38, 0},    // empty, reserved, ground, keep anchor
        {10, 25},     {11, 46},   {12, 26},   {13, 35},   // the four walls
        {14, 181},    {19, 186},  {20, 106},  {23, 106},  // stairs, moat
        {24, 99},     {30, 110},  {34, 114},  {44, 105},  // pitch ditch, towers, drawbridge
        {45, 0},      {49, 0},    {67, 0},    {109, 0},   // disabled items
        {96, 325},    {108, 311}, {80, 54},   {73, 70},
        {3, 108},     {25, 108},  {110, 108}, {-1, 108},  // codes the table does not list
        {32767, 108},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout_code_to_build_kind(c.code), c.kind) << "code " << c.code;
    for (int32_t kind : {25, 46, 26, 35, 106, 99})
        EXPECT_TRUE(is_multi_cell_kind(kind)) << kind;
    EXPECT_FALSE(is_multi_cell_kind(54));
    EXPECT_FALSE(is_multi_cell_kind(181));
}

class CastleLayoutFileTest : public GameTest {
protected:
    static std::unique_ptr<CastleLayoutFile> sample() {
        auto f = std::make_unique<CastleLayoutFile>();
        *f = {};
        f->code_grid[4321] = 80;
        f->step_grid[4321] = 7;
        f->pause_points[1] = 12;
        f->positions[3] = 5050;
        f->pause_length = 25;
        return f;
    }
    static void write(const std::string& path, CastleLayoutFile& f,
                      std::span<const SectionRow> rows = {}) {
        const auto all = aiv_section_rows(f);
        ASSERT_TRUE(file_manager.set_path(FILE_TYPE_NONE, path.c_str()));
        ASSERT_EQ(
            section_file.write_sections(rows.empty() ? std::span<const SectionRow>(all) : rows),
            SectionError::none);
    }
};

TEST_F(CastleLayoutFileTest, AWrittenLayoutReadsBackWhole) {
    WorkingFolder folder("layout");
    auto f = sample();
    write("one.aiv", *f);
    auto back = std::make_unique<CastleLayoutFile>();
    *back = {};
    ASSERT_EQ(read_castle_layout("one.aiv", *back), LayoutReadError::none);
    EXPECT_EQ(back->code_grid, f->code_grid);
    EXPECT_EQ(back->step_grid, f->step_grid);
    EXPECT_EQ(back->pause_points, f->pause_points);
    EXPECT_EQ(back->positions, f->positions);
    EXPECT_EQ(back->pause_length, 25);
    // The file starts with its directory: no header blocks.
    std::ifstream in("one.aiv", std::ios::binary);
    int32_t first = 0;
    in.read(reinterpret_cast<char*>(&first), 4);
    EXPECT_EQ(first, kDirectorySize);
}

// A section the file lacks keeps what the previous read left; a file the reader refuses, or one
// with a position off the layout, leaves the whole layout as it was.
TEST_F(CastleLayoutFileTest, MissingSectionsKeepTheirBuffersAndRefusedFilesChangeNothing) {
    WorkingFolder folder("layout");
    auto f = sample();
    const auto all = aiv_section_rows(*f);
    std::vector<SectionRow> grids;
    for (const SectionRow& row : all)
        if (row.id() == AIV_SECTION_BUILDING_GRID || row.id() == AIV_SECTION_STEP_GRID ||
            !row.destination)
            grids.push_back(row);
    write("grids.aiv", *f, grids);
    auto held = sample();
    held->pause_length = 60;
    held->code_grid[4321] = 0;
    ASSERT_EQ(read_castle_layout("grids.aiv", *held), LayoutReadError::none);
    EXPECT_EQ(held->code_grid[4321], 80);
    EXPECT_EQ(held->pause_length, 60);

    f->positions[17] = kLayoutCells;  // one past the last cell
    write("far.aiv", *f);
    EXPECT_EQ(read_castle_layout("far.aiv", *held), LayoutReadError::bad_position);
    EXPECT_EQ(held->positions[17], 0);
    EXPECT_EQ(read_castle_layout("missing.aiv", *held), LayoutReadError::unreadable);

    // A section id no layout has.
    int32_t stray = 1;
    const std::array<SectionRow, 2> odd = {{{&stray, 0, 4, 2099u << 16}, {nullptr, 0, 0, 0}}};
    write("odd.aiv", *f, odd);
    EXPECT_EQ(read_castle_layout("odd.aiv", *held), LayoutReadError::unreadable);
    EXPECT_EQ(held->pause_length, 60);
}

}  // namespace
